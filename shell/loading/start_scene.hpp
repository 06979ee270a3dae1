// A scene loader for buttons (no overlay, nothing stored) whose scene quits at once on the back
// key.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class StartScene : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "StartScene";

    /// Loads the scene with build index `count` in place of this one.
    virtual void StartScrene(int count);

  protected:
    void onTick() override;
};

}  // namespace quindrel
