/*
 * Turns presses, drags and setter calls into a value from 0 to 1. The pointer handlers map the
 * screen point with along() and then call setValue. Value and step changes end in changed(), which
 * stores the fitted value and, if it differs, traces it, moves the linked scroll view and raises
 * the event last.
 */
#include "engine/ui/scrollbar.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"

namespace engine {

Scrollbar::Scrollbar(const Scrollbar& other)
    : Selectable(other),
      value_(other.value_),
      size_(other.size_),
      numberOfSteps_(other.numberOfSteps_),
      direction_(other.direction_),
      onValueChanged_(other.onValueChanged_) {}

float Scrollbar::fit(float v) const {
    // NaN would pass through std::clamp, so it is replaced by the current value, or by 0.
    if (std::isnan(v)) v = std::isnan(value_) ? 0 : value_;
    v = std::clamp(v, 0.f, 1.f);
    if (numberOfSteps_ > 1) {
        float steps = static_cast<float>(numberOfSteps_ - 1);
        // Five steps have four gaps: 0.3 * 4 = 1.2 rounds to 1, giving 0.25.
        v = std::nearbyint(v * steps) / steps;
    }
    return v;
}

void Scrollbar::setValue(float v) {
    set(v, true);
}

void Scrollbar::setValueWithoutNotify(float v) {
    set(v, false);
}

void Scrollbar::set(float v, bool notify) {
    float before = value();
    value_ = fit(v);
    changed(before, notify);
}

void Scrollbar::changed(float before, bool notify) {
    float now = fit(value_);
    value_ = now;
    if (now == before) return;
    traceState(jsonNumber(now));
    // While updateBars runs the bar is following the content, so it must not push the content
    // back.
    if (ScrollRect* view = linked_.get(); view && !view->updatingBars_)
        view->barChanged(*this, now);
    if (notify) onValueChanged_.invoke(*this, now);
}

void Scrollbar::setSize(float s) {
    size_ = std::isnan(s) ? size_ : std::clamp(s, 0.f, 1.f);
}

void Scrollbar::setNumberOfSteps(int n) {
    // Read first, because value() depends on the step count.
    float before = value();
    numberOfSteps_ = std::max(n, 0);
    changed(before, true);
}

bool Scrollbar::horizontal() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft;
}

bool Scrollbar::reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

float Scrollbar::along(Vec2 screen) const {
    Rect r = layoutOf(gameObject()).rect;
    float length = horizontal() ? r.width : r.height;
    if (length <= 0) return 0;
    float t = horizontal() ? (screen.x - r.x) / length : (screen.y - r.y) / length;
    return reversed() ? 1 - t : t;
}

float Scrollbar::handleStart() const {
    return value() * (1 - size_);
}

void Scrollbar::pointerDown(Vec2 screen) {
    float t = along(screen);
    float start = handleStart();
    if (t >= start && t <= start + size_) return;  // on the handle: a drag will carry it
    float page = size_ > 0 ? size_ : 0.1f;
    setValue(value() + (t < start ? -page : page));
}

void Scrollbar::beginDrag(Vec2 screen) {
    float t = along(screen);
    float start = handleStart();
    // Measured from the handle's centre; a grab beside the handle uses 0, so dragging centres it
    // on the finger.
    grabOffset_ = t >= start && t <= start + size_ ? t - (start + size_ / 2) : 0;
}

void Scrollbar::drag(Vec2 screen, Vec2) {
    float travel = 1 - size_;
    if (travel <= 0) return;
    float handleCentre = along(screen) - grabOffset_;
    // With size 0.2, a centre at 0.3 gives (0.3 - 0.1) / 0.8 = 0.25.
    setValue((handleCentre - size_ / 2) / travel);
}

}  // namespace engine
