add_executable(bench_storage ${CMAKE_CURRENT_LIST_DIR}/bench_storage.cpp)
pkg_check_modules(BENCH_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(bench_storage PRIVATE engine_storage PkgConfig::BENCH_SQLITE
                      benchmark::benchmark_main)
add_dependencies(benchmarks bench_storage)
