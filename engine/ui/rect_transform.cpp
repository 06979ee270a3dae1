/*
 * Works out where UI objects lie on screen, in pixels. A layout is found by recursing up the
 * parents to the root canvas, or to the bare screen, and then placing each rect in the one above
 * it. Every call computes afresh from the current screen size and transforms, so walks down a tree
 * should pass the parent's layout along instead of asking from each object.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

namespace {

RectLayout canvasLayout(const Canvas& canvas) {
    float s = canvas.scaleFactor();
    return {canvas.screenRect(), {s, s}, {s, s}};
}

RectLayout screenLayout(const Engine& engine) {
    Vec2 screen = engine.screenSize();
    return {Rect{0, 0, screen.x, screen.y}, {1, 1}, {1, 1}};
}

RectLayout layoutBelow(const GameObject* parent, const Engine& engine) {
    return parent ? layoutOf(*parent) : screenLayout(engine);
}

}  // namespace

// The root canvas is tested first, so a RectTransform on the same object has no say in its rect.
// An object with neither passes on its parent's layout, its own transform ignored.
RectLayout layoutOf(const GameObject& object) {
    if (const Canvas* c = componentOf<Canvas>(object); c && c->isRootCanvas())
        return canvasLayout(*c);
    if (const RectTransform* rt = componentOf<RectTransform>(object)) return rt->layout();
    return layoutBelow(object.parent(), object.engine());
}

RectLayout layoutOf(const GameObject& object, const RectLayout& parent) {
    if (const Canvas* c = componentOf<Canvas>(object); c && c->isRootCanvas())
        return canvasLayout(*c);
    if (const RectTransform* rt = componentOf<RectTransform>(object)) return rt->layoutIn(parent);
    return parent;
}

Canvas* rootCanvasOf(const GameObject& object) {
    Canvas* found = nullptr;
    // Keeps overwriting the result on the way up, so the outermost canvas wins; only that one's
    // enabled state counts.
    for (const GameObject* o = &object; o; o = o->parent())
        if (Canvas* c = componentOf<Canvas>(*o)) found = c;
    return found && found->enabled() ? found : nullptr;
}

RectLayout RectTransform::layout() const {
    const GameObject& self = gameObject();
    if (const Canvas* c = componentOf<Canvas>(self); c && c->isRootCanvas())
        return canvasLayout(*c);
    return layoutIn(layoutBelow(self.parent(), self.engine()));
}

bool RectTransform::landscapeScreen() const {
    Vec2 screen = gameObject().engine().screenSize();
    // A square screen counts as upright.
    return screen.x > screen.y;
}

Vec2 RectTransform::current(Vec2 upright, Vec2 landscape) const {
    if (!landscapeScreen()) return upright;
    // Each axis falls back by itself, so a landscape value may override x and leave y alone.
    return {std::isnan(landscape.x) ? upright.x : landscape.x,
            std::isnan(landscape.y) ? upright.y : landscape.y};
}

// Example: in a 1000x500 parent at the origin with scale 2, anchors and pivot at 0.5, sizeDelta
// (100, 50) and position (10, 0) give size 200x100, pivot point (520, 250) and corner (420, 200).
RectLayout RectTransform::layoutIn(const RectLayout& base) const {
    const GameObject& self = gameObject();
    const Vec2 anchorMinNow = anchorMin(), anchorMaxNow = anchorMax(), pivotNow = pivot();
    Vec2 s = base.scale;
    Vec2 anchorLow = base.rect.min() + anchorMinNow * base.rect.size();
    Vec2 anchorHigh = base.rect.min() + anchorMaxNow * base.rect.size();
    Vec2 size = (anchorHigh - anchorLow) + sizeDelta() * s;
    Vec2 offset = anchoredPosition() + Vec2(self.transform().localPosition());
    Vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * pivotNow + offset * s;
    Vec2 localScale = Vec2(self.transform().localScale());
    // Local scale enters after the pivot point is fixed, so scaling grows the rect around that
    // point.
    Vec2 scaled = size * localScale;
    Vec2 corner = pivotAt - scaled * pivotNow;
    // A negative size (mirrored, or a sizeDelta that eats the anchors' region) still covers the
    // area between its edges.
    Vec2 low = glm::min(corner, corner + scaled);
    Vec2 extent = glm::abs(scaled);
    return {Rect{low.x, low.y, extent.x, extent.y}, s, s * localScale};
}

Rect RectTransform::screenRect() const {
    return layout().rect;
}

Vec2 RectTransform::size() const {
    const GameObject& self = gameObject();
    RectLayout base = layoutBelow(self.parent(), self.engine());
    // The floor prevents a division by zero when an ancestor is scaled to nothing. An anchor
    // region of 200 pixels at scale 2 plus a sizeDelta of 20 gives 120; the object's own local
    // scale is left out.
    Vec2 s = glm::max(glm::abs(base.scale), Vec2(1e-12f));
    return (anchorMax() - anchorMin()) * base.rect.size() / s + sizeDelta();
}

}  // namespace engine
