// What draws the window's frames, behind one alias, and the screen capture's source that reads them
// back.
#pragma once

#include "engine/app/screen_capture.hpp"
#include "engine/core/engine.hpp"
#include "engine/render_gl/gl_renderer.hpp"

namespace desktop {

/// Made once the window's GL ES context is current; draws at frame step 9.
using FrameRenderer = engine::GlRenderer;

/// Screen capture reads the frame the renderer drew last; captures run at the end of the frame,
/// after drawing and before the frame is presented.
class RendererFrameSource : public engine::FrameSource {
  public:
    explicit RendererFrameSource(const FrameRenderer& renderer) : renderer_(renderer) {}
    engine::RgbImage readFrame(int width, int height) override {
        return renderer_.readPixels(width, height);
    }

  private:
    const FrameRenderer& renderer_;
};

}  // namespace desktop
