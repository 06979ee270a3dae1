// The trigger: follows a touch that begins on it, and pulls and releases once for the fire button.
// Its turns are taken against the gun it sits in (its parent), where it rests at the identity, so
// it comes to rest on the gun also while a clip tilts the whole gun.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class rotateOk : public engine::ScriptComponent {
  public:
    /// Its tick looks at the frame's touches only: it sleeps through frames without one.
    rotateOk() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "rotateOk";

    bool isRotateType = true;
    float animationValue = 0;
    /// While true, every trigger ignores touches.
    static bool isOptions;

    virtual void FinishHim();
    virtual engine::Routine RotateObject(engine::GameObject& object, engine::Quat startPos,
                                         engine::Quat endPos, float time);
    virtual engine::Routine okTranslate(engine::GameObject& object, engine::Vec3 startPos,
                                        engine::Vec3 endPos, float time);
    virtual void DisableTouch(bool setBool);
    virtual engine::Routine ClickRotate();

    bool touching() const { return isTouching; }

  protected:
    void onStart() override;
    void onTick() override;

  private:
    void pull();

    bool isTouching = false;
    engine::Quat rotateTo{1, 0, 0, 0};
    engine::Quat rotateFrom{1, 0, 0, 0};
    engine::Vec3 startPos{0};
    engine::Vec3 EndPos{0};
    bool lockedTouch = false;
};

}  // namespace quindrel
