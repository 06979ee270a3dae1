/*
 * Finds the GLX extension call that copies part of the back buffer at run time, through SDL, and
 * makes it with the window's X11 display and id. Each check in find() that fails gives an empty
 * result, on which the window swaps buffers instead.
 */
#include "hosts/desktop/glx_copy.hpp"

#include <SDL_syswm.h>

#include <cstring>

namespace desktop {

std::optional<GlxCopy> GlxCopy::find(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version to learn the struct's layout, so it must be filled in before the
    // query or the query fails.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    using CurrentContext = void* (*)();
    using Extensions = const char* (*)(Display*, int);
    auto current = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    auto extensions =
        reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    // An EGL context (SDL's other way on X11) has no GLX context current.
    if (!current || !extensions || !current()) return std::nullopt;
    Display* display = info.info.x11.display;
    const char* names = extensions(display, DefaultScreen(display));
    // Asked before the lookup below, as GLX may return a non-null address even for a function the
    // driver lacks.
    if (!names || !std::strstr(names, "GLX_MESA_copy_sub_buffer")) return std::nullopt;
    GlxCopy copier;
    copier.copySubBuffer_ =
        reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!copier.copySubBuffer_) return std::nullopt;
    copier.display_ = display;
    copier.drawable_ = info.info.x11.window;
    return copier;
#else
    (void)window;
    return std::nullopt;
#endif
}

void GlxCopy::copy(int x, int y, int width, int height) const {
    copySubBuffer_(display_, drawable_, x, y, width, height);
}

}  // namespace desktop
