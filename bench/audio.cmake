add_executable(bench_audio ${CMAKE_CURRENT_SOURCE_DIR}/bench_audio.cpp)
target_link_libraries(bench_audio PRIVATE engine_audio benchmark::benchmark_main)
add_dependencies(benchmarks bench_audio)
