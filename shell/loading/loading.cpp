/*
 * Scales the turn by the frame time: a frame of 0.02 seconds turns 2 degrees.
 */
#include "shell/loading/loading.hpp"

namespace quindrel {

void Loading::onTick() {
    const float degrees = 100.0f * static_cast<float>(engine().deltaTime());
    gameObject().transform().rotate(engine::Vec3(0, 0, -degrees), engine::Space::World);
}

}  // namespace quindrel
