// Back to the main menu behind the loading overlay, for a control in a gun scene; and the exit
// dialog's component, which has nothing to do.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class exit : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "exit";

    virtual void MainMenu();
};

class exitDialog : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "exitDialog";
};

}  // namespace quindrel
