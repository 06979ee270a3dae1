/*
 * On a tick with the back key down, closes the options menu if it is open, otherwise clicks the
 * button.
 */
#include "controls/back_key_click.hpp"

namespace quindrel {

void BackKeyClick::onStart() {
    if (!button) button = gameObject().getComponent<engine::Button>();
}

void BackKeyClick::onTick() {
    if (!engine().input().backKeyDown()) return;
    if (menu && menu->open())
        menu->ShowHideMenu();
    else if (button)
        button->click();
}

}  // namespace quindrel
