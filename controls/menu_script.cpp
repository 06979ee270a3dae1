/*
 * Toggles a menu by playing its open or close animation, setting flags shared through Prebacaj's
 * statics, and hiding the tagged objects meanwhile. onStart must come first, as it fetches the
 * animation and the camera.
 */
#include "controls/menu_script.hpp"

#include "engine/effects/camera_blur.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

void MenuScript::onStart() {
    mainCamera = engine::mainCamera(engine());
    anim = gameObject().getComponent<engine::Animation>();
    // Gathered once, so the toggle works on this list alone.
    gms = engine().findAllWithTag("ToOff");
}

void MenuScript::ShowHideMenu() {
    if (!isOn) {
        isOn = true;
        Prebacaj::isOptions = true;
        Prebacaj::menuOpen = true;
        anim->play("menu open");
        for (const auto& g : gms)
            if (g) g->setActive(false);  // an object destroyed since is skipped
    } else {
        isOn = false;
        anim->play("menu close");
        // Closing activates each listed object, even one that was inactive before the menu opened.
        for (const auto& g : gms)
            if (g) g->setActive(true);
        Prebacaj::menuOpen = false;
        Prebacaj::isOptions = false;
    }
}

void MenuScript::BlurOn() {
    mainCamera->gameObject().getComponent<engine::CameraBlur>()->setEnabled(true);
}

void MenuScript::BlurOff() {
    mainCamera->gameObject().getComponent<engine::CameraBlur>()->setEnabled(false);
}

}  // namespace quindrel
