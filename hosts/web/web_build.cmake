# The web build's settings (Emscripten): C++ exceptions everywhere, as the engine catches them at
# its boundary; the floating-point charconv its libc++ lacks; Debian's header-only libraries.
# Exceptions are WebAssembly's own (browsers since 2022), and the code is optimised whole at the
# link: a tenth smaller than JavaScript-emulated exceptions without.
set(web_code_options -fwasm-exceptions -flto)
add_compile_options(${web_code_options} "SHELL:-include ${PROJECT_SOURCE_DIR}/hosts/web/float_charconv.hpp")
add_link_options(${web_code_options})
# pkg-config would find the host's libraries (SDL2, GL ES): none of them is for the web.
set(ENV{PKG_CONFIG_LIBDIR} ${CMAKE_BINARY_DIR}/no_pkg_config)
set(ENV{PKG_CONFIG_PATH} "")

# The header-only libraries from Debian's packages, for the web build: each one's folder is linked
# into a folder of its own, so that Emscripten never sees the host's /usr/include (whose C library
# headers would shadow its own).
set(debian_headers ${CMAKE_BINARY_DIR}/debian_headers)
file(MAKE_DIRECTORY ${debian_headers})
foreach(folder glm nlohmann stb)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} not found: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${debian_headers}/${folder} SYMBOLIC)
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${debian_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${debian_headers})
