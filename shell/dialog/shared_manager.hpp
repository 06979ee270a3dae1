// The keeper of the shared dialog: the first instance survives scene loads, later copies go.
#pragma once

#include "engine/core/engine.hpp"
#include "engine/scene/registry.hpp"
#include "shell/dialog/pop_up_panel.hpp"

namespace quindrel {

class SharedManager : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "SharedManager";

    static engine::Ref<SharedManager> Instance() { return instance_; }
    /// The dialog of the surviving instance; an empty handle (naming what is missing) before
    /// any scene holding a SharedManager has loaded.
    static engine::Ref<quindrel::PopUpPanel> PopUpPanel();

  protected:
    void onWake() override;

  private:
    friend void registerShell(engine::Registry&);

    inline static engine::Ref<SharedManager> instance_;
    engine::Ref<quindrel::PopUpPanel> _popUpPanel;
};

}  // namespace quindrel
