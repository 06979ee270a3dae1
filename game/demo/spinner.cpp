/*
 * Rotates by speed times frame time and logs full turns, counting both directions alike.
 */
#include "game/demo/spinner.hpp"

#include <cmath>

namespace quindrel {

void Spinner::onTick() {
    float step = degreesPerSecond * static_cast<float>(engine().deltaTime());
    gameObject().transform().rotate({0, 0, step}, engine::Space::Self);
    turned_ += std::abs(step);
    // A step of 800 degrees from zero counts two turns and keeps 80.
    while (turned_ >= 360) {
        turned_ -= 360;
        ++turns;
        engine().log("turn " + std::to_string(turns));
    }
}

}  // namespace quindrel
