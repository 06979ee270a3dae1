#include "weapons/pump/pump_gun.hpp"

#include <algorithm>

#include "engine/animation/animation.hpp"
#include "engine/core/interpolation.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/touch_hit.hpp"

namespace quindrel {

using engine::Routine;

void PumpGun::onStart() {
    Prebacaj::onStart();
    tube = tubeCapacity();
    live = Count > 0;
    spent = false;
    isPumping = false;
    if (pump) pumpRest = pump->transform().localPosition();
    if (!pump || !looseShell)
        engine().log("PumpGun on '" + gameObject().path() +
                         "': the scene gives it no pump or no loose shell",
                     engine::LogLevel::Warning);
}

void PumpGun::onTick() {
    Prebacaj::onTick();
    if (isOptions) return;
    engine::Engine& e = engine();
    auto camera = engine::mainCamera(e);
    if (!camera) return;
    for (const engine::Touch& touch : e.input().touches()) {
        if (touch.phase != engine::TouchPhase::Began) continue;
        engine::GameObject* hit = engine::touchedObject(e, *camera, touch);
        if (!hit) continue;
        if (pump && hit == pump.get()) startRoutine(Pump());
        if (looseShell && hit == looseShell.get()) LoadShell();
    }
}

Routine PumpGun::RevolverShoot() {
    // The action is open while the pump runs: the trigger does nothing then.
    const double now = engine().time();
    if (isOptions || isPumping || disableReload) co_return;
    if (now - lastShot <= delayedTimeMain * sliderValue() * 0.5f) co_return;
    lastShot = now;
    PlayAnimationFire();
}

void PumpGun::PlayAnimationFire() {
    if (!live) {
        hammerAttackSound->play();  // nothing chambered, or only the hull of the last shot
        return;
    }
    playShot(ImePuske + " fire");
    live = false;
    spent = true;
    if (ammo) return;
    countt = std::max(countt - 1, 0);
    showCount();
    showShells();
}

Routine PumpGun::Pump() {
    if (isPumping || isOptions || !pump) co_return;
    isPumping = true;
    if (pumpBackSound) pumpBackSound->playOneShot();
    co_await startRoutine(stroke(pumpRest - engine::Vec3(pumpTravel, 0, 0)));
    // The extractor throws out what the chamber holds: the hull of a shot or a live shell.
    if (spent || live) {
        if (hulls) hulls->play();
        if (live && !ammo) countt = std::max(countt - 1, 0);
        spent = live = false;
    }
    if (pumpForwardSound) pumpForwardSound->playOneShot();
    co_await startRoutine(stroke(pumpRest));
    if (tube > 0) {
        live = true;
        if (!ammo) tube -= 1;
    }
    showCount();
    showShells();
    isPumping = false;
}

Routine PumpGun::stroke(engine::Vec3 to) {
    if (!pump) co_return;  // a pump taken away mid-stroke ends the stroke, not the cycle
    co_await startRoutine(engine::moveLocalPosition(*pump, pump->transform().localPosition(), to,
                                                    strokeTime * sliderValue()));
}

void PumpGun::LoadShell() {
    const double now = engine().time();
    if (tube >= tubeCapacity() || now < shellReadyAt) return;
    tube += 1;
    countt += 1;
    // The next shell is in hand once this one has gone in.
    shellReadyAt = now + loadInterval * 0.75 * sliderValue();
    if (shellInSound) shellInSound->playOneShot();
    if (looseShell)
        if (auto clip = looseShell->getComponent<engine::Animation>()) clip->play();
    text->setColor(engine::Color::white());
    if (reloadCue) reloadCue->setActive(false);
    showCount();
    showShells();
}

void PumpGun::EjectBarrell() {
    // Mid-stroke the tube has not given up its shell yet: the reload waits to see whether it has
    // room.
    if (disableReload || (!isPumping && tube >= tubeCapacity())) return;
    disableReload = true;
    isOptions = true;
    startRoutine(loadAll());
}

Routine PumpGun::loadAll() {
    // A pump under way finishes first: the shells go in with the action closed.
    while (isPumping) co_await engine::nextFrame();
    while (tube < tubeCapacity()) {
        shellReadyAt = 0;
        LoadShell();
        co_await engine::waitSeconds(loadInterval * sliderValue());
    }
    disableReload = false;
    isOptions = blockAfterMovement();
}

void PumpGun::showShells() {
    for (int i = 0; i < Count; ++i) showBullet(static_cast<std::size_t>(i), i < countt);
}

}  // namespace quindrel
