#include "engine/render_gl/gl_blur.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

// The whole target in clip space, texture coordinates matching.
void fullScreen(GlQuadBatch& batch) {
    const GlVertex quad[4] = {
        {-1, -1, 0, 0, 0, 0, 0, 255, 255, 255, 255},
        {1, -1, 0, 0, 0, 1, 0, 255, 255, 255, 255},
        {1, 1, 0, 0, 0, 1, 1, 255, 255, 255, 255},
        {-1, 1, 0, 0, 0, 0, 1, 255, 255, 255, 255},
    };
    batch.add(quad);
}

}  // namespace

bool GlRenderTarget::ensure(int width, int height, GlWarnings& warnings) {
    if (width == width_ && height == height_ && framebuffer_) return complete_;
    width_ = width;
    height_ = height;
    texture_ = makeClampedTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    framebuffer_ = makeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.id(), 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    complete_ = status == GL_FRAMEBUFFER_COMPLETE;
    if (!complete_)
        warnings.once("renderer: cannot draw into a " + std::to_string(width) + "x" +
                      std::to_string(height) + " texture (framebuffer status " +
                      std::to_string(status) + "); the camera blur is left out");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete_;
}

bool GlBlur::begin(int screenWidth, int screenHeight, const CameraBlur::Settings& settings,
                   const std::string* view) {
    kept_ = false;
    if (!program_.id()) return false;
    const int w = std::max(1, screenWidth >> settings.downsample);
    const int h = std::max(1, screenHeight >> settings.downsample);
    const bool resized = w != scene_.width() || h != scene_.height();
    batch_.flush();
    if (!scene_.ensure(w, h, warnings_) || !half_.ensure(w, h, warnings_)) {
        held_ = false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenWidth, screenHeight);
        return false;
    }
    // A still picture (options open over a gun at rest) is blurred once.
    kept_ = held_ && !resized && view && *view == view_ && settings == settings_;
    if (kept_) return true;
    held_ = view != nullptr;
    view_ = view ? *view : std::string();
    settings_ = settings;
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.framebuffer());
    glViewport(0, 0, w, h);
    // What the camera does not clear stays transparent, so the screen shows through.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

GlBlur::Outcome GlBlur::foresee(int screenWidth, int screenHeight,
                                const CameraBlur::Settings& settings, const std::string* view) {
    if (!program_.id()) return Outcome::Unblurred;
    const int w = std::max(1, screenWidth >> settings.downsample);
    const int h = std::max(1, screenHeight >> settings.downsample);
    // New targets hold no image to keep.
    if (w != scene_.width() || h != scene_.height()) held_ = false;
    if (!scene_.ensure(w, h, warnings_) || !half_.ensure(w, h, warnings_))
        return Outcome::Unblurred;
    const bool keep = held_ && view && *view == view_ && settings == settings_;
    return keep ? Outcome::Kept : Outcome::Remade;
}

void GlBlur::pass(GLuint source, const GlRenderTarget& target, float du, float dv) {
    batch_.flush();
    // Taps fall on texel centres, so the nearest texel is exact, and on software GL far cheaper
    // than filtering.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glViewport(0, 0, target.width(), target.height());
    glUseProgram(program_.id());
    glUniform2f(program_.step, du, dv);
    batch_.use(program_.id(), source, GlBlend::Replace);
    fullScreen(batch_);
    batch_.flush();
}

void GlBlur::finish(const CameraBlur::Settings& settings, int screenWidth, int screenHeight,
                    bool opaque) {
    batch_.flush();
    const float texelU = 1.0f / static_cast<float>(scene_.width());
    const float texelV = 1.0f / static_cast<float>(scene_.height());
    // Each pass reaches about blurSize texels either side, its taps whole texels apart; later
    // passes reach a little further, so that repeating them keeps softening.
    for (int i = 0; i < settings.iterations && !kept_; ++i) {
        float spacing = std::round((settings.blurSize + static_cast<float>(i)) / 3.0f);
        if (spacing < 1) continue;
        pass(scene_.texture(), half_, spacing * texelU, 0);
        pass(half_.texture(), scene_, 0, spacing * texelV);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    composite(opaque);
}

void GlBlur::composite(bool opaque) {
    batch_.flush();
    // Laid over the screen, the smaller image is filtered as it is stretched: one fetch a pixel
    // (the plain program, its quad already in clip space), where the blur's program takes seven.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.texture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLuint program = plain_.id() ? plain_.id() : program_.id();
    glUseProgram(program);
    if (plain_.id())
        batch_.setMatrix(plain_, Mat4(1.0f));
    else
        glUniform2f(program_.step, 0, 0);
    batch_.use(program, scene_.texture(), opaque ? GlBlend::Replace : GlBlend::Alpha);
    fullScreen(batch_);
    batch_.flush();
}

}  // namespace engine
