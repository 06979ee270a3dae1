// The menu's rate and more-apps buttons, and the reminder that points at the rate button on the
// fourth visit of a run and every sixth after it, until the player has used it.
#pragma once

#include <string>

#include "engine/animation/animation.hpp"
#include "engine/core/engine.hpp"

namespace quindrel {

class morerate : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "morerate";

    /// Set in the scene; nothing reads it.
    std::string DeveloperName;
    /// The app's store entry; empty for the build's package identifier.
    std::string packageName;
    /// Visits of the menu in this run of the app (memory only).
    static int i;

    /// Opens the store entry of `packageName` (the build's package identifier when empty) and
    /// stores that the player has rated: the reminder stops for good. The menu's rate prompt
    /// ends here too.
    static void rated(engine::Engine& engine, const std::string& packageName);

    virtual void RateApp();
    virtual void MoreApps();
    virtual engine::Routine RateUsAnim();

  protected:
    void onStart() override;

  private:
    /// Plays "rate app anim" when the button and its clip are there; a scene without them is
    /// skipped, not an error.
    void playReminder();

    engine::Ref<engine::Animation> rateAnim;
};

}  // namespace quindrel
