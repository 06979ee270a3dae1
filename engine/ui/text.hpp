// A text label: string, colour, size, alignment in its rect, font; measured and wrapped here.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class Registry;

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// One laid-out line: its text, width and the left end of its baseline, in screen pixels.
struct TextLine {
    std::string text;
    float width = 0;
    Vec2 baseline{0, 0};
};

/// Sizes are in canvas units (fontSize is the em size). With Wrap, lines break between words to
/// fit the rect's width (a word wider than the rect breaks between letters); with Truncate,
/// lines that do not fit the rect's height are dropped.
class Text : public Component {
  public:
    static constexpr std::string_view kType = "Text";
    static constexpr std::uint8_t kKind = UiKindText;
    using KindOf = Text;
    Text() { addKinds(kKind); }

    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    const std::string& text() const { return text_; }
    /// Traces `text`.
    void setText(std::string text);
    Color color() const { return color_; }
    /// Traces `color`.
    void setColor(Color c);
    int fontSize() const { return fontSize_; }
    void setFontSize(int size) { fontSize_ = size; }
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment a) { alignment_ = a; }
    const std::string& fontFile() const { return fontFile_; }
    void setFontFile(std::string file);
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s) { lineSpacing_ = s; }
    HorizontalOverflow horizontalOverflow() const { return horizontalOverflow_; }
    void setHorizontalOverflow(HorizontalOverflow o) { horizontalOverflow_ = o; }
    VerticalOverflow verticalOverflow() const { return verticalOverflow_; }
    void setVerticalOverflow(VerticalOverflow o) { verticalOverflow_ = o; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    /// The font (loaded on first use; the fallback metrics when the file cannot be read).
    const Font& font() const;
    /// The size of the text on one line per line break, unwrapped, in canvas units.
    Vec2 preferredSize() const;
    /// The lines as they are drawn in the object's screen rect.
    std::vector<TextLine> layoutLines() const;
    /// The em size in screen pixels.
    float pixelSize() const;

  private:
    friend void registerUi(Registry&);

    std::string text_;
    Color color_{50.f / 255, 50.f / 255, 50.f / 255, 1};
    int fontSize_ = 14;
    TextAlignment alignment_ = TextAlignment::UpperLeft;
    std::string fontFile_;
    float lineSpacing_ = 1;
    HorizontalOverflow horizontalOverflow_ = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow_ = VerticalOverflow::Truncate;
    bool raycastTarget_ = true;
    mutable std::shared_ptr<const Font> font_;
};

/// Breaks UTF-8 text into lines no wider than `maxWidth` (no limit when it is negative) at
/// spaces and line breaks; a word wider than the limit breaks between letters.
std::vector<std::string> wrapText(const Font& font, std::string_view utf8, float size,
                                  float maxWidth);

}  // namespace engine
