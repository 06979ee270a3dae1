// A scroll view: content larger than its view, moved by dragging, following its scroll bars.
#pragma once

#include <string_view>

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scrollbar.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

class Registry;

/// The view is the viewport's rect (the scroll view's own when no viewport is named); touches on
/// the content outside the view do not reach it. The normalized position on an axis is 0 when
/// the content's left or bottom edge lies on the view's, 1 when its right or top edge does.
/// A scroll bar's value is that position: setting the bar's value moves the content there, and
/// moving the content (a drag, inertia) sets the bar. Content smaller than the view stays where
/// its pivot puts it. Movement stops at the content's edges (Clamped and Elastic alike; Elastic
/// has no rubber band) unless it is Unrestricted. After a drag, or after setVelocity, the content
/// glides on with inertia, slowing by decelerationRate per second.
class ScrollRect : public Control {
  public:
    static constexpr std::string_view kType = "ScrollRect";

    enum class MovementType { Unrestricted, Elastic, Clamped };

    static constexpr std::uint8_t kKind = UiKindScroll;
    using KindOf = ScrollRect;
    ScrollRect() {
        setPhases(PhaseAdvance);
        addKinds(kKind);
    }

    const Ref<RectTransform>& content() const { return content_; }
    void setContent(Ref<RectTransform> c) { content_ = std::move(c); }
    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    void setVertical(bool on) { vertical_ = on; }
    const Ref<Scrollbar>& horizontalScrollbar() const { return horizontalBar_; }
    const Ref<Scrollbar>& verticalScrollbar() const { return verticalBar_; }
    void setHorizontalScrollbar(Ref<Scrollbar> bar);
    void setVerticalScrollbar(Ref<Scrollbar> bar);
    MovementType movementType() const { return movementType_; }
    void setMovementType(MovementType m) { movementType_ = m; }
    bool inertia() const { return inertia_; }
    void setInertia(bool on) { inertia_ = on; }
    float decelerationRate() const { return decelerationRate_; }
    /// The share of the speed kept after one second, clamped to 0..1.
    void setDecelerationRate(float r);

    /// Content speed in its parent's units per second.
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }

    /// 0..1 on axis 0 (horizontal) or 1 (vertical); content no larger than the view gives 0 or 1.
    float normalizedPosition(int axis) const;
    /// Moves the content so that its position on the axis is `t`, and sets that bar.
    void setNormalizedPosition(int axis, float t);
    float horizontalNormalizedPosition() const { return normalizedPosition(0); }
    float verticalNormalizedPosition() const { return normalizedPosition(1); }

    /// The view in screen pixels.
    Rect viewRect() const;
    /// The object whose rect clips the content for touches (the viewport, or this object).
    const GameObject& clipObject() const;

    bool handlesDrag() const override { return true; }

  protected:
    void onEnable() override;
    void onDisable() override;
    void onAdvance(double dt) override;
    void beginDrag(Vec2 screen) override;
    void drag(Vec2 screen, Vec2 deltaPixels) override;
    void endDrag(Vec2 screen) override;

  private:
    friend void registerUi(Registry&);
    friend class Scrollbar;

    struct Bounds {
        Vec2 min, max;
    };
    Bounds contentBounds() const;
    /// Moves the content by `pixels` on the enabled axes, keeping it inside when clamped; returns
    /// the axes on which it was stopped.
    glm::bvec2 moveContent(Vec2 pixels);
    void moveToNormalized(int axis, float t);
    void link(bool on);
    void barChanged(const Scrollbar& bar, float value);
    /// Sets the bars' sizes and values from the content.
    void updateBars(bool notify);
    bool clamped() const { return movementType_ != MovementType::Unrestricted; }

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    Ref<Scrollbar> horizontalBar_;
    Ref<Scrollbar> verticalBar_;
    MovementType movementType_ = MovementType::Elastic;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;

    Vec2 velocity_{0, 0};
    bool dragging_ = false;
    Vec2 dragMoved_{0, 0};  // pixels moved since the last advance, for the release speed
    bool updatingBars_ = false;
};

}  // namespace engine
