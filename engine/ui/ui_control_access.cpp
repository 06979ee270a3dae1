/*
 * Lets a script find, test and change UI controls by the same rules a finger meets. The
 * reachability check repeats the conditions of the pointer's hit test one by one to name the
 * obstacle, then asks the hit test itself what lies at the control's centre. Setting a value goes
 * through the control's own setter, after the text has been parsed strictly.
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
#include "engine/ui/ui_pointer.hpp"

namespace engine {

namespace {

// The whole string must be consumed: "0.5x" stops at the x and throws. An empty string needs its
// own test, since there the end pointer equals the start and would pass as 0. "1e99" overflows to
// infinity and is refused as not finite.
float parseNumber(const GameObject& control, std::string_view text) {
    std::string s(text);
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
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

// A canvas object counts even without a RectTransform.
std::optional<Vec2> controlScreenCenter(const GameObject& control) {
    if (!componentOf<RectTransform>(control) && !componentOf<Canvas>(control)) return std::nullopt;
    return layoutOf(control).rect.center();
}

std::string whyUntouchable(Engine& engine, const GameObject& control) {
    // The outermost canvas decides what is drawn and touched; one inside it may switch off its
    // own part.
    for (const GameObject* o = &control; o; o = o->parent())
        if (const Canvas* c = componentOf<Canvas>(*o)) {
            // Stays true only if no ancestor carries a canvas; shown() matters for that outermost
            // one alone, as in the pointer's own test.
            bool root = true;
            for (const GameObject* up = o->parent(); up && root; up = up->parent())
                root = !componentOf<Canvas>(*up);
            if (!c->enabled() || (root && !c->shown()))
                return "its canvas '" + o->path() + "' is off";
        }
    if (!control.activeInHierarchy()) return "it is not active";
    // The outermost part scaled to nothing is the one to name (a closed menu, not its toggle).
    const GameObject* collapsed = nullptr;
    for (const GameObject* o = &control; o; o = o->parent()) {
        if (!componentOf<RectTransform>(*o)) continue;
        // Zero size alone does not count: with a scale other than 0, children can still have an
        // extent of their own.
        RectLayout l = layoutOf(*o);
        if ((l.rect.width == 0 && l.scale.x == 0) || (l.rect.height == 0 && l.scale.y == 0))
            collapsed = o;
    }
    if (collapsed == &control) return "it is collapsed to nothing";
    if (collapsed) return "'" + collapsed->path() + "' is collapsed to nothing";
    std::optional<Vec2> at = controlScreenCenter(control);
    if (!at) return "it is not a UI control (no RectTransform)";
    const Vec2 screen = engine.screenSize();
    // The far edges are outside: on a screen 1080 wide, x = 1079.5 passes and x = 1080 does not.
    if (at->x < 0 || at->y < 0 || at->x >= screen.x || at->y >= screen.y)
        return "its centre is off the screen";
    const GameObject* hit = UiPointer::of(engine).hitObject(engine, *at);
    if (!hit) return "nothing there catches a touch";
    // A hit on a descendant, such as a label inside the control, reaches the control too, so the
    // walk goes up from the hit.
    for (const GameObject* o = hit; o; o = o->parent())
        if (o == &control) return {};
    return "'" + hit->path() + "' covers it";
}

void setControlFromUser(GameObject& control, std::string_view value) {
    if (Slider* s = componentOf<Slider>(control)) {
        // Parsed before the interactable test, so a malformed value throws even when the control
        // would ignore it.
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
