// Glyphs of TrueType fonts rasterised (stb_truetype) into one texture as texts need them.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render_gl/gl_objects.hpp"
#include "engine/ui/font.hpp"

struct stbtt_fontinfo;

namespace engine {

/// Glyphs are baked at whole pixel sizes (up to kMaxBakedSize; larger text scales them up) and
/// kept until the texture is full; then reset() starts it afresh.
class GlGlyphAtlas {
  public:
    static constexpr int kMaxBakedSize = 160;

    /// One glyph: its box in baked pixels from the pen on the baseline (y down, as fonts count),
    /// and where it lies in the texture (u0, v0 at the box's top left).
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        bool blank = true;  ///< nothing to draw (a space)
    };

    /// Makes the texture (`size` pixels square, luminance-alpha). Needs a current GL context.
    /// 512 holds every glyph a screen of the game shows at once, even its largest title; a
    /// screen that needs more fills the texture afresh as it goes.
    explicit GlGlyphAtlas(int size = 512);
    ~GlGlyphAtlas();
    GlGlyphAtlas(const GlGlyphAtlas&) = delete;
    GlGlyphAtlas& operator=(const GlGlyphAtlas&) = delete;

    /// The glyph of `c` in `font` at `pixels` em size, baked now when it is new. nullptr when the
    /// texture has no room left for it (reset, after drawing what uses the old glyphs) or the
    /// font has no outlines (the fallback metrics).
    const Glyph* glyph(const Font& font, int pixels, char32_t c);
    /// Forgets every glyph; the texture is filled again from its top left.
    void reset();
    bool full() const { return full_; }
    /// How many times reset() was called: glyphs drawn before a reset may show others after it.
    int resets() const { return resets_; }

    GLuint texture() const { return texture_.id(); }
    int size() const { return size_; }

  private:
    struct Key {
        const Font* font;
        int pixels;
        char32_t c;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };

    const stbtt_fontinfo* info(const Font& font);

    GlHandle texture_;
    int size_;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    bool full_ = false;
    int resets_ = 0;
    std::unordered_map<Key, Glyph, KeyHash> glyphs_;
    std::unordered_map<const Font*, std::unique_ptr<stbtt_fontinfo>> fonts_;
    std::vector<unsigned char> coverage_, texels_;
};

}  // namespace engine
