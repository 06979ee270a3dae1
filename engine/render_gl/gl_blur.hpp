// The camera blur: the camera drawn into a smaller texture, blurred there in separable passes,
// then laid over the screen.
#pragma once

#include <string>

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
    /// its viewport. False when it cannot be had: the camera then draws unblurred. `view`
    /// describes what the camera will draw (nullptr: it cannot be told); when it, the settings
    /// and the size are those of the last blurred image, that image is kept: kept() is true,
    /// nothing is bound and the camera draws nothing before finish().
    bool begin(int screenWidth, int screenHeight, const CameraBlur::Settings& settings,
               const std::string* view);
    bool kept() const { return kept_; }
    /// What begin() would do with these arguments: the camera drawn unblurred, its blurred image
    /// kept, or made again. Readies the targets; draws nothing.
    enum class Outcome { Unblurred, Kept, Remade };
    Outcome foresee(int screenWidth, int screenHeight, const CameraBlur::Settings& settings,
                    const std::string* view);
    /// Blurs what was drawn since begin() (unless the image was kept) and lays it over the
    /// screen's framebuffer, which it leaves bound with a viewport of the whole screen.
    /// `opaque`: the camera's image covers the screen whole and is written over it, not blended.
    void finish(const CameraBlur::Settings& settings, int screenWidth, int screenHeight,
                bool opaque);

    /// Lays the blurred image over the bound framebuffer, whose viewport is the whole screen.
    void composite(bool opaque);

  private:
    void pass(GLuint source, const GlRenderTarget& target, float du, float dv);

    GlQuadBatch& batch_;
    const GlProgram& program_;
    const GlProgram& plain_;
    GlWarnings& warnings_;
    GlRenderTarget scene_, half_;
    // What the blurred image in scene_ shows, when it may be kept.
    bool held_ = false, kept_ = false;
    std::string view_;
    CameraBlur::Settings settings_{};
};

}  // namespace engine
