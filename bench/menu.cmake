add_executable(bench_menu ${CMAKE_CURRENT_LIST_DIR}/bench_menu.cpp)
target_link_libraries(bench_menu PRIVATE host_common benchmark::benchmark_main)
target_compile_definitions(bench_menu PRIVATE QUINDREL_ROOT="${PROJECT_SOURCE_DIR}")
add_dependencies(benchmarks bench_menu)
