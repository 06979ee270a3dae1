// A scroll bar: a handle of `size` (0..1 of the bar) whose position is `value` (0..1).
#pragma once

#include <string_view>

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class ScrollRect;

/// With numberOfSteps above 1 the value snaps to that many evenly spaced stops. The direction
/// says where value 0 lies: LeftToRight and BottomToTop put it at the left or bottom end.
/// Dragging the handle moves it with the finger; a press beside the handle moves the value one
/// handle's size (or one step) towards the finger. A scroll view (ScrollRect) that names the bar
/// follows its value.
class Scrollbar : public Selectable {
  public:
    /// Not "Scrollbar": that name belongs to the game's own component.
    static constexpr std::string_view kType = "UiScrollbar";

    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Scrollbar() = default;
    /// A copy is not linked to the original's scroll view.
    Scrollbar(const Scrollbar& other);

    float value() const { return fit(value_); }
    /// Clamps to 0..1 and snaps to the steps; raises onValueChanged only when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float size() const { return size_; }
    /// Clamped to 0..1.
    void setSize(float s);
    int numberOfSteps() const { return numberOfSteps_; }
    void setNumberOfSteps(int n);
    Direction direction() const { return direction_; }
    void setDirection(Direction d) { direction_ = d; }

    UiEvent<float>& onValueChanged() { return onValueChanged_; }
    const UiEvent<float>& onValueChanged() const { return onValueChanged_; }

    /// What the value `v` becomes on this bar.
    float fit(float v) const;

    bool handlesDrag() const override { return true; }
    bool dragNeedsThreshold() const override { return false; }

  protected:
    void pointerDown(Vec2 screen) override;
    void beginDrag(Vec2 screen) override;
    void drag(Vec2 screen, Vec2) override;

  private:
    friend void registerUi(Registry&);
    friend class ScrollRect;

    void set(float v, bool notify);
    /// The value may have moved from `before`: trace, move the scroll view and raise the change.
    void changed(float before, bool notify);
    bool horizontal() const;
    bool reversed() const;
    /// Along the bar's axis: where the screen point lies (0 at the value-0 end, 1 at the other),
    /// and the handle's extent there.
    float along(Vec2 screen) const;
    float handleStart() const;

    float value_ = 0;
    float size_ = 0.2f;
    int numberOfSteps_ = 0;
    Direction direction_ = Direction::LeftToRight;
    UiEvent<float> onValueChanged_;

    Ref<ScrollRect> linked_;  // set by the scroll view while it is enabled
    float grabOffset_ = 0;    // finger to handle start, along the bar, during a drag
};

}  // namespace engine
