// An on/off switch: a click flips it; its graphic object is shown while it is on.
#pragma once

#include <string_view>

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class Toggle : public Selectable {
  public:
    static constexpr std::string_view kType = "Toggle";

    bool isOn() const { return isOn_; }
    /// Raises onValueChanged only when the state changes.
    void setIsOn(bool on);
    /// Changes the state (trace, graphic) without raising onValueChanged.
    void setIsOnWithoutNotify(bool on);
    UiEvent<bool>& onValueChanged() { return onValueChanged_; }
    const UiEvent<bool>& onValueChanged() const { return onValueChanged_; }

    /// The object shown while the toggle is on (its active flag follows the state); may be empty.
    const Ref<GameObject>& graphic() const { return graphic_; }
    void setGraphic(Ref<GameObject> g);

  protected:
    void onEnable() override { showGraphic(); }
    void pointerClick() override { setIsOn(!isOn_); }

  private:
    friend void registerUi(Registry&);
    void set(bool on, bool notify);
    void showGraphic();

    bool isOn_ = true;
    Ref<GameObject> graphic_;
    UiEvent<bool> onValueChanged_;
};

}  // namespace engine
