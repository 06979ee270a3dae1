/*
 * Turns the object tagged "ok" back by 20 degrees over 0.2 seconds when a touch begins on this
 * component's object while Prebacaj::hammerReady is false.
 */
#include "weapons/revolver/repertir.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/touch_hit.hpp"
#include "weapons/revolver/gun_attitude.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

void Repertir::onStart() {
    rotationOk = engine::eulerToQuat({0, 0, -20});
    ok = engine().findWithTag("ok");
}

void Repertir::onTick() {
    engine::Engine& e = engine();
    for (const engine::Touch& touch : e.input().touches())
        if (touch.phase == engine::TouchPhase::Began &&
            engine::touchedObject(e, *engine::mainCamera(e), touch) == &gameObject() &&
            !Prebacaj::hammerReady)
            startRoutine(RotateOk(engine::identityQuat(), rotationOk, 0.2f));
}

// The tick passes the identity as the start, so the set-back begins from the trigger's rest pose,
// whereas rotateOk reads the present attitude first.
engine::Routine Repertir::RotateOk(engine::Quat startPos, engine::Quat endPos, float time) {
    if (!ok) co_return;  // no trigger in this scene: nothing to set back
    co_await startRoutine(turnOnGun(*ok, startPos, endPos, time));
}

}  // namespace quindrel
