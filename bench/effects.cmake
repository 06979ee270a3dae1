add_executable(bench_effects ${CMAKE_CURRENT_LIST_DIR}/bench_effects.cpp)
target_link_libraries(bench_effects PRIVATE engine_effects engine_physics benchmark::benchmark_main)
add_dependencies(benchmarks bench_effects)
