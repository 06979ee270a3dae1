// The menu's scene loader: the loading overlay, the load, and the gun list's scroll position kept
// for the menu's next visit.
#pragma once

#include "engine/core/engine.hpp"
#include "engine/ui/scrollbar.hpp"

namespace quindrel {

class StartSceneCS : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "StartSceneCS";

    /// Shows the overlay, asks for the scene with build index `count` and stores the scroll bar's
    /// value under "ScrollBar" in this frame. With no scroll bar the stored value is left as it is.
    virtual void myLoadLevel(int count);

  protected:
    void onStart() override;

  private:
    engine::Ref<engine::Scrollbar> ScrllBar;
    engine::Ref<engine::GameObject> ScrllBarGm;
};

}  // namespace quindrel
