add_executable(bench_scale ${CMAKE_CURRENT_LIST_DIR}/bench_scale.cpp)
target_link_libraries(bench_scale PRIVATE host_common benchmark::benchmark_main)
target_compile_definitions(bench_scale PRIVATE QUINDREL_ROOT="${PROJECT_SOURCE_DIR}")
add_dependencies(benchmarks bench_scale)
