// A group of buttons usable when a stored integer equals the scene's value, switchable as one.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/button.hpp"

namespace quindrel {

class ButtonInteractable : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "ButtonInteractable";

    bool bool_ = true;  ///< what the next SetButtonsInteractable does: true enables
    std::vector<engine::Ref<engine::Button>> buttons;
    std::string imepuske;
    int PrefsBroj = 0;

    /// Enables or disables the whole group, alternately.
    virtual void SetButtonsInteractable();

  protected:
    void onStart() override;

  private:
    void setAll(bool on);
};

}  // namespace quindrel
