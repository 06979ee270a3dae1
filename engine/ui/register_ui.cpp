/*
 * Tells the registry which JSON keys each UI component accepts and how each value is checked and
 * stored. registerUi adds a component type, then gives its builder either a plain member pointer
 * or a custom reader; the helpers above it build the readers for enum names, bounded numbers and
 * event calls. Values go straight into the members rather than through the setters, so loading
 * raises no change events and clamps nothing here. A custom reader that refuses a value calls
 * throwExpected with the wording registered for that key.
 */
#include "engine/ui/register_ui.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "engine/scene/registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/scrollbar.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Pairs each name accepted in JSON with its value. N has to match the entries: too small does not
// compile, too large leaves a default entry at the end that would show up in the error text.
template <class E, std::size_t N>
using Names = std::array<std::pair<std::string_view, E>, N>;

// Joins the names in table order, with a comma before each but the first. kScaleModes gives: one
// of "ConstantPixelSize", "ScaleWithScreenSize".
template <class E, std::size_t N>
std::string expectedOf(const Names<E, N>& names) {
    std::string out = "one of";
    for (std::size_t i = 0; i < N; ++i)
        out += (i ? ", \"" : " \"") + std::string(names[i].first) + "\"";
    return out;
}

// Compares names exactly, case included. There is no return after the last line, so this relies on
// throwExpected not coming back.
template <class E, std::size_t N>
E readEnum(const json& j, const Names<E, N>& names) {
    // Checked first because get<std::string>() raises the JSON library's own error on other types;
    // a number or null goes on to throwExpected instead.
    if (j.is_string())
        for (const auto& [name, value] : names)
            if (j.get<std::string>() == name) return value;
    throwExpected(expectedOf(names), j);
}

// Both ends are allowed: with 0 and 1, a JSON 1 passes and 1.5 is refused, not clamped. A caller
// that must leave out an end has to test for it itself.
float readNumberIn(const json& j, float lo, float hi, const char* expected) {
    if (!j.is_number()) throwExpected(expected, j);
    float v = j.get<float>();
    // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused
    // too.
    if (!(v >= lo && v <= hi)) throwExpected(expected, j);
    return v;
}

constexpr Names<Canvas::ScaleMode, 2> kScaleModes{{
    {"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
    {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize},
}};
constexpr Names<Canvas::MatchMode, 4> kMatchModes{{
    {"MatchWidthOrHeight", Canvas::MatchMode::MatchWidthOrHeight},
    {"Expand", Canvas::MatchMode::Expand},
    {"Shrink", Canvas::MatchMode::Shrink},
    {"ShortSide", Canvas::MatchMode::ShortSide},
}};
constexpr Names<Scrollbar::Direction, 4> kDirections{{
    {"LeftToRight", Scrollbar::Direction::LeftToRight},
    {"RightToLeft", Scrollbar::Direction::RightToLeft},
    {"BottomToTop", Scrollbar::Direction::BottomToTop},
    {"TopToBottom", Scrollbar::Direction::TopToBottom},
}};
// Slider has no direction to set, so the value is a plain int that is never used; the table exists
// for its one name.
constexpr Names<int, 1> kSliderDirections{{{"LeftToRight", 0}}};
constexpr Names<ScrollRect::MovementType, 3> kMovementTypes{{
    {"Unrestricted", ScrollRect::MovementType::Unrestricted},
    {"Elastic", ScrollRect::MovementType::Elastic},
    {"Clamped", ScrollRect::MovementType::Clamped},
}};
constexpr Names<TextAlignment, 9> kAlignments{{
    {"UpperLeft", TextAlignment::UpperLeft},
    {"UpperCenter", TextAlignment::UpperCenter},
    {"UpperRight", TextAlignment::UpperRight},
    {"MiddleLeft", TextAlignment::MiddleLeft},
    {"MiddleCenter", TextAlignment::MiddleCenter},
    {"MiddleRight", TextAlignment::MiddleRight},
    {"LowerLeft", TextAlignment::LowerLeft},
    {"LowerCenter", TextAlignment::LowerCenter},
    {"LowerRight", TextAlignment::LowerRight},
}};
constexpr Names<Text::HorizontalOverflow, 2> kHorizontalOverflows{{
    {"Wrap", Text::HorizontalOverflow::Wrap},
    {"Overflow", Text::HorizontalOverflow::Overflow},
}};
// "Overflow" is also a horizontal name, but the enum type in Names keeps the tables apart: passing
// the wrong one to enumField does not compile.
constexpr Names<Text::VerticalOverflow, 2> kVerticalOverflows{{
    {"Truncate", Text::VerticalOverflow::Truncate},
    {"Overflow", Text::VerticalOverflow::Overflow},
}};

template <class T, class E, std::size_t N>
void enumField(TypeBuilder<T>& type, const char* name, E T::*member, const Names<E, N>& names) {
    // The reader outlives this call and holds the table by reference, so pass only tables with
    // static storage, like those above; a local or temporary one would dangle.
    type.custom(name, expectedOf(names), [member, &names](T& c, const json& j, FieldContext&) {
        c.*member = readEnum(j, names);
    });
}

template <class T, class... A>
void eventField(TypeBuilder<T>& type, const char* name, UiEvent<A...> T::*member) {
    // Fills the event's own scene call list in place, so the event must already be a live member
    // of the component being read.
    type.custom(name, kSceneCallsExpected, [member](T& c, const json& j, FieldContext& ctx) {
        readSceneCalls((c.*member).sceneCalls(), j, ctx);
    });
}

}  // namespace

