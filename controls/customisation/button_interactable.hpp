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
    /// When set, the group is usable exactly while this object is shown, at start and after
    /// each switch: a stored value that shows the object without being PrefsBroj (one typed in
    /// by hand) cannot leave the buttons of a hidden part usable, or those of a shown one not.
    engine::Ref<engine::GameObject> shownWith;

    /// Enables or disables the whole group, alternately.
    virtual void SetButtonsInteractable();

  protected:
    void onStart() override;

  private:
    void setAll(bool on);
    void followShown();
};

}  // namespace quindrel
