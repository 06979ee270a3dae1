# bench_render draws in a GL ES 2 context of its own (SDL2, offscreen when there is no display).
pkg_check_modules(BENCH_RENDER_SDL2 IMPORTED_TARGET sdl2)
pkg_check_modules(BENCH_RENDER_STB IMPORTED_TARGET stb)
if(TARGET engine_render_gl AND BENCH_RENDER_SDL2_FOUND AND BENCH_RENDER_STB_FOUND)
  add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/bench_render.cpp)
  target_link_libraries(bench_render PRIVATE engine_render_gl PkgConfig::BENCH_RENDER_SDL2
                        PkgConfig::BENCH_RENDER_STB benchmark::benchmark_main)
  add_dependencies(benchmarks bench_render)
endif()
