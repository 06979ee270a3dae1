/*
 * Lets a script drive UI controls through text values. setControlFromUser() finds the control on
 * the object, parses the value to suit it and calls the control's notifying setter, so listeners
 * react as they do to a player.
 */
#include "engine/ui/ui_control_access.hpp"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scrollbar.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"

namespace engine {

namespace {

float parseNumber(const GameObject& control, std::string_view text) {
    std::string s(text);
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // The whole string must be consumed, so "12px" fails. Empty text needs its own test because
    // its end equals its start, and the finite test rejects "nan", "inf" and overflow such as
    // "1e99".
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v))
        throw std::invalid_argument("'" + control.path() + "': '" + s + "' is not a number");
    return v;
}

bool parseState(const GameObject& control, std::string_view text) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    throw std::invalid_argument("'" + control.path() + "': '" + std::string(text) +
                                "' is not a toggle state (true, false, 1 or 0)");
}

}  // namespace

std::optional<Vec2> controlScreenCenter(const GameObject& control) {
    // A canvas is accepted without a RectTransform too.
    if (!componentOf<RectTransform>(control) && !componentOf<Canvas>(control)) return std::nullopt;
    return layoutOf(control).rect.center();
}

void setControlFromUser(GameObject& control, std::string_view value) {
    // The first match wins, in the order slider, scroll bar, toggle.
    if (Slider* s = componentOf<Slider>(control)) {
        // Parsed before the interactable test, so a malformed value throws even on a disabled
        // control.
        float v = parseNumber(control, value);
        if (s->interactableNow()) s->setValue(v);
        return;
    }
    if (Scrollbar* b = componentOf<Scrollbar>(control)) {
        float v = parseNumber(control, value);
        if (b->interactableNow()) b->setValue(v);
        return;
    }
    if (Toggle* t = componentOf<Toggle>(control)) {
        bool on = parseState(control, value);
        if (t->interactableNow()) t->setIsOn(on);
        return;
    }
    throw std::invalid_argument(
        "'" + control.path() + "' has no slider, scroll bar or toggle to set (set works on those)");
}

}  // namespace engine
