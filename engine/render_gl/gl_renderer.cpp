#include "engine/render_gl/gl_renderer.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/effects/camera_blur.hpp"
#include "engine/render/camera.hpp"
#include "engine/render_gl/gl_blur.hpp"
#include "engine/render_gl/gl_frame_damage.hpp"
#include "engine/render_gl/gl_glyph_atlas.hpp"
#include "engine/render_gl/gl_objects.hpp"
#include "engine/render_gl/gl_quad_batch.hpp"
#include "engine/render_gl/gl_texture_cache.hpp"
#include "engine/render_gl/gl_ui_pass.hpp"
#include "engine/render_gl/gl_warnings.hpp"
#include "engine/render_gl/gl_world_pass.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

// The largest frame the renderer reads back: beyond any screen, and within int arithmetic.
constexpr int kMaxReadSide = 16384;

const CameraBlur* blurOf(const Camera* camera) {
    if (!camera) return nullptr;
    const CameraBlur* blur = componentOf<CameraBlur>(camera->gameObject());
    return blur && blur->enabled() ? blur : nullptr;
}

void clear(GlQuadBatch& batch, const Camera& camera) {
    switch (camera.clearFlags) {
        case ClearFlags::Color:
            batch.clear(camera.backgroundColor);
            break;
        case ClearFlags::Depth:  // nothing is depth tested: the colour stays
        case ClearFlags::Nothing:
            break;
    }
}

}  // namespace

struct GlRenderer::Impl {
    explicit Impl(Engine& e)
        : engine(e),
          warnings(e),
          programs(buildPrograms([this](const std::string& text) { warnings.once(text); })),
          textures(e, warnings),
          world(textures, batch, programs),
          ui(textures, glyphs, batch, programs),
          blur(batch, programs.blur, programs.plain, warnings) {}

    void draw(int w, int h);
    // Every camera, then the UI: drawn, or planned when the batch plans (`remade` learns that
    // the blurred image is made again).
    void drawFrame(int w, int h, bool* remade);
    void resetState(int w, int h);

    Engine& engine;
    GlWarnings warnings;
    GlPrograms programs;
    GlQuadBatch batch;
    GlTextureCache textures;
    GlGlyphAtlas glyphs;
    GlWorldPass world;
    GlUiPass ui;
    GlBlur blur;
    std::string view;  // what the blurred camera draws, described
    bool viewKnown = false;
    bool frameKept = false;
    GlFrameDamage damage;
    int glyphResets = 0;  // the atlas's resets when the kept frame was drawn
    std::vector<PixelRect> drawn;
};

// The host may have drawn too: the state this renderer relies on is set at each frame.
void GlRenderer::Impl::resetState(int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    batch.forgetState();
}

void GlRenderer::Impl::draw(int w, int h) {
    resetState(w, h);
    world.collect(engine);
    const Camera* main = mainCamera(engine).get();
    viewKnown = main && blurOf(main) && world.describeView(*main, view);
    drawn.clear();
    if (!frameKept) {
        drawFrame(w, h, nullptr);
        drawn.push_back({0, 0, w, h});
        return;
    }
    batch.plan(w, h);
    bool remade = false;
    drawFrame(w, h, &remade);
    const bool whole = remade || glyphs.resets() != glyphResets;
    drawn = damage.compare(batch.planned(), whole);
    const bool all = drawn.size() == 1 && drawn[0] == PixelRect{0, 0, w, h};
    for (const PixelRect& r : drawn) {
        batch.draw(all ? nullptr : &r);
        drawFrame(w, h, nullptr);
    }
    batch.draw(nullptr);
    glyphResets = glyphs.resets();
}

void GlRenderer::Impl::drawFrame(int w, int h, bool* remade) {
    const bool planning = batch.planning();
    const Camera* main = mainCamera(engine).get();
    const std::vector<Ref<Camera>> cameras = allCameras(engine);
    // What no camera clears is black, not whatever the last frame left. Cameras cover the whole
    // screen, so a first camera that clears to its colour clears it all, unless it draws into
    // the blur's image instead.
    const Camera* first = cameras.empty() ? nullptr : cameras.front().get();
    const bool firstBlurred = first && first == main && blurOf(first);
    if (!first || first->clearFlags != ClearFlags::Color || firstBlurred) batch.clear({0, 0, 0, 1});
    for (const Ref<Camera>& ref : cameras) {
        const Camera* camera = ref.get();
        if (!camera) continue;
        batch.beginSegment(camera);
        const CameraBlur* effect = camera == main ? blurOf(camera) : nullptr;
        CameraBlur::Settings settings{};
        if (effect) settings = effect->settings();
        const std::string* described = viewKnown ? &view : nullptr;
        const bool opaque = camera->clearFlags == ClearFlags::Color;
        if (effect && planning) {
            // The plan holds the blurred image laid over the screen, not what is under it.
            const GlBlur::Outcome outcome = blur.foresee(w, h, settings, described);
            if (outcome != GlBlur::Outcome::Unblurred) {
                if (outcome == GlBlur::Outcome::Remade) *remade = true;
                blur.composite(opaque);
                continue;
            }
        } else if (effect && blur.begin(w, h, settings, described)) {
            if (!blur.kept()) {
                clear(batch, *camera);
                world.draw(*camera);
            }
            blur.finish(settings, w, h, opaque);
            continue;
        }
        clear(batch, *camera);
        world.draw(*camera);
    }
    ui.draw(engine, w, h);
    batch.flush();
}

GlRenderer::GlRenderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

GlRenderer::~GlRenderer() = default;

void GlRenderer::setFrameKept(bool kept) {
    impl_->frameKept = kept;
    impl_->damage.forget();
}

void GlRenderer::redrawAll() {
    impl_->damage.forget();
}

const std::vector<PixelRect>& GlRenderer::drawnRects() const {
    return impl_->drawn;
}

void GlRenderer::draw(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) {
        impl_->drawn.clear();
        return;
    }
    try {
        impl_->draw(widthPx, heightPx);
    } catch (const std::exception& e) {
        // A frame that cannot be drawn whole is left as it is; the next one tries again.
        impl_->warnings.once(std::string("renderer: a frame could not be drawn: ") + e.what());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // What was drawn of it is not known: the next frame is drawn whole.
        impl_->batch.draw(nullptr);
        impl_->damage.forget();
        impl_->drawn.assign(1, PixelRect{0, 0, widthPx, heightPx});
    }
}

RgbImage GlRenderer::readPixels(int w, int h) const {
    if (w <= 0 || h <= 0 || w > kMaxReadSide || h > kMaxReadSide)
        throw std::runtime_error("cannot read a frame of " + std::to_string(w) + "x" +
                                 std::to_string(h) + " pixels");
    const auto width = static_cast<std::size_t>(w), height = static_cast<std::size_t>(h);
    // GL ES 2 always reads RGBA bytes, and its rows start at the bottom.
    std::vector<std::uint8_t> rgba(width * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    RgbImage image{w, h, std::vector<std::uint8_t>(width * height * 3)};
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* from = rgba.data() + (height - 1 - y) * width * 4;
        std::uint8_t* to = image.pixels.data() + y * width * 3;
        for (std::size_t x = 0; x < width; ++x) std::memcpy(to + 3 * x, from + 4 * x, 3);
    }
    return image;
}

}  // namespace engine
