/*
 * Keeps a number inside a range and mirrors it to a handle and a text label. The setters for
 * value, range and rounding read the old effective value, change their field and end in changed(),
 * which stores the fitted value, redraws, then traces and, where asked, notifies if the number
 * differs. Pointer input enters through dragTo() as a fraction of the rect's width and takes the
 * same path.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

float Slider::fit(float v) const {
    // NaN would pass through std::clamp, so the stored value replaces it, or minValue_ when that
    // is NaN too.
    if (std::isnan(v)) v = std::isnan(value_) ? minValue_ : value_;
    float lo = std::min(minValue_, maxValue_);
    float hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    // Halves go to the even neighbour, as the authoring tools round.
    if (wholeNumbers_) {
        v = std::nearbyint(v);
        // Rounding can leave a range with fractional ends: in 0.5..3.5, 3.5 rounds to 4 and is
        // brought back to 3.
        float first = std::ceil(lo), last = std::floor(hi);
        if (first <= last) v = std::clamp(v, first, last);
    }
    return v;
}

void Slider::setValue(float v) {
    set(v, true);
}

void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

void Slider::set(float v, bool notify) {
    float before = value();
    value_ = fit(v);
    changed(before, notify);
}

void Slider::changed(float before, bool notify) {
    float now = fit(value_);
    value_ = now;
    // A new range moves the handle even when the value stays.
    placeHandle();
    if (now == before) return;
    traceState(jsonNumber(now));
    if (notify) onValueChanged_.invoke(*this, now);
}

void Slider::setMinValue(float v) {
    // value() depends on the range, so it is read before minValue_ changes. For 0.2 in 0..1, a new
    // minimum of 0.5 gives 0.2 before and 0.5 now, which raises the event.
    float before = value();
    minValue_ = v;
    changed(before, true);
}

void Slider::setMaxValue(float v) {
    float before = value();
    maxValue_ = v;
    changed(before, true);
}

void Slider::setWholeNumbers(bool on) {
    float before = value();
    wholeNumbers_ = on;
    changed(before, true);
}

float Slider::normalizedValue() const {
    // Equal ends would divide by zero. Reversed ends work because both differences change sign:
    // 7.5 in 10..0 gives -2.5 / -10 = 0.25.
    if (maxValue_ == minValue_) return 0;
    return std::clamp((value() - minValue_) / (maxValue_ - minValue_), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t) {
    set(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.f, 1.f), true);
}

void Slider::setHandle(Ref<GameObject> h) {
    handle_ = std::move(h);
    placeHandle();
}

void Slider::setValueLabel(Ref<GameObject> label, std::string prefix, int decimals) {
    valueLabel_ = std::move(label);
    valuePrefix_ = std::move(prefix);
    valueDecimals_ = decimals;
    placeHandle();
}

void Slider::placeHandle() {
    // The label comes before the early returns below, so a slider without a handle still updates
    // its text.
    if (valueLabel_)
        if (Text* text = componentOf<Text>(*valueLabel_)) {
            char number[32];
            std::snprintf(number, sizeof number, "%.*f", std::clamp(valueDecimals_, 0, 3),
                          static_cast<double>(value()));
            text->setText(valuePrefix_ + number);
        }
    if (!handle_) return;
    RectTransform* rect = componentOf<RectTransform>(*handle_);
    if (!rect) return;
    float t = normalizedValue();
    rect->setAnchorMin(Vec2(t, rect->anchorMin().y));
    rect->setAnchorMax(Vec2(t, rect->anchorMax().y));
}

void Slider::dragTo(Vec2 screen) {
    if (!interactableNow()) return;
    Rect r = layoutOf(gameObject()).rect;
    if (r.width <= 0) return;
    setNormalizedValue((screen.x - r.x) / r.width);
}

}  // namespace engine
