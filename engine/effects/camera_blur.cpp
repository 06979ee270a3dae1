/*
 * Brings the blur settings into range when they are read, leaving the fields as set, and warns on
 * waking if no Camera is present.
 */
#include "engine/effects/camera_blur.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"

namespace engine {

CameraBlur::Settings CameraBlur::settings() const {
    // std::clamp would let a NaN through, so a size that is not finite becomes 0.
    float size = std::isfinite(blurSize) ? std::clamp(blurSize, 0.0f, 10.0f) : 0.0f;
    return {std::clamp(iterations, 1, 4), size, std::clamp(downsample, 0, 2)};
}

void CameraBlur::onWake() {
    if (!gameObject().getComponent<Camera>())
        engine().log(describe() + " has no Camera on its object: it will blur nothing",
                     LogLevel::Warning);
}

}  // namespace engine
