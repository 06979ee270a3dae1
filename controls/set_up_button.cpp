/*
 * Wires a gun scene's controls when the component starts: it first looks up the controls and their
 * targets, then adds handlers that pass clicks and changes on to the revolver, the camera zoom,
 * the menu or its own Exit(). The look-ups come first because each handler captures a copy of a
 * handle that must already be filled. A revolver or zoom that is not found gets no handlers.
 */
#include "controls/set_up_button.hpp"

#include "controls/menu_script.hpp"
#include "engine/render/camera.hpp"
#include "weapons/revolver/prebacaj.hpp"
#include "weapons/zoom/camera_in.hpp"

namespace quindrel {

void SetUpButton::onStart() {
    engine::Engine& e = engine();
    auto at = [&](const char* path) { return e.find(path); };
    // The paths from here to buttonZoom are used without a test, so the scene must have an object
    // at each of them.
    menuScript = at("Canvas/menu")->getComponent<MenuScript>();
    bBack = at("Canvas/back")->getComponent<engine::Button>();
    bOptions = at("Canvas/options")->getComponent<engine::Button>();
    buttonAmmo = at("Canvas/menu/Unlimited")->getComponent<engine::Toggle>();
    buttonSlowMotion = at("Canvas/menu/slider")->getComponent<engine::Slider>();
    buttonSmokeEffect = at("Canvas/menu/Smoke")->getComponent<engine::Toggle>();
    buttonVibration = at("Canvas/menu/Vibration")->getComponent<engine::Toggle>();
    buttonShake = at("Canvas/menu/Shake")->getComponent<engine::Toggle>();
    buttonScreenRotation = at("Canvas/menu/Screen Rotation")->getComponent<engine::Toggle>();
    buttonFire = at("Canvas/status/fire button")->getComponent<engine::Button>();
    buttonReload = at("Canvas/status/reload button")->getComponent<engine::Button>();
    buttonZoom = at("Canvas/status/zoom back/zoom")->getComponent<engine::Button>();
    // Both targets are optional: without an object tagged "ok", or without a main camera, the
    // handle stays empty and the controls that need it get no handler below.
    if (auto trigger = e.findWithTag("ok")) prebacaj = trigger->getComponent<Prebacaj>();
    if (auto camera = engine::mainCamera(e))
        cameraZoom = camera->gameObject().getComponent<CameraIn>();

    // Handlers hold handles, not pointers: a target destroyed later leaves a handler that throws
    // MissingReference into the engine's log instead of touching freed memory.
    if (auto p = prebacaj) buttonFire->onClick().addListener([p] { p->FireClick(); });
    if (auto z = cameraZoom) buttonZoom->onClick().addListener([z] { z->mZoom(); });
    if (auto p = prebacaj) {
        // The new value is not passed on, as the setters on the revolver take no argument.
        buttonAmmo->onValueChanged().addListener([p](bool) { p->SetOptionAmmo(); });
        buttonSlowMotion->onValueChanged().addListener([p](float) { p->SetTime(); });
        buttonSmokeEffect->onValueChanged().addListener([p](bool) { p->SetOptionSmoke(); });
        buttonVibration->onValueChanged().addListener([p](bool) { p->SetOptionVibrate(); });
        buttonShake->onValueChanged().addListener([p](bool) { p->SetOptionShake(); });
        buttonScreenRotation->onValueChanged().addListener(
            [p](bool) { p->setScreenOrientation(); });
    }
    if (auto m = menuScript) bOptions->onClick().addListener([m] { m->ShowHideMenu(); });
    if (auto p = prebacaj) buttonReload->onClick().addListener([p] { p->EjectBarrell(); });
    engine::Ref<SetUpButton> self = refAs(this);
    bBack->onClick().addListener([self] { self->Exit(); });
}

void SetUpButton::Exit() {
    engine().loadScene(0);
}

}  // namespace quindrel
