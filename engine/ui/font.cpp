/*
 * Measures text with metrics that stb_truetype reads from a font file, and decodes UTF-8 into code
 * points for it. The metrics are kept in font units and turned into the caller's unit by one scale
 * per call, so a loaded font serves any size. A font without Info answers from fixed fractions of
 * the size instead, so measuring goes on when a file cannot be loaded. The library holds the
 * shared fonts by resolved path, failed loads included.
 */
#include "engine/ui/font.hpp"

#include <array>
#include <fstream>
#include <stdexcept>

// stb_truetype is compiled in here; with static linkage where a libstb is linked beside it (the
// desktop's GL renderer links Debian's), and as the one copy of the web build, whose glyph atlas
// uses it too.
#ifndef __EMSCRIPTEN__
#define STBTT_STATIC
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#include "engine/core/file_reader.hpp"
#include "stb_truetype.h"

namespace engine {

// The stbtt_fontinfo points into the owning Font's data_ rather than holding a copy, so those
// bytes must stay unmoved and unchanged as long as this exists.
struct Font::Info {
    stbtt_fontinfo font;
    int ascent = 0, descent = 0, lineGap = 0;
    // Most text is ASCII: its glyph indices and advances are looked up once, at load.
    std::array<int, 128> asciiGlyph{};
    std::array<int, 128> asciiAdvance{};

    // Takes the table for code points below 128, so it is valid only after load() has filled it.
    int glyph(char32_t c) const {
        return c < 128 ? asciiGlyph[c] : stbtt_FindGlyphIndex(&font, static_cast<int>(c));
    }
};

// Defined here because destroying the unique_ptr needs Info as a complete type, which the header
// only declares.
Font::Font() = default;
Font::~Font() = default;

std::shared_ptr<const Font> Font::load(const Engine& engine, const std::string& path) {
    std::string fileBytes;
    try {
        fileBytes = readFile(engine, path);
    } catch (const FileReadError& e) {
        throw std::runtime_error(std::string("cannot read the font file: ") + e.what());
    }
    auto font = std::make_shared<Font>();
    font->data_.assign(fileBytes.begin(), fileBytes.end());
    auto info = std::make_unique<Info>();
    const unsigned char* bytes = font->data_.data();
    // The offset lookup reads header bytes, so shorter data is turned down first. Index 0 picks
    // the first font of a collection.
    int offset = font->data_.size() >= 12 ? stbtt_GetFontOffsetForIndex(bytes, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&info->font, bytes, offset))
        throw std::runtime_error("'" + path + "' is not a TrueType font");
    stbtt_GetFontVMetrics(&info->font, &info->ascent, &info->descent, &info->lineGap);
    for (int c = 0; c < 128; ++c) {
        info->asciiGlyph[c] = stbtt_FindGlyphIndex(&info->font, c);
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&info->font, info->asciiGlyph[c], &info->asciiAdvance[c], &lsb);
    }
    font->info_ = std::move(info);
    return font;
}

std::shared_ptr<const Font> Font::fallback() {
    return std::make_shared<const Font>();
}

// A font size measures the em square, not the ascent-to-descent height.
float Font::emScale(float size) const {
    // Without a font the scale is the size itself, as if the em were one unit.
    return info_ ? stbtt_ScaleForMappingEmToPixels(&info_->font, size) : size;
}

float Font::advance(char32_t c, float size) const {
    if (c == '\n') return 0;
    if (!info_) return size * 0.5f;
    int adv = 0, lsb = 0;
    if (c < 128)
        adv = info_->asciiAdvance[c];
    else
        stbtt_GetGlyphHMetrics(&info_->font, info_->glyph(c), &adv, &lsb);
    return static_cast<float>(adv) * emScale(size);
}

float Font::kerning(char32_t left, char32_t right, float size) const {
    if (!info_) return 0;
    return static_cast<float>(
               stbtt_GetGlyphKernAdvance(&info_->font, info_->glyph(left), info_->glyph(right))) *
           emScale(size);
}

float Font::ascent(float size) const {
    return info_ ? info_->ascent * emScale(size) : size * 0.8f;
}

float Font::descent(float size) const {
    // The file's descent is normally negative, below the baseline; the sign is turned to give a
    // positive distance.
    return info_ ? -info_->descent * emScale(size) : size * 0.2f;
}

float Font::lineHeight(float size) const {
    if (!info_) return size * 1.15f;
    // Subtracting the negative descent adds it: ascent 800, descent -200 and gap 100 in an em of
    // 1000 units make 1100 units, or 22 at size 20.
    return (info_->ascent - info_->descent + info_->lineGap) * emScale(size);
}

float Font::lineWidth(std::string_view utf8, float size) const {
    std::u32string text = decodeUtf8(utf8);
    float width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        width += advance(text[i], size);
        // Kerning belongs to pairs, so three letters get three advances and two kernings.
        if (i + 1 < text.size()) width += kerning(text[i], text[i + 1], size);
    }
    return width;
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // Each round consumes at least one byte and appends one code point, so the byte count is an
    // upper bound.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
        unsigned char b = byte(i);
        int extra = 0;
        char32_t c = b;
        // The lead byte tells how many continuation bytes follow, and each of those adds six bits:
        // E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        if (b >= 0x80) {
            if ((b & 0xE0) == 0xC0)
                extra = 1, c = b & 0x1F;
            else if ((b & 0xF0) == 0xE0)
                extra = 2, c = b & 0x0F;
            else if ((b & 0xF8) == 0xF0)
                extra = 3, c = b & 0x07;
            else
                extra = -1;
        }
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (byte(i + k) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a valid character right after a broken sequence
            // survives: E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

FontLibrary& FontLibrary::of(Engine& engine) {
    if (FontLibrary* lib = engine.findService<FontLibrary>()) return *lib;
    return engine.setService(std::make_unique<FontLibrary>());
}

std::shared_ptr<const Font> FontLibrary::get(Engine& engine, std::string_view file) {
    std::string path = file.empty() ? std::string(kDefaultFontFile) : engine.assetPath(file);
    auto it = fonts_.find(path);
    if (it != fonts_.end()) return it->second;
    std::shared_ptr<const Font> font;
    try {
        // The empty name is exempt because the default font is an absolute system path.
        if (!file.empty() && !staysInside(file))
            throw std::runtime_error("the font file '" + std::string(file) +
                                     "' is outside the asset folder");
        font = Font::load(engine, path);
    } catch (const std::exception& e) {
        engine.log(std::string(e.what()) + "; texts in it are measured with stand-in metrics",
                   LogLevel::Warning);
        font = Font::fallback();
    }
    fonts_.emplace(path, font);
    return font;
}

}  // namespace engine
