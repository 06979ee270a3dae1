// Clicks a button of the scene when the phone's back key goes down: the gun scenes' back key goes
// the way of the control it is bound to, once the options menu over the gun is closed.
#pragma once

#include "controls/menu_script.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/button.hpp"

namespace quindrel {

class BackKeyClick : public engine::ScriptComponent {
  public:
    /// Its tick looks at the back key only: it sleeps through frames without input.
    BackKeyClick() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "BackKeyClick";

    /// The button to click; its own object's button when unset.
    engine::Ref<engine::Button> button;
    /// The options menu (may be unset): while it is open the back key closes it instead.
    engine::Ref<MenuScript> menu;

  protected:
    void onStart() override;
    void onTick() override;
};

}  // namespace quindrel
