// The hammer: a touch on the uncocked hammer sets the trigger back while the controller cocks it.
// The set-back turns the trigger against the gun it sits in, as the trigger's own turns do.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class Repertir : public engine::ScriptComponent {
  public:
    /// Its tick looks at the frame's touches only: it sleeps through frames without one.
    Repertir() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "Repertir";

    /// Declared for the scenes; the cocked angle is the controller's own (35 degrees).
    float HammerRotation = 30;

    virtual engine::Routine RotateOk(engine::Quat startPos, engine::Quat endPos, float time);

  protected:
    void onStart() override;
    void onTick() override;

  private:
    engine::Ref<engine::GameObject> ok;
    engine::Quat rotationOk{1, 0, 0, 0};
};

}  // namespace quindrel
