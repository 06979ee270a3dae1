/*
 * Enables or disables a group of buttons together. With `shownWith` set, that object's own active
 * flag decides; otherwise the stored integer decides at start and later calls alternate.
 */
#include "controls/customisation/button_interactable.hpp"

#include "engine/storage/settings.hpp"

namespace quindrel {

void ButtonInteractable::setAll(bool on) {
    for (const auto& b : buttons)
        if (b) b->setInteractable(on);
}

void ButtonInteractable::onStart() {
    if (shownWith) {
        followShown();
    } else if (engine().service<engine::Settings>().getInt(imepuske) == PrefsBroj) {
        setAll(true);
        bool_ = false;
    } else {
        // The buttons keep the state they came with; the first switch enables them.
        bool_ = true;
    }
}

void ButtonInteractable::followShown() {
    setAll(shownWith->activeSelf());
    bool_ = !shownWith->activeSelf();
}

void ButtonInteractable::SetButtonsInteractable() {
    if (shownWith) {
        followShown();
        return;
    }
    setAll(bool_);
    bool_ = !bool_;
}

}  // namespace quindrel
