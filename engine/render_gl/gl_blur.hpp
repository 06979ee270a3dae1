// The camera blur: the camera drawn into a smaller texture, blurred there in separable passes,
// then laid over the screen.
#pragma once

#include "engine/effects/camera_blur.hpp"
#include "engine/render_gl/gl_objects.hpp"
#include "engine/render_gl/gl_quad_batch.hpp"
#include "engine/render_gl/gl_warnings.hpp"

namespace engine {

/// A texture to draw into; remade only when its size changes.
class GlRenderTarget {
  public:
    /// Ready at `width` x `height`; false (reported once) when the device cannot draw into it.
    bool ensure(int width, int height, GlWarnings& warnings);
    GLuint framebuffer() const { return framebuffer_.id(); }
    GLuint texture() const { return texture_.id(); }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    GlHandle texture_, framebuffer_;
    int width_ = 0, height_ = 0;
    bool complete_ = false;
};

class GlBlur {
  public:
    /// `program` blurs along one axis; `plain` lays the result over the screen.
    GlBlur(GlQuadBatch& batch, const GlProgram& program, const GlProgram& plain,
           GlWarnings& warnings)
        : batch_(batch), program_(program), plain_(plain), warnings_(warnings) {}

    /// Binds the target the camera draws into, the screen's size halved `downsample` times, with
    /// its viewport. False when it cannot be had: the camera then draws unblurred.
    bool begin(int screenWidth, int screenHeight, int downsample);
    /// Blurs what was drawn since begin() and lays it over the screen's framebuffer, which it
    /// leaves bound with a viewport of the whole screen. `opaque`: the camera cleared to its
    /// colour, so the image covers the screen whole and is written over it, not blended.
    void finish(const CameraBlur::Settings& settings, int screenWidth, int screenHeight,
                bool opaque);

  private:
    void pass(GLuint source, const GlRenderTarget& target, float du, float dv);

    GlQuadBatch& batch_;
    const GlProgram& program_;
    const GlProgram& plain_;
    GlWarnings& warnings_;
    GlRenderTarget scene_, half_;
};

}  // namespace engine
