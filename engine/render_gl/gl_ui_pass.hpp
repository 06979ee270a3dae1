// The UI over the world: every root canvas by sorting order, its objects parents first and
// siblings in order; images, text, button looks and scroll views clipped to their view.
#pragma once

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render_gl/gl_glyph_atlas.hpp"
#include "engine/render_gl/gl_quad_batch.hpp"
#include "engine/render_gl/gl_texture_cache.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class Image;
class Text;

class GlUiPass {
  public:
    /// How a control's image shows its state: pressed darkens, not interactable fades.
    static constexpr float kPressedShade = 0.75f;
    static constexpr float kDisabledAlpha = 0.5f;

    GlUiPass(GlTextureCache& textures, GlGlyphAtlas& glyphs, GlQuadBatch& batch,
             const GlPrograms& programs)
        : textures_(textures), glyphs_(glyphs), batch_(batch), programs_(programs) {}

    /// Draws every canvas into the bound framebuffer, whose viewport is `widthPx` x `heightPx`
    /// and shows the engine's screen (screenSize) whole.
    void draw(const Engine& engine, int widthPx, int heightPx);

  private:
    struct Clip {
        bool on = false;
        Rect rect;  // screen units
    };

    void visit(const GameObject& object, const RectLayout& parent, bool top, Clip clip);
    void drawText(const Text& text);
    void applyClip(const Clip& clip);
    /// `turn`: radians counter-clockwise about the rect's centre.
    void quad(const Rect& r, Vec4 uv, GlColor color, GLuint texture, bool opaqueTexels,
              float turn = 0);

    GlTextureCache& textures_;
    GlGlyphAtlas& glyphs_;
    GlQuadBatch& batch_;
    const GlPrograms& programs_;

    std::vector<const GameObject*> clipObjects_;  // views of the scroll views being walked
    Clip applied_;
    Vec2 pixelsPerUnit_{1, 1};  // viewport pixels per screen unit
    Rect screen_;               // the screen, in screen units
};

}  // namespace engine
