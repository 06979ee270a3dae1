// A slider between minValue and maxValue, left to right, set by pressing and dragging along it.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

/// The value is always inside the range (its ends in either order) and, with wholeNumbers, a
/// whole number (halves round to even). A finger on the slider's rect sets the value at that
/// point, from minValue at the left edge to maxValue at the right.
class Slider : public Selectable {
  public:
    static constexpr std::string_view kType = "Slider";

    /// Always inside the range, also before the slider wakes with a scene's raw value.
    float value() const { return fit(value_); }
    /// Clamps (and rounds) first; raises onValueChanged only when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    /// Changing the range or wholeNumbers brings the value back into it, with notification.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);
    /// Where the value lies in the range, 0..1 (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    UiEvent<float>& onValueChanged() { return onValueChanged_; }
    const UiEvent<float>& onValueChanged() const { return onValueChanged_; }

    /// The object that shows the value (may be empty): whenever the value or the range changes,
    /// its RectTransform's anchors are put at the value's place along the slider
    /// (anchorMin.x = anchorMax.x = normalizedValue).
    const Ref<GameObject>& handle() const { return handle_; }
    void setHandle(Ref<GameObject> h);
    /// The object whose text label shows the value (may be empty): whenever the value or the
    /// range changes it reads valuePrefix followed by the value with valueDecimals decimals
    /// (0 to 3).
    const Ref<GameObject>& valueLabel() const { return valueLabel_; }
    void setValueLabel(Ref<GameObject> label, std::string prefix, int decimals);

    /// What the value `v` becomes in this slider: clamped, and rounded with wholeNumbers.
    float fit(float v) const;

    bool handlesDrag() const override { return true; }
    bool dragNeedsThreshold() const override { return false; }

  protected:
    void onEnable() override { placeHandle(); }
    void pointerDown(Vec2 screen) override { dragTo(screen); }
    void drag(Vec2 screen, Vec2) override { dragTo(screen); }

  private:
    friend void registerUi(Registry&);
    void set(float v, bool notify);
    /// The value may have moved from `before`: trace and raise the change when it did.
    void changed(float before, bool notify);
    void dragTo(Vec2 screen);
    void placeHandle();

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Ref<GameObject> handle_;
    Ref<GameObject> valueLabel_;
    std::string valuePrefix_;
    int valueDecimals_ = 1;
    UiEvent<float> onValueChanged_;
};

}  // namespace engine
