/*
 * Turns the object tagged "ok" when this object is touched while the hammer is not cocked. The
 * hammer state comes from Prebacaj's static flag, and the turn runs as a routine over several
 * frames.
 */
#include "weapons/repertir.hpp"

#include "engine/core/interpolation.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "weapons/prebacaj.hpp"

namespace quindrel {

void Repertir::onStart() {
    rotationOk = engine::eulerToQuat({0, 0, -20});
    ok = engine().findWithTag("ok");
}

void Repertir::onTick() {
    engine::Engine& e = engine();
    for (const engine::Touch& touch : e.input().touches()) {
        if (touch.phase != engine::TouchPhase::Began) continue;
        auto camera = engine::mainCamera(e);
        auto hit = engine::raycast(e, camera->screenPointToRay(touch.position), 1000);
        if (hit && hit->object == &gameObject() && !Prebacaj::hammerReady)
            startRoutine(RotateOk(engine::identityQuat(), rotationOk, 0.2f));
    }
}

engine::Routine Repertir::RotateOk(engine::Quat startPos, engine::Quat endPos, float time) {
    if (!ok) co_return;  // no trigger in this scene: nothing to set back
    float t = 0;
    // Progress per second: 0.2 s gives 5, so t goes from 0 to 1 in that time.
    const float rate = 1 / time;
    // Testing after the step means the final rotation at t = 1 is applied before the loop ends.
    do {
        t = engine::stepT(t, engine().deltaTime(), rate);
        ok->transform().setRotation(engine::nlerp(startPos, endPos, t));
        co_await engine::nextFrame();
    } while (t < 1);
}

}  // namespace quindrel
