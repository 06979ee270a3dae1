#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_pointer.hpp"

namespace engine {

void Canvas::setMatchWidthOrHeight(float m) {
    match_ = std::clamp(m, 0.f, 1.f);
}

float Canvas::scaleFactor() const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize) return constantScale_ > 0 ? constantScale_ : 1;
    Vec2 screen = engine().screenSize();
    float sx = referenceResolution_.x > 0 && screen.x > 0 ? screen.x / referenceResolution_.x : 1;
    float sy = referenceResolution_.y > 0 && screen.y > 0 ? screen.y / referenceResolution_.y : 1;
    switch (matchMode_) {
        case MatchMode::Expand:
            return std::min(sx, sy);
        case MatchMode::Shrink:
            return std::max(sx, sy);
        case MatchMode::ShortSide: {
            float shortRef = std::min(referenceResolution_.x, referenceResolution_.y);
            float shortScreen = std::min(screen.x, screen.y);
            return shortRef > 0 && shortScreen > 0 ? shortScreen / shortRef : 1;
        }
        case MatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending in log space makes the factor for half-way symmetric: a screen twice as wide
    // and half as tall as the reference scales by 1.
    float m = std::clamp(match_, 0.f, 1.f);
    return std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m);
}

Rect Canvas::screenRect() const {
    const Vec2 screen = engine().screenSize();
    const ScreenInsets in = engine().safeInsets();
    // Insets from a host are trusted only as far as they leave a screen: a negative or broken
    // one, or one that would reach the opposite one, counts as none.
    const auto edge = [](float v, float room) { return v > 0 && v < room ? v : 0.f; };
    const float left = edge(in.left, screen.x), right = edge(in.right, screen.x - left - 1);
    const float bottom = edge(in.bottom, screen.y), top = edge(in.top, screen.y - bottom - 1);
    return {left, bottom, std::max(0.f, screen.x - left - right),
            std::max(0.f, screen.y - bottom - top)};
}

Vec2 Canvas::size() const {
    return engine().screenSize() / scaleFactor();
}

bool Canvas::isRootCanvas() const {
    for (const GameObject* o = gameObject().parent(); o; o = o->parent())
        if (componentOf<Canvas>(*o)) return false;
    return true;
}

void Canvas::onUiEvents() {
    UiPointer::of(engine()).process(engine());
}

bool Canvas::shown() const {
    // A camera that is gone leaves the canvas over the picture rather than losing it.
    return !camera || (camera->enabled() && camera->gameObject().activeInHierarchy());
}

}  // namespace engine
