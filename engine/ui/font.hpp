// TrueType fonts for measuring text (stb_truetype), and the library that loads each file once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"

namespace engine {

/// DejaVu Sans as Debian's fonts-dejavu-core installs it: the font of texts that name none.
inline constexpr std::string_view kDefaultFontFile =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// One font file's metrics. Sizes are the em size in whatever unit the caller measures in.
class Font {
  public:
    /// Reads a font file; throws std::runtime_error naming the file when it cannot be used.
    static std::shared_ptr<const Font> load(const Engine& engine, const std::string& path);
    /// Stand-in metrics for when no font file can be read: every glyph half an em wide.
    static std::shared_ptr<const Font> fallback();

    /// The stand-in metrics (what fallback() gives).
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The width of one line of UTF-8 text, kerning included.
    float lineWidth(std::string_view utf8, float size) const;
    /// The advance of one code point, and the kerning between two.
    float advance(char32_t c, float size) const;
    float kerning(char32_t left, char32_t right, float size) const;
    float ascent(float size) const;
    /// Below the baseline, as a positive number.
    float descent(float size) const;
    /// From one baseline to the next.
    float lineHeight(float size) const;
    bool isFallback() const { return !info_; }
    /// The file's bytes (empty for the fallback), for a renderer that rasterises glyphs.
    const std::vector<unsigned char>& data() const { return data_; }

  private:
    struct Info;
    float emScale(float size) const;

    std::vector<unsigned char> data_;
    std::unique_ptr<Info> info_;
};

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

/// Loads fonts by file once per engine; a file that cannot be read is reported once (a warning)
/// and measured with the fallback metrics.
class FontLibrary : public Service {
  public:
    /// `file` is relative to the asset root, absolute, or empty for the default font.
    std::shared_ptr<const Font> get(Engine& engine, std::string_view file);
    /// The engine's library, installed on first use.
    static FontLibrary& of(Engine& engine);

  private:
    std::unordered_map<std::string, std::shared_ptr<const Font>> fonts_;
};

}  // namespace engine
