// A push button: a press and a release on it raise onClick.
#pragma once

#include <string_view>

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class Button : public Selectable {
  public:
    static constexpr std::string_view kType = "Button";

    UiEvent<>& onClick() { return onClick_; }
    const UiEvent<>& onClick() const { return onClick_; }
    /// Clicks as the player would: raises onClick when the button is interactable and active.
    void click();

  protected:
    void pointerClick() override { click(); }

  private:
    friend void registerUi(Registry&);
    UiEvent<> onClick_;
};

}  // namespace engine
