// GL ES 2 backend (WebGL 1 on the web): cameras, sprites, particles, blur and UI to the screen.
// Lacks: meshes (a MeshDisplay draws nothing), depth testing, mipmaps. A lost context is the
// host's to recover: it drops the renderer and makes a new one in the context given back, which
// uploads every texture again as it draws.
#pragma once

#include <memory>
#include <vector>

#include "engine/app/screen_capture.hpp"
#include "engine/core/engine.hpp"
#include "engine/render_gl/gl_quad_batch.hpp"

namespace engine {

/// Each frame: every enabled camera on an active object (by depth, then scene order) clears as
/// it is set to and draws every sprite (by sorting order, then scene order) and then every
/// particle; the main camera is blurred when its object has an enabled CameraBlur; then every
/// canvas (by sorting order) is drawn over the whole screen, unblurred.
/// Problems (a shader that does not build, an image that cannot be read) are logged once and
/// drawing goes on; a missing image shows as magenta.
class GlRenderer {
  public:
    /// Needs a current GL ES 2 (or WebGL 1) context, which must outlive the renderer.
    explicit GlRenderer(Engine& engine);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Draws the engine's current frame into the default framebuffer, viewport 0,0,w,h. The
    /// layout follows engine.screenSize(), which the host keeps equal to the drawable's size.
    void draw(int widthPx, int heightPx);
    /// Whether the default framebuffer still holds the last frame drawn when the next draw
    /// begins (a host that presents by copying it, not by swapping buffers). Each draw then draws
    /// again only the rectangles whose picture changed. Off at first.
    void setFrameKept(bool kept);
    /// The next draw draws the whole frame (the framebuffer's pixels were lost).
    void redrawAll();
    /// The rectangles the last draw drew, apart from each other (the whole screen unless the
    /// frame is kept; none when nothing changed): what a host that copies must show again.
    const std::vector<PixelRect>& drawnRects() const;
    /// The default framebuffer's pixels, rows top first (as an image file wants them). Throws
    /// std::runtime_error for a size that is no image.
    RgbImage readPixels(int widthPx, int heightPx) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
