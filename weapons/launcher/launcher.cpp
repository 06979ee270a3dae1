#include "weapons/launcher/launcher.hpp"

#include "engine/animation/animation.hpp"
#include "engine/core/interpolation.hpp"
#include "engine/render/touch_hit.hpp"
#include "engine/scene/scene_loader.hpp"

namespace quindrel {

using engine::GameObject;
using engine::Ref;
using engine::Routine;

namespace {

Routine nothing() {
    co_return;
}

engine::Animation& animationOf(const GameObject& object) {
    return *object.getComponent<engine::Animation>();
}

}  // namespace

void Launcher::onStart() {
    engine::Engine& e = engine();
    launcher_ammo = e.findWithTag("launcher ammo");
    if (launcher_ammo) StartPos = launcher_ammo->transform().localPosition();
    EndPos = {StartPos.x, StartPos.y + kolikoGore, StartPos.z};
    if (Ref<GameObject> ok = e.findWithTag("ok")) prebacaj = ok->getComponent<Prebacaj>();
    launcher = e.findWithTag("launcher");
    if (Ref<GameObject> label = e.find("Canvas/status/Text"))
        text = label->getComponent<engine::Text>();
    if (Ref<GameObject> options = e.findWithTag("camera options"))
        cameraOptions = options->getComponent<engine::Camera>();
    if (!launcher_ammo || !launcher || !prebacaj || !cameraOptions)
        e.log("Launcher on '" + gameObject().path() +
                  "': the scene lacks an object tagged \"launcher ammo\", \"launcher\", \"ok\" "
                  "(with the "
                  "revolver controller) or \"camera options\" (with a camera)",
              engine::LogLevel::Warning);
}

void Launcher::onTick() {
    engine::Engine& e = engine();
    if (!Prebacaj::isOptions) {
        for (const engine::Touch& touch : e.input().touches()) {
            if (touch.phase != engine::TouchPhase::Began) continue;
            GameObject* seen = engine::touchedObject(e, *engine::mainCamera(e), touch);
            if (seen && (seen == &gameObject() || seen == okidac.get())) startRoutine(Fire());
            // A scene without the options camera or the target cannot load; it still fires.
            if (!cameraOptions || !AmmunitionColider) continue;
            if (engine::touchedObject(e, *cameraOptions, touch) == AmmunitionColider.get())
                TestAnimClone();
        }
    }
    // Without the body or the ammunition there is nothing to follow: the placement stops here
    // rather than failing every frame.
    if (!launcher || !launcher_ammo) return;
    const float x = launcher->transform().localPosition().x;
    if (x != LauncherStartPosX && !isInView && !hide_once) {
        startRoutine(MoveObject(launcher_ammo, StartPos, EndPos, 0.3f));
        show_once = false;
        hide_once = true;
    } else if (x == LauncherStartPosX && !show_once) {
        show_once = true;
        hide_once = false;
        startRoutine(MoveObject(launcher_ammo, EndPos, StartPos, 0.3f));
        countGrenades(1);
    }
}

void Launcher::countGrenades(int count) {
    if (Prebacaj::countt == count) return;
    Prebacaj::countt = count;
    if (text) text->setText("x " + std::to_string(count));
}

Routine Launcher::Fire() {
    // One shell, one shot: a second touch while the first shell flies has nothing to fire, and
    // must not restart the clips of a shell that is about to be gone. (The flag is set once the
    // clips play, so that a scene lacking one leaves the launcher as it was.)
    if (!isLoaded || flying) co_return;
    engine::Engine& e = engine();
    // Held by handle: the camera could be gone when the shot's later steps run.
    const Ref<engine::Animation> view =
        engine::mainCamera(e)->gameObject().getComponent<engine::Animation>();
    view->state("LauncherFire").setSpeed(1 / prebacaj->sliderValue());
    view->play("LauncherFire");
    prebacaj->vibrateForShot();
    if (clone) {
        engine::Animation& shell = animationOf(*clone);
        shell.state("ammo fire").setSpeed(1 / prebacaj->sliderValue());
        shell.play("ammo fire");
    }
    flying = true;
    countGrenades(0);
    co_await engine::waitSeconds(0.8 * prebacaj->sliderValue());
    if (clone) e.destroy(*clone);
    clone = {};
    for (const Ref<engine::ParticleEmitter>& emitter : particleSystemExplode) {
        if (!emitter) continue;
        emitter->playbackSpeed = 1 / prebacaj->sliderValue();
        emitter->play();
    }
    isLoaded = false;
    flying = false;
    // An ended clip's time is back at 0, so this waits only when "LauncherFire" is longer than
    // the 0.8 clip seconds gone by: then it waits another 0.8 × s.
    const float t = view->state("LauncherFire").time();
    co_await engine::waitSeconds(t * prebacaj->sliderValue());
    AmmunitionColider->setActive(true);
    startRoutine(MoveObject(launcher_ammo, StartPos, EndPos, 0.3f));
}

void Launcher::TestAnimClone() {
    if (!delay || isLoaded) return;
    engine::Engine& e = engine();
    if (clone) {
        e.destroy(*clone);
        e.log("postoji izbrsan");
    }
    delay = false;
    AmmunitionColider->setActive(false);
    GameObject& copy = engine::instantiate(e, *shellPrefab);
    copy.transform().setPosition(point->transform().position());
    copy.transform().setRotation(point->transform().rotation());
    copy.setActive(true);
    clone = copy.ref();
    animationOf(copy).play("launcherAmmoIn");
    isLoaded = true;
    startRoutine(myWait());
}

Routine Launcher::myWait() {
    co_await engine::waitSeconds(0.3);
    delay = true;
}

void Launcher::ShowHideGrenade(float time) {
    if (isInView)
        startRoutine(MoveObject(launcher_ammo, EndPos, StartPos, time));
    else
        startRoutine(MoveObject(launcher_ammo, StartPos, EndPos, time));
    isInView = !isInView;
}

Routine Launcher::MoveObject(Ref<GameObject> object, engine::Vec3 startPos, engine::Vec3 endPos,
                             float time) {
    if (!object) return nothing();
    return engine::moveLocalPosition(*object, startPos, endPos, time);
}

}  // namespace quindrel