// The components befriend this function, so private members can be named here and in its lambdas.
// The helper templates have no such access and work through the member pointers they are given.
// Each block ends one builder before the next type is added.
void registerUi(Registry& registry) {
    {
        auto t = registry.add<Canvas>();
        enumField(t, "uiScaleMode", &Canvas::scaleMode_, kScaleModes);
        enumField(t, "screenMatchMode", &Canvas::matchMode_, kMatchModes);
        t.custom("referenceResolution", "array of 2 numbers above 0",
                 [](Canvas& c, const json& j, FieldContext& ctx) {
                     // Read into a local first, so a refused pair leaves the canvas with its
                     // earlier resolution.
                     Vec2 r;
                     FieldCodec<Vec2>::read(r, j, ctx);
                     if (!(r.x > 0 && r.y > 0)) throwExpected("array of 2 numbers above 0", j);
                     c.referenceResolution_ = r;
                 });
        t.custom("matchWidthOrHeight", "number from 0 to 1",
                 [](Canvas& c, const json& j, FieldContext&) {
                     c.match_ = readNumberIn(j, 0, 1, "number from 0 to 1");
                 });
        t.custom("scaleFactor", "number above 0", [](Canvas& c, const json& j, FieldContext&) {
            float v = readNumberIn(j, 0, INFINITY, "number above 0");
            // readNumberIn lets its lower end through, so 0 is refused here. So is a number too
            // small for a float, such as 1e-60, which has become 0 by now.
            if (v == 0) throwExpected("number above 0", j);
            c.constantScale_ = v;
        });
        t.field("sortingOrder", &Canvas::sortingOrder_);
        t.field("camera", &Canvas::camera);
    }
    // Keys match member names except landscapeAnchoredPosition, which fills landscapePosition_.
    registry.add<RectTransform>()
        .field("anchorMin", &RectTransform::anchorMin_)
        .field("anchorMax", &RectTransform::anchorMax_)
        .field("pivot", &RectTransform::pivot_)
        .field("anchoredPosition", &RectTransform::anchoredPosition_)
        .field("sizeDelta", &RectTransform::sizeDelta_)
        .field("landscapeAnchorMin", &RectTransform::landscapeAnchorMin_)
        .field("landscapeAnchorMax", &RectTransform::landscapeAnchorMax_)
        .field("landscapePivot", &RectTransform::landscapePivot_)
        .field("landscapeAnchoredPosition", &RectTransform::landscapePosition_)
        .field("landscapeSizeDelta", &RectTransform::landscapeSizeDelta_);
    {
        auto t = registry.add<Button>();
        // The member is declared in Selectable, so its pointer has type bool Selectable::*. Naming
        // bool lets it convert to a member pointer of Button instead of being deduced; the other
        // controls do the same.
        t.field<bool>("interactable", &Button::interactable_);
        eventField(t, "onClick", &Button::onClick_);
    }
    {
        auto t = registry.add<Toggle>();
        t.field("isOn", &Toggle::isOn_).field<bool>("interactable", &Toggle::interactable_);
        t.field("graphic", &Toggle::graphic_);
        eventField(t, "onValueChanged", &Toggle::onValueChanged_);
    }
    {
        auto t = registry.add<Slider>();
        // The raw value is stored whatever the range, and value() passes it through fit on every
        // read, so the order of value, minValue and maxValue in the JSON does not matter.
        t.field("minValue", &Slider::minValue_)
            .field("maxValue", &Slider::maxValue_)
            .field("wholeNumbers", &Slider::wholeNumbers_)
            .field("value", &Slider::value_)
            .field("handle", &Slider::handle_)
            .field("valueLabel", &Slider::valueLabel_)
            .field("valuePrefix", &Slider::valuePrefix_)
            .field("valueDecimals", &Slider::valueDecimals_)
            .field<bool>("interactable", &Slider::interactable_);
        // Only checks the name and stores nothing: "LeftToRight" passes, "RightToLeft" throws.
        t.custom("direction", expectedOf(kSliderDirections),
                 [](Slider&, const json& j, FieldContext&) { readEnum(j, kSliderDirections); });
        eventField(t, "onValueChanged", &Slider::onValueChanged_);
    }
    {
        auto t = registry.add<Scrollbar>();
        // If an enabled ScrollRect with content names this bar, its onEnable sets the bar's size
        // and value from the content, replacing what is read here.
        t.field("value", &Scrollbar::value_).field<bool>("interactable", &Scrollbar::interactable_);
        t.custom("size", "number from 0 to 1", [](Scrollbar& c, const json& j, FieldContext&) {
            c.size_ = readNumberIn(j, 0, 1, "number from 0 to 1");
        });
        t.custom("numberOfSteps", "integer from 0",
                 [](Scrollbar& c, const json& j, FieldContext& ctx) {
                     int n = 0;
                     FieldCodec<int>::read(n, j, ctx);
                     // 0 is valid and means no snapping, as does 1; only negatives are refused.
                     if (n < 0) throwExpected("integer from 0", j);
                     c.numberOfSteps_ = n;
                 });
        enumField(t, "direction", &Scrollbar::direction_, kDirections);
        eventField(t, "onValueChanged", &Scrollbar::onValueChanged_);
    }
    {
        auto t = registry.add<ScrollRect>();
        // The bars are stored without the linking that setHorizontalScrollbar and
        // setVerticalScrollbar do. ScrollRect::onEnable links them, so these fields must be filled
        // before the component is enabled.
        t.field("content", &ScrollRect::content_)
            .field("viewport", &ScrollRect::viewport_)
            .field("horizontal", &ScrollRect::horizontal_)
            .field("vertical", &ScrollRect::vertical_)
            .field("horizontalScrollbar", &ScrollRect::horizontalBar_)
            .field("verticalScrollbar", &ScrollRect::verticalBar_)
            .field("inertia", &ScrollRect::inertia_);
        enumField(t, "movementType", &ScrollRect::movementType_, kMovementTypes);
        // onAdvance multiplies the speed by this rate to the power of dt: at 0.135, a speed of 100
        // falls to 13.5 after one second. At 1 a glide does not slow, at 0 it ends on the next
        // advance, and above 1 it would speed up.
        t.custom("decelerationRate", "number from 0 to 1",
                 [](ScrollRect& c, const json& j, FieldContext&) {
                     c.decelerationRate_ = readNumberIn(j, 0, 1, "number from 0 to 1");
                 });
    }
    {
        auto t = registry.add<Text>();
        t.field("text", &Text::text_).field("color", &Text::color_).field("font", &Text::fontFile_);
        t.custom("fontSize", "integer above 0", [](Text& c, const json& j, FieldContext& ctx) {
            int n = 0;
            FieldCodec<int>::read(n, j, ctx);
            // Unlike numberOfSteps, 0 is refused here as well.
            if (n <= 0) throwExpected("integer above 0", j);
            c.fontSize_ = n;
        });
        t.custom("lineSpacing", "number", [](Text& c, const json& j, FieldContext&) {
            // Zero and negative spacing pass; the wide limits keep out infinities and extreme
            // values.
            c.lineSpacing_ = readNumberIn(j, -1e6f, 1e6f, "number");
        });
        enumField(t, "alignment", &Text::alignment_, kAlignments);
        enumField(t, "horizontalOverflow", &Text::horizontalOverflow_, kHorizontalOverflows);
        enumField(t, "verticalOverflow", &Text::verticalOverflow_, kVerticalOverflows);
        t.field("raycastTarget", &Text::raycastTarget_);
    }
    // No names or ranges to check, so plain fields are enough and the builder needs no name;
    // enumField and eventField would need one, as they take it by lvalue reference.
    registry.add<Image>()
        .field("image", &Image::image_)
        .field("sprite", &Image::sprite_)
        .field("color", &Image::color_)
        .field("raycastTarget", &Image::raycastTarget_);
}

}  // namespace engine
