add_executable(bench_weapons ${CMAKE_CURRENT_LIST_DIR}/bench_weapons.cpp)
target_link_libraries(bench_weapons PRIVATE host_common benchmark::benchmark_main)
target_compile_definitions(bench_weapons PRIVATE QUINDREL_ROOT="${PROJECT_SOURCE_DIR}")
add_dependencies(benchmarks bench_weapons)
