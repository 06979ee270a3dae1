/*
 * Switches a light on each new touch of its own object, unless the revolver's input block is on;
 * UkljuciSvetlo itself does not ask for the block.
 */
#include "weapons/gadgets/lights_on_off.hpp"

#include "engine/render/touch_hit.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

void lightsOnOff::onStart() {
    // Replaces the value loaded from the scene, so the first switch turns the light on.
    isOn = false;
}

void lightsOnOff::onTick() {
    engine::Engine& e = engine();
    for (const engine::Touch& touch : e.input().touches())
        if (touch.phase == engine::TouchPhase::Began && !Prebacaj::isOptions &&
            engine::touchedObject(e, *engine::mainCamera(e), touch) == &gameObject())
            UkljuciSvetlo();
}

void lightsOnOff::UkljuciSvetlo() {
    // What the scene left unset is skipped: the light still switches.
    isOn = !isOn;
    if (button) button->setActive(isOn != inverseButton);
    if (LightSlika) LightSlika->setActive(isOn);
    if (sound) sound->play();
}

}  // namespace quindrel
