#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

namespace {

// Content edges closer than this (pixels) to the view's count as on them.
constexpr float kEdgeSlack = 0.001f;
// Moves smaller than this (content units) are not made, so rounding does not stop inertia.
constexpr float kMinMove = 0.01f;

}  // namespace

Rect ScrollRect::viewRect() const {
    if (const RectTransform* v = viewport_.get()) return v->screenRect();
    return layoutOf(gameObject()).rect;
}

const GameObject& ScrollRect::clipObject() const {
    if (const RectTransform* v = viewport_.get()) return v->gameObject();
    return gameObject();
}

ScrollRect::Bounds ScrollRect::contentBounds() const {
    const RectTransform* c = content_.get();
    if (!c) return {};
    Rect r = c->screenRect();
    Rect view = viewRect();
    Bounds b{r.min(), r.max()};
    // Content smaller than the view is treated as view-sized, placed by its pivot, so that a
    // short list stays where its pivot holds it (a top pivot keeps it at the top).
    for (int axis = 0; axis < 2; ++axis) {
        float excess = view.size()[axis] - r.size()[axis];
        if (excess > 0) {
            b.min[axis] -= excess * c->pivot()[axis];
            b.max[axis] += excess * (1 - c->pivot()[axis]);
        }
    }
    return b;
}

float ScrollRect::normalizedPosition(int axis) const {
    if (!content_ || axis < 0 || axis > 1) return 0;
    Rect view = viewRect();
    Bounds b = contentBounds();
    float hidden = (b.max[axis] - b.min[axis]) - view.size()[axis];
    if (hidden <= 0) return view.min()[axis] > b.min[axis] + kEdgeSlack ? 1.f : 0.f;
    return (view.min()[axis] - b.min[axis]) / hidden;
}

void ScrollRect::setNormalizedPosition(int axis, float t) {
    moveToNormalized(axis, t);
    updateBars(true);
}

void ScrollRect::moveToNormalized(int axis, float t) {
    if (!content_ || axis < 0 || axis > 1 || std::isnan(t)) return;
    if (clamped()) t = std::clamp(t, 0.f, 1.f);
    Rect view = viewRect();
    Bounds b = contentBounds();
    float hidden = (b.max[axis] - b.min[axis]) - view.size()[axis];
    float pixels = (view.min()[axis] - t * hidden) - b.min[axis];
    RectTransform& c = *content_;
    float scale = c.layout().parentScale[axis];
    if (scale == 0) return;
    if (std::abs(pixels / scale) > kMinMove) {
        Vec2 at = c.anchoredPosition();
        at[axis] += pixels / scale;
        c.setAnchoredPosition(at);
        // A position set from outside ends any glide on that axis.
        velocity_[axis] = 0;
    }
}

glm::bvec2 ScrollRect::moveContent(Vec2 pixels) {
    glm::bvec2 stopped{false, false};
    RectTransform* c = content_.get();
    if (!c) return stopped;
    Vec2 scale = c->layout().parentScale;
    Vec2 at = c->anchoredPosition();
    bool enabled[2] = {horizontal_, vertical_};
    for (int axis = 0; axis < 2; ++axis)
        if (enabled[axis] && scale[axis] != 0) at[axis] += pixels[axis] / scale[axis];
    c->setAnchoredPosition(at);
    if (!clamped()) return stopped;
    Rect view = viewRect();
    Bounds b = contentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis] || scale[axis] == 0) continue;
        float belowMin = view.min()[axis] - b.min[axis];
        float belowMax = view.max()[axis] - b.max[axis];
        float offset = belowMin < -kEdgeSlack ? belowMin : belowMax > kEdgeSlack ? belowMax : 0;
        if (offset != 0) {
            at[axis] += offset / scale[axis];
            stopped[axis] = true;
        }
    }
    c->setAnchoredPosition(at);
    return stopped;
}

