add_executable(bench_core ${CMAKE_CURRENT_LIST_DIR}/bench_core.cpp)
target_link_libraries(bench_core PRIVATE engine_scene benchmark::benchmark_main)
target_compile_definitions(bench_core PRIVATE QUINDREL_ROOT="${PROJECT_SOURCE_DIR}")
add_dependencies(benchmarks bench_core)
