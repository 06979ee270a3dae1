add_executable(bench_ui ${CMAKE_CURRENT_LIST_DIR}/bench_ui.cpp)
target_link_libraries(bench_ui PRIVATE engine_ui benchmark::benchmark_main)
add_dependencies(benchmarks bench_ui)
