/*
 * Enables the group at start when the stored integer matches, and otherwise leaves the buttons as
 * they are; bool_ carries the direction of the next switch.
 */
#include "controls/customisation/button_interactable.hpp"

#include "engine/storage/settings.hpp"

namespace quindrel {

void ButtonInteractable::setAll(bool on) {
    for (const auto& b : buttons)
        if (b) b->setInteractable(on);
}

void ButtonInteractable::onStart() {
    if (engine().service<engine::Settings>().getInt(imepuske) == PrefsBroj) {
        setAll(true);
        bool_ = false;
    } else {
        bool_ = true;
    }
}

void ButtonInteractable::SetButtonsInteractable() {
    setAll(bool_);
    bool_ = !bool_;
}

}  // namespace quindrel
