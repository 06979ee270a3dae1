// Presenting a window's frame by copying rectangles of its back buffer to it, which leaves the
// back buffer as it was (GLX_MESA_copy_sub_buffer). Lacks: EGL, Wayland, vsync.
#pragma once

#include <SDL.h>

#include <optional>

namespace desktop {

class GlxCopy {
  public:
    /// The copier of `window`, whose GL context is current; none where its context is not GLX's
    /// or GLX cannot copy rectangles.
    static std::optional<GlxCopy> find(SDL_Window* window);
    /// Shows `width` x `height` pixels at `x`, `y` (from the bottom left) of the back buffer.
    void copy(int x, int y, int width, int height) const;

  private:
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width,
                                   int height);
    CopySubBuffer copySubBuffer_ = nullptr;
    void* display_ = nullptr;
    unsigned long drawable_ = 0;
};

}  // namespace desktop
