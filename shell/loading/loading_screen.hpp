// The loading overlay: one instance kept across scene loads, shown before a load and hidden in the
// first frame with no load in progress.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class LoadingScreen : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "LoadingScreen";

    /// The overlay that covers the screen during a load (set in the scene).
    engine::Ref<engine::GameObject> loadingScreenImage;

    /// Shows the surviving instance's overlay; nothing without one.
    static void show();
    /// Hides it; nothing without one.
    static void hide();
    static bool InstanceExists();

  protected:
    void onWake() override;
    void onTick() override;

  private:
    static engine::Ref<LoadingScreen> instance;
    void setOverlay(bool on);
};

}  // namespace quindrel
