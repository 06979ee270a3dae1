add_executable(bench_storage ${CMAKE_CURRENT_LIST_DIR}/bench_storage.cpp)
target_link_libraries(bench_storage PRIVATE engine_storage benchmark::benchmark_main)
add_dependencies(benchmarks bench_storage)
