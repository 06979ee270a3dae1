// The main menu's shell: the exit question on the back key, the rate and more-games prompts.
#pragma once

#include "engine/core/engine.hpp"
#include "engine/scene/registry.hpp"
#include "shell/panels/show_hidable.hpp"

namespace quindrel {

class MainManager : public engine::ScriptComponent {
  public:
    /// Its tick looks at the back key only: it sleeps through frames without input.
    MainManager() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "MainManager";

    /// Asks whether to open the app's store entry.
    virtual void RateApp();
    /// Asks whether to open the publisher's list of games.
    virtual void MoreApps();

  protected:
    void onTick() override;

  private:
    friend void registerShell(engine::Registry&);

    /// The information panel, whose animator tells whether it is up; may be unset.
    engine::Ref<engine::GameObject> infopanel;
    /// The customisation panel; may be unset.
    engine::Ref<ShowHidable> customPanel;
};

}  // namespace quindrel
