/*
 * Settles on a button once at start, then polls the back key every tick.
 */
#include "controls/back_key_click.hpp"

namespace quindrel {

void BackKeyClick::onStart() {
    if (!button) button = gameObject().getComponent<engine::Button>();
}

void BackKeyClick::onTick() {
    if (engine().input().backKeyDown() && button) button->click();
}

}  // namespace quindrel
