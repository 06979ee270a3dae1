/*
 * Serves glyphs from a map and bakes the ones it lacks, packing their cells left to right in rows
 * down the texture. A pen marks the next free spot and moves on only after a glyph is uploaded.
 * When a cell no longer fits, the atlas marks itself full and stays as it is until reset() empties
 * the map and returns the pen to the start.
 */
#include "engine/render_gl/gl_glyph_atlas.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

// Empty texels around each glyph, so linear filtering at its edges reads nothing of another.
constexpr int kPadding = 1;

}  // namespace

std::size_t GlGlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.font);
    h ^= std::hash<std::uint64_t>()((static_cast<std::uint64_t>(k.pixels) << 32) | k.c) +
         0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

GlGlyphAtlas::GlGlyphAtlas(int size) : texture_(makeClampedTexture()), size_(size) {
    // Both channels carry the coverage: sampled, a texel is premultiplied white. The storage is
    // left as the driver gives it: each glyph's cell goes up whole, padding included, and nothing
    // is sampled outside a cell.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, size, size, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, nullptr);
}

GlGlyphAtlas::~GlGlyphAtlas() = default;

// Parsed fonts are kept, as they do not depend on the texture's contents.
void GlGlyphAtlas::reset() {
    glyphs_.clear();
    penX_ = penY_ = rowHeight_ = 0;
    full_ = false;
    ++resets_;
}

// A font that cannot be used is stored as null, so it is tried only once. stb_truetype reads from
// the font's own bytes later on, so they must outlive the entry.
const stbtt_fontinfo* GlGlyphAtlas::info(const Font& font) {
    auto it = fonts_.find(&font);
    if (it != fonts_.end()) return it->second.get();
    std::unique_ptr<stbtt_fontinfo> info;
    const std::vector<unsigned char>& data = font.data();
    if (!font.isFallback() && !data.empty()) {
        info = std::make_unique<stbtt_fontinfo>();
        if (!stbtt_InitFont(info.get(), data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
            info.reset();
    }
    return fonts_.emplace(&font, std::move(info)).first->second.get();
}

// The returned pointer survives later insertions, as unordered_map does not move its elements, but
// not a reset().
const GlGlyphAtlas::Glyph* GlGlyphAtlas::glyph(const Font& font, int pixels, char32_t c) {
    // A request for 200 pixels shares the glyph baked at 160, so the caller has to scale it.
    pixels = std::clamp(pixels, 1, kMaxBakedSize);
    Key key{&font, pixels, c};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    const stbtt_fontinfo* f = info(font);
    if (!f) return nullptr;

    float scale = stbtt_ScaleForMappingEmToPixels(f, static_cast<float>(pixels));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int cp = static_cast<int>(c);
    stbtt_GetCodepointBitmapBox(f, cp, scale, scale, &x0, &y0, &x1, &y1);
    Glyph g;
    int w = x1 - x0, h = y1 - y0;
    // Stored as blank, so a space takes no room and is not measured again.
    if (w <= 0 || h <= 0) return &glyphs_.emplace(key, g).first->second;

    int cellW = w + 2 * kPadding, cellH = h + 2 * kPadding;
    // A cell larger than the whole texture would not fit after a reset either, so it is stored as
    // blank instead of reporting a full atlas.
    if (cellW > size_ || cellH > size_) return &glyphs_.emplace(key, g).first->second;
    if (penX_ + cellW > size_) {
        penX_ = 0;
        penY_ += rowHeight_;
        rowHeight_ = 0;
    }
    // Nothing is stored for this glyph, so asking again after a reset bakes it.
    if (penY_ + cellH > size_) {
        full_ = true;
        return nullptr;
    }
    coverage_.assign(static_cast<std::size_t>(w) * h, 0);
    stbtt_MakeCodepointBitmap(f, coverage_.data(), w, h, w, scale, scale, cp);
    // The whole cell goes up, its padding included, so leftovers of earlier glyphs are wiped.
    texels_.assign(static_cast<std::size_t>(cellW) * cellH * 2, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char v = coverage_[static_cast<std::size_t>(y) * w + x];
            // With w = 3 a cell is 5 wide, so the first covered texel starts at byte (1 * 5 + 0 +
            // 1) * 2 = 12.
            std::size_t at = (static_cast<std::size_t>(y + kPadding) * cellW + x + kPadding) * 2;
            texels_[at] = v;
            texels_[at + 1] = v;
        }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_.id());
    // Rows are tightly packed: 5 texels make 10 bytes, where GL's default alignment of 4 would
    // expect 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, cellW, cellH, GL_LUMINANCE_ALPHA,
                    GL_UNSIGNED_BYTE, texels_.data());

    float inv = 1.0f / static_cast<float>(size_);
    g.x0 = static_cast<float>(x0);
    g.y0 = static_cast<float>(y0);
    g.x1 = static_cast<float>(x1);
    g.y1 = static_cast<float>(y1);
    // The coordinates leave the padding out, so they span the same w by h texels as the box.
    g.u0 = static_cast<float>(penX_ + kPadding) * inv;
    g.v0 = static_cast<float>(penY_ + kPadding) * inv;
    g.u1 = static_cast<float>(penX_ + kPadding + w) * inv;
    g.v1 = static_cast<float>(penY_ + kPadding + h) * inv;
    g.blank = false;
    penX_ += cellW;
    rowHeight_ = std::max(rowHeight_, cellH);
    return &glyphs_.emplace(key, g).first->second;
}

}  // namespace engine