void ScrollRect::setDecelerationRate(float r) {
    if (!std::isnan(r)) decelerationRate_ = std::clamp(r, 0.f, 1.f);
}

void ScrollRect::setHorizontalScrollbar(Ref<Scrollbar> bar) {
    link(false);
    horizontalBar_ = std::move(bar);
    if (isActiveAndEnabled()) link(true);
}

void ScrollRect::setVerticalScrollbar(Ref<Scrollbar> bar) {
    link(false);
    verticalBar_ = std::move(bar);
    if (isActiveAndEnabled()) link(true);
}

void ScrollRect::link(bool on) {
    for (Scrollbar* bar : {horizontalBar_.get(), verticalBar_.get()}) {
        if (!bar) continue;
        if (on)
            bar->linked_ = refAs(this);
        else if (bar->linked_.get() == this)
            bar->linked_ = {};
    }
}

void ScrollRect::onEnable() {
    link(true);
    // The bars take the content's position, quietly: the scene is still waking up and their
    // handlers' targets may not have.
    updateBars(false);
}

void ScrollRect::onDisable() {
    link(false);
    dragging_ = false;
}

void ScrollRect::barChanged(const Scrollbar& bar, float value) {
    // The bar keeps the value it was given; should the content be unable to follow, the next
    // advance brings the bar back to where the content is.
    moveToNormalized(&bar == verticalBar_.get() ? 1 : 0, value);
}

void ScrollRect::updateBars(bool notify) {
    if (!content_) return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(updatingBars_);
    Rect view = viewRect();
    Bounds b = contentBounds();
    Scrollbar* bars[2] = {horizontalBar_.get(), verticalBar_.get()};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = bars[axis];
        if (!bar) continue;
        float contentSize = b.max[axis] - b.min[axis];
        bar->setSize(contentSize > 0 ? view.size()[axis] / contentSize : 1);
        float hidden = contentSize - view.size()[axis];
        float tolerance = hidden > 0 ? 0.01f / hidden : 1e-6f;
        float t = normalizedPosition(axis);
        if (std::abs(t - bar->value()) <= tolerance) continue;
        if (notify)
            bar->setValue(t);
        else
            bar->setValueWithoutNotify(t);
    }
}

void ScrollRect::beginDrag(Vec2) {
    dragging_ = true;
    velocity_ = {0, 0};
    dragMoved_ = {0, 0};
}

void ScrollRect::drag(Vec2, Vec2 deltaPixels) {
    if (!dragging_) return;
    moveContent(deltaPixels);
    dragMoved_ += deltaPixels;
    updateBars(true);
}

void ScrollRect::endDrag(Vec2) {
    dragging_ = false;
    if (!inertia_) velocity_ = {0, 0};
}

void ScrollRect::onAdvance(double dt) {
    RectTransform* c = content_.get();
    if (!c || dt <= 0) return;
    float step = static_cast<float>(dt);
    Vec2 scale = c->layout().parentScale;
    if (dragging_) {
        // The speed at release is the recent speed of the finger, smoothed over a few frames.
        Vec2 now{scale.x != 0 ? dragMoved_.x / scale.x / step : 0,
                 scale.y != 0 ? dragMoved_.y / scale.y / step : 0};
        velocity_ = glm::mix(velocity_, now, std::min(step * 10, 1.f));
        dragMoved_ = {0, 0};
        return;
    }
    if (!horizontal_) velocity_.x = 0;
    if (!vertical_) velocity_.y = 0;
    if (!inertia_) velocity_ = {0, 0};
    Vec2 pixels{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        velocity_[axis] *= std::pow(decelerationRate_, step);
        if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
        pixels[axis] = velocity_[axis] * step * scale[axis];
    }
    // Also when nothing moves: a new screen size may have left the content outside its edges.
    glm::bvec2 stopped = moveContent(pixels);
    for (int axis = 0; axis < 2; ++axis)
        if (stopped[axis]) velocity_[axis] = 0;
    updateBars(true);
}

}  // namespace engine
