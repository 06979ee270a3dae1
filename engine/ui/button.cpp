/*
 * Runs the click handlers, unless interactableNow() refuses the click.
 */
#include "engine/ui/button.hpp"

namespace engine {

void Button::click() {
    if (!interactableNow()) return;
    onClick_.invoke(*this);
}

}  // namespace engine
