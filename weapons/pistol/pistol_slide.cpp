#include "weapons/pistol/pistol_slide.hpp"

#include "engine/core/interpolation.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/touch_hit.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

using engine::Routine;

void PistolSlide::onStart() {
    if (slide) restPos = slide->transform().localPosition();
    if (auto trigger = engine().findWithTag("ok")) controller = trigger->getComponent<Prebacaj>();
    shotsSeen = controller ? controller->shots() : 0;
    if (!slide)
        engine().log("PistolSlide on '" + gameObject().path() + "': the scene gives it no slide",
                     engine::LogLevel::Warning);
}

void PistolSlide::onTick() {
    // Each shot runs the slide, also one whose fire clip a reload cut short at once.
    if (controller && controller->shots() != shotsSeen) {
        shotsSeen = controller->shots();
        startRoutine(CycleSlide());
    }
    // The slide is not touched through the options menu, nor before a full magazine is in.
    if (!isLocked || !slide || Prebacaj::menuOpen || Prebacaj::countt <= 0) return;
    engine::Engine& e = engine();
    auto camera = engine::mainCamera(e);
    if (!camera) return;
    for (const engine::Touch& touch : e.input().touches()) {
        if (touch.phase != engine::TouchPhase::Began) continue;
        if (engine::touchedObject(e, *camera, touch) == slide.get()) SlideRelease();
    }
}

float PistolSlide::slowMotion() const {
    return controller ? controller->sliderValue() : 1.0f;
}

engine::RoutineRef PistolSlide::moveSlide(engine::Vec3 to, float time) {
    // One movement at a time: stopping the one under way also ends the cycle waiting for it.
    stopRoutine(moving);
    if (!slide) return {};
    moving = startRoutine(
        engine::moveLocalPosition(*slide, slide->transform().localPosition(), to, time));
    return moving;
}

Routine PistolSlide::CycleSlide() {
    // A new shot takes over a slide still on its way: it runs back from where it is.
    const engine::Vec3 back = restPos - engine::Vec3(travel, 0, 0);
    co_await moveSlide(back, backTime * slowMotion());
    if (cases) cases->play();
    // The magazine's follower holds the slide open once the last round has gone.
    if (Prebacaj::countt <= 0) {
        isLocked = true;
        co_return;
    }
    co_await moveSlide(restPos, forwardTime * slowMotion());
}

void PistolSlide::SlideRelease() {
    if (!isLocked) return;
    isLocked = false;
    if (releaseSound) releaseSound->playOneShot();
    moveSlide(restPos, forwardTime * slowMotion());
}

}  // namespace quindrel
