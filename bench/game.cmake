add_executable(bench_game ${CMAKE_CURRENT_LIST_DIR}/bench_game.cpp)
target_link_libraries(bench_game PRIVATE host_common benchmark::benchmark_main)
target_compile_definitions(bench_game PRIVATE QUINDREL_ROOT="${PROJECT_SOURCE_DIR}")
add_dependencies(benchmarks bench_game)
