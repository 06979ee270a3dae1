/*
 * Pulls a trigger back and lets it return, turning it about z or sliding it along x as
 * isRotateType chooses. A touch beginning on the object leads through onTick to pull, and a touch
 * that ends leads to FinishHim; ClickRotate runs both halves on a timer. Slides use the two end
 * points that onStart stores, so it has to run before them. Turns read the present attitude when
 * they start.
 */
#include "weapons/revolver/rotate_ok.hpp"

#include "engine/core/interpolation.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/touch_hit.hpp"
#include "weapons/revolver/gun_attitude.hpp"

namespace quindrel {

using engine::Routine;

bool rotateOk::isOptions = false;

void rotateOk::onStart() {
    isTouching = false;
    EndPos = gameObject().transform().localPosition();
    // animationValue is a distance here but an angle in degrees for turning: with a rest x of 1
    // and a value of 0.25, the pulled x is 0.75.
    startPos = EndPos - engine::Vec3(animationValue, 0, 0);
}

void rotateOk::onTick() {
    if (isOptions) return;
    engine::Engine& e = engine();
    for (const engine::Touch& touch : e.input().touches()) {
        if (touch.phase == engine::TouchPhase::Ended ||
            touch.phase == engine::TouchPhase::Cancelled) {
            // A finger that never began on the trigger can lift too; without this test it would
            // start a return with no pull before it.
            if (isTouching) {
                FinishHim();
                isTouching = false;
            }
        } else if (touch.phase == engine::TouchPhase::Began &&
                   engine::touchedObject(e, *engine::mainCamera(e), touch) == &gameObject()) {
            isTouching = true;
            if (!lockedTouch) pull();
        }
    }
}

void rotateOk::pull() {
    if (isRotateType) {
        rotateTo = engine::eulerToQuat({0, 0, -animationValue});
        // Reading the attitude now lets a pull that interrupts a return start from where the
        // trigger stands.
        rotateFrom = attitudeOnGun(gameObject());
        startRoutine(RotateObject(gameObject(), rotateFrom, rotateTo, 0.07f));
    } else {
        startRoutine(okTranslate(gameObject(), EndPos, startPos, 0.05f));
    }
}

void rotateOk::FinishHim() {
    if (isRotateType) {
        rotateFrom = attitudeOnGun(gameObject());
        rotateTo = engine::identityQuat();
        startRoutine(RotateObject(gameObject(), rotateFrom, rotateTo, 0.1f));
    } else {
        startRoutine(okTranslate(gameObject(), startPos, EndPos, 0.1f));
    }
}

Routine rotateOk::RotateObject(engine::GameObject& object, engine::Quat from, engine::Quat to,
                               float time) {
    co_await startRoutine(turnOnGun(object, from, to, time));
    lockedTouch = false;
}

Routine rotateOk::okTranslate(engine::GameObject& object, engine::Vec3 from, engine::Vec3 to,
                              float time) {
    co_await startRoutine(engine::moveLocalPosition(object, from, to, time));
    lockedTouch = false;
}

// The flag is static, so a call on one trigger holds for every other; ClickRotate does not look at
// it.
void rotateOk::DisableTouch(bool setBool) {
    isOptions = setBool;
}

Routine rotateOk::ClickRotate() {
    // A sliding trigger slides for the fire button as it does under a finger.
    if (!isRotateType) {
        startRoutine(okTranslate(gameObject(), EndPos, startPos, 0.05f));
        // The wait is counted from the start of the 0.05 s slide, so the trigger stays back for
        // about 0.15 s.
        co_await engine::waitSeconds(0.2);
        startRoutine(okTranslate(gameObject(), startPos, EndPos, 0.1f));
        co_return;
    }
    rotateFrom = attitudeOnGun(gameObject());
    rotateTo = engine::eulerToQuat({0, 0, -animationValue});
    startRoutine(RotateObject(gameObject(), rotateFrom, rotateTo, 0.07f));
    co_await engine::waitSeconds(0.2);
    // Read again after the wait, because the attitude taken before the pull is no longer the start
    // of the return.
    rotateFrom = attitudeOnGun(gameObject());
    rotateTo = engine::identityQuat();
    startRoutine(RotateObject(gameObject(), rotateFrom, rotateTo, 0.1f));
}

}  // namespace quindrel
