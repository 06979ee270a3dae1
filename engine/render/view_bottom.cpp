/*
 * Raises an object to the main camera's lower edge plus an offset, measured each time from its
 * remembered starting height, so it sinks back when the edge does.
 */
#include "engine/render/view_bottom.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"

namespace engine {

void ViewBottom::onAdvance(double) {
    Transform& t = gameObject().transform();
    const Vec3 at = t.position();
    if (!placed_) {
        placed_ = true;
        home_ = at.y;
    }
    const Camera* camera = findMainCamera(engine());
    if (!camera || !camera->orthographic) return;
    const float edge = camera->gameObject().transform().position().y + camera->orthographicBox().z +
                       (std::isfinite(offset) ? offset : 0.0f);
    // Home -5 with edge -3 gives -3; with edge -8, -5 again.
    const float y = std::isfinite(edge) ? std::max(home_, edge) : home_;
    if (at.y != y) t.setPosition({at.x, y, at.z});
}

}  // namespace engine
