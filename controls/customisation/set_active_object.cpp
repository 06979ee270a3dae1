#include "controls/customisation/set_active_object.hpp"

#include "engine/storage/settings.hpp"

namespace quindrel {

void SetActiveObject::set(std::size_t index, bool on) {
    if (index < GmTarget.size() && GmTarget[index]) GmTarget[index]->setActive(on);
}

void SetActiveObject::onWake() {
    switch (engine().service<engine::Settings>().getInt(ImeObjekta)) {
        case 1:
            set(0, true), set(1, false), set(2, false);
            break;
        case 2:
            set(0, false), set(1, true), set(2, false);
            break;
        case 3:
            set(0, false), set(1, false), set(2, true);
            break;
        case 11:
            set(4, true);
            break;
        case 77:
            set(0, false);
            break;
        case 112:
            set(4, false);
            break;
        case 357:
            set(0, true);
            break;
        default:
            break;
    }
}

void SetActiveObject::SaveGM(int broj) {
    engine().service<engine::Settings>().setInt(ImeObjekta, broj);
}

void SetActiveObject::OnOff(engine::GameObject& gm) {
    // The switch follows what the player sees, so the first press after a load turns a shown
    // object off, whatever a fresh flag would say.
    isOn = gm.activeSelf();
    isOn = !isOn;
    gm.setActive(isOn);
    engine().service<engine::Settings>().setInt(ImeObjekta, isOn ? 1 : 2);
}

}  // namespace quindrel
