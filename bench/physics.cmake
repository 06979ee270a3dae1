add_executable(bench_physics ${CMAKE_CURRENT_LIST_DIR}/bench_physics.cpp)
target_link_libraries(bench_physics PRIVATE engine_physics engine_render benchmark::benchmark_main)
add_dependencies(benchmarks bench_physics)
