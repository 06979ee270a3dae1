/*
 * Splits a label's string into lines and places them in its rect. wrapText() cuts at line breaks
 * and hands each paragraph to wrapParagraph(), which works on code points so that a break cannot
 * fall inside a UTF-8 sequence. preferredSize() measures in canvas units without wrapping, while
 * layoutLines() scales the font to screen pixels, wraps, truncates and aligns. Both get their
 * metrics from font(), which loads on demand and caches until the font file changes.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

namespace {

// Each byte after the first carries six bits under the mark 0x80; the first byte's mark tells the
// length. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) appendUtf8(out, c);
    return out;
}

// Measures code point runs, kerning included.
float runWidth(const Font& font, std::u32string_view s, float size) {
    float width = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        width += font.advance(s[i], size);
        if (i + 1 < s.size()) width += font.kerning(s[i], s[i + 1], size);
    }
    return width;
}

// Fills lines greedily, word by word, and appends them to out. maxWidth must not be negative. With
// letters and spaces 10 wide, no kerning and a limit of 35, "abcd e" gives "abc" and then "d e":
// the rest of a broken word can share its line with the next word.
void wrapParagraph(const Font& font, std::u32string_view text, float size, float maxWidth,
                   std::vector<std::string>& out) {
    std::u32string line;
    float lineWidth = 0;
    const float space = font.advance(U' ', size);
    std::size_t i = 0;
    // The bound includes text.size() so that an empty last word is handled too; this keeps a
    // trailing space when it fits.
    while (i <= text.size()) {
        std::size_t end = std::min(text.find(U' ', i), text.size());
        std::u32string_view word = text.substr(i, end - i);
        float wordWidth = runWidth(font, word, size);
        // Widths add up along the line: only the joins between the line and the word are new.
        float width = wordWidth;
        if (!line.empty()) {
            width += lineWidth + font.kerning(line.back(), U' ', size) + space;
            if (!word.empty()) width += font.kerning(U' ', word.front(), size);
        }
        if (width <= maxWidth) {
            if (!line.empty()) line += U' ';
            line += word;
            lineWidth = width;
            i = end + 1;
            continue;
        }
        // i stays put, so the same word is measured again, now against an empty line. That second
        // pass either places it or breaks it, so the loop cannot repeat this step for one word.
        if (!line.empty()) {
            out.push_back(encodeUtf8(line));
            line.clear();
            lineWidth = 0;
            continue;  // the word starts the next line
        }
        // A word wider than the line on its own breaks between letters; at least one letter a
        // line, so a line narrower than one letter still ends.
        std::size_t fit = 1;
        // word[0] exists here: an empty word on an empty line has width 0 and was accepted above.
        float fitWidth = font.advance(word[0], size);
        while (fit < word.size()) {
            float next = fitWidth + font.kerning(word[fit - 1], word[fit], size) +
                         font.advance(word[fit], size);
            if (next > maxWidth) break;
            fitWidth = next;
            ++fit;
        }
        out.push_back(encodeUtf8(word.substr(0, fit)));
        // Moves past the letters just written but not past a space, so the next pass takes the
        // rest of this word.
        i += fit;
    }
    // An empty paragraph still yields one empty line, which keeps blank lines in the text.
    if (!line.empty() || out.empty()) out.push_back(encodeUtf8(line));
}

}  // namespace

std::vector<std::string> wrapText(const Font& font, std::string_view utf8, float size,
                                  float maxWidth) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = utf8.find('\n', start);
        std::string_view paragraph =
            utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Without a limit the bytes are copied as they are, with no decoding or measuring.
        if (maxWidth < 0) {
            out.emplace_back(paragraph);
        } else {
            std::vector<std::string> lines;
            wrapParagraph(font, decodeUtf8(paragraph), size, maxWidth, lines);
            out.insert(out.end(), lines.begin(), lines.end());
        }
        // The check follows the paragraph, so empty text gives one line and "a\n" gives two, the
        // second empty.
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

void Text::setText(std::string text) {
    text_ = std::move(text);
    if (!destroyed() && gameObject().live())
        if (auto ev = engine().trace().event(trace_events::text, &gameObject()))
            ev.str("text", text_);
}

void Text::setColor(Color c) {
    color_ = c;
    if (!destroyed() && gameObject().live())
        if (auto ev = engine().trace().event(trace_events::color, &gameObject()))
            ev.color("color", c);
}

void Text::setFontFile(std::string file) {
    fontFile_ = std::move(file);
    // Dropping the cached font makes the next font() call fetch the new file.
    font_.reset();
}

const Font& Text::font() const {
    if (!font_) font_ = FontLibrary::of(engine()).get(engine(), fontFile_);
    return *font_;
}

float Text::pixelSize() const {
    // The absolute value keeps the size positive when the object is mirrored vertically.
    return static_cast<float>(fontSize_) * std::abs(layoutOf(gameObject()).scale.y);
}

Vec2 Text::preferredSize() const {
    const Font& f = font();
    float size = static_cast<float>(fontSize_);
    std::vector<std::string> lines = wrapText(f, text_, size, -1);
    float width = 0;
    for (const std::string& line : lines) width = std::max(width, f.lineWidth(line, size));
    // Every line counts at full spacing, the last included: two lines at height 20 and spacing 1.5
    // give 60.
    return {width, static_cast<float>(lines.size()) * f.lineHeight(size) * lineSpacing_};
}

std::vector<TextLine> Text::layoutLines() const {
    RectLayout l = layoutOf(gameObject());
    Rect r = l.rect;
    float px = static_cast<float>(fontSize_) * std::abs(l.scale.y);
    const Font& f = font();
    float maxWidth = horizontalOverflow_ == HorizontalOverflow::Wrap ? r.width : -1;
    std::vector<std::string> lines = wrapText(f, text_, px, maxWidth);
    float lineHeight = f.lineHeight(px) * lineSpacing_;
    // A line height of zero or less skips truncation, which divides by it. The small tolerance
    // absorbs float error: 59.999 / 20 still counts as 3 lines. The clamp at 0 comes before the
    // cast because a negative float has no valid unsigned value.
    if (verticalOverflow_ == VerticalOverflow::Truncate && lineHeight > 0) {
        // Only lines that fit whole are shown.
        auto fitting =
            static_cast<std::size_t>(std::max(0.f, std::floor(r.height / lineHeight + 1e-4f)));
        if (lines.size() > fitting) lines.resize(fitting);
    }
    // Taken after truncation, so the lines that remain are what gets aligned.
    float block = static_cast<float>(lines.size()) * lineHeight;
    // Relies on TextAlignment listing three columns per row, top row first: LowerCenter is 7, so
    // row 2 and column 1.
    int row = static_cast<int>(alignment_) / 3;
    int column = static_cast<int>(alignment_) % 3;
    // y grows upward and top is the upper edge of the block. In a rect from 0 to 100, a
    // middle-aligned block of 40 starts at 50 + 20 = 70, and the baselines step down from there.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height / 2 + block / 2 : r.y + block;
    std::vector<TextLine> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float width = f.lineWidth(lines[i], px);
        float x = column == 0   ? r.x
                  : column == 1 ? r.x + (r.width - width) / 2
                                : r.x + r.width - width;
        float baseline = top - static_cast<float>(i) * lineHeight - f.ascent(px);
        out.push_back({std::move(lines[i]), width, {x, baseline}});
    }
    return out;
}

}  // namespace engine
