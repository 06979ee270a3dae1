// The rectangle of a UI object: anchors in its parent's rectangle, pivot, position and size.
#pragma once

#include <limits>
#include <string_view>
#include <type_traits>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui_kind.hpp"

namespace engine {

class Registry;
class Canvas;

/// An axis-aligned rectangle; for screen rects in pixels, origin bottom left (like touches).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    /// Half-open, so a rect of zero size contains nothing and neighbours never both claim a point.
    bool contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    bool operator==(const Rect&) const = default;
};

/// Where a rect lies on screen and how many pixels one of its own units is.
struct RectLayout {
    Rect rect;
    /// Pixels per unit of this object's anchoredPosition and sizeDelta (its parent's units).
    Vec2 parentScale{1, 1};
    /// Pixels per unit for its children: parentScale times this object's local scale.
    Vec2 scale{1, 1};
};

/// Lays a UI object out in its parent's rect (the nearest ancestor with a RectTransform, or the
/// canvas): the anchors pick a region of the parent (0..1 on each axis), sizeDelta is what the
/// rect is larger than that region, the pivot (0..1 of the rect) is the point placed at the
/// anchors' reference point plus anchoredPosition. Units are the canvas's reference units.
/// The object's transform adds to this, so that animations of it move UI too: its local position
/// offsets the rect (parent units) and its local scale scales it about the pivot. Rotation is
/// ignored: screen rects stay axis-aligned.
/// Each value may have a landscape alternative, used while the screen is wider than it is high (a
/// control that keeps to one corner upright and to another turned); an axis left unset (not a
/// number) keeps the upright value. A value set from code holds in both orientations.
class RectTransform : public Component {
  public:
    static constexpr std::string_view kType = "RectTransform";
    static constexpr std::uint8_t kKind = UiKindRect;
    using KindOf = RectTransform;
    RectTransform() { addKinds(kKind); }

    /// The values in force on the screen as it is now.
    Vec2 anchorMin() const { return current(anchorMin_, landscapeAnchorMin_); }
    Vec2 anchorMax() const { return current(anchorMax_, landscapeAnchorMax_); }
    Vec2 pivot() const { return current(pivot_, landscapePivot_); }
    Vec2 anchoredPosition() const { return current(anchoredPosition_, landscapePosition_); }
    Vec2 sizeDelta() const { return current(sizeDelta_, landscapeSizeDelta_); }
    void setAnchorMin(Vec2 v) { anchorMin_ = v, landscapeAnchorMin_ = unset(); }
    void setAnchorMax(Vec2 v) { anchorMax_ = v, landscapeAnchorMax_ = unset(); }
    void setPivot(Vec2 v) { pivot_ = v, landscapePivot_ = unset(); }
    void setAnchoredPosition(Vec2 v) { anchoredPosition_ = v, landscapePosition_ = unset(); }
    void setSizeDelta(Vec2 v) { sizeDelta_ = v, landscapeSizeDelta_ = unset(); }

    /// The rect in screen pixels, origin bottom left.
    Rect screenRect() const;
    RectLayout layout() const;
    /// The layout given the layout of what it lies in (for walks that already have it).
    RectLayout layoutIn(const RectLayout& parent) const;
    /// The size in its parent's units (what sizeDelta would be with both anchors together).
    Vec2 size() const;

  private:
    friend void registerUi(Registry&);

    static Vec2 unset() { return Vec2(std::numeric_limits<float>::quiet_NaN()); }
    bool landscapeScreen() const;
    Vec2 current(Vec2 upright, Vec2 landscape) const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
    Vec2 landscapeAnchorMin_ = unset();
    Vec2 landscapeAnchorMax_ = unset();
    Vec2 landscapePivot_ = unset();
    Vec2 landscapePosition_ = unset();
    Vec2 landscapeSizeDelta_ = unset();
};

/// The layout of any object in UI space: its own rect when it has a RectTransform or is a root
/// canvas, else the rect it passes on from above (the whole screen, 1 pixel a unit, at the top).
RectLayout layoutOf(const GameObject& object);
/// The same given the layout that `object`'s parent passes on (for walks down the tree).
RectLayout layoutOf(const GameObject& object, const RectLayout& parent);

/// The canvas an object is drawn on: the outermost Canvas at or above it (nested canvases draw
/// into their parent's); nullptr when there is none or it is disabled.
Canvas* rootCanvasOf(const GameObject& object);

/// The first component of type T on `object` that is not destroyed, or nullptr; unlike
/// getComponent it builds no handle, for the hot paths of layout and hit tests.
namespace detail {
// A UI type that names its own kind bit (kKind, with KindOf naming the type itself, not a base):
// a bit test and a static cast stand for a dynamic cast.
template <class T>
T* asKind(Component* c) {
    if constexpr (requires { requires std::is_same_v<typename T::KindOf, T>; })
        return (c->kinds() & T::kKind) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* componentOf(const GameObject& object) {
    for (const auto& c : object.components())
        if (!c->destroyed())
            if (auto* t = detail::asKind<T>(c.get())) return t;
    return nullptr;
}

/// The nearest enabled component of type T at or above `object`, or nullptr.
template <class T>
T* findUpwards(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        for (const auto& c : o->components())
            if (!c->destroyed() && c->enabled())
                if (auto* t = detail::asKind<T>(c.get())) return t;
    return nullptr;
}

}  // namespace engine
