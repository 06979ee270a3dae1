/*
 * Moves the main camera between its resting view and a closer one, changing size and position
 * together. Touches and mZoom both start the zoom routine, which refuses to run while disableM is
 * set. The routine flips isZoomed, starts the timed lock, steps the camera frame by frame and
 * finally sets the label to the opposite action.
 */
#include "weapons/camera_in.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/interpolation.hpp"
#include "engine/physics/physics_world.hpp"

namespace quindrel {

using engine::Routine;

void CameraIn::onStart() {
    engine::Engine& e = engine();
    startPos = gameObject().transform().position();
    CamButtons = e.findByName("camera options")->getComponent<engine::Camera>();
    mCamera = engine::mainCamera(e);
    normalSize = mCamera->orthographicSize;
    text = e.find("Canvas/status/zoom back/zoom")->getComponent<engine::Text>();
    disableM = false;
}

void CameraIn::onTick() {
    engine::Engine& e = engine();
    for (const engine::Touch& touch : e.input().touches()) {
        auto hit = engine::raycast(e, CamButtons->screenPointToRay(touch.position), 1000);
        if (hit && hit->object == &gameObject() && touch.phase == engine::TouchPhase::Began && !disableM)
            startRoutine(zoom());
    }
}

void CameraIn::mZoom() { startRoutine(zoom()); }

// The factor 3 makes a transition last a third of duration: 1.2 gives a rate of 2.5 per second, so
// 0.4 s. Zero or less avoids the division and gives an infinite rate.
float CameraIn::rateOf() const {
    return duration > 0 ? 3 / duration : std::numeric_limits<float>::infinity();
}

Routine CameraIn::zoom() {
    if (disableM) co_return;
    const bool in = !isZoomed;
    isZoomed = in;
    float t = 0;
    const float rate = rateOf();
    // The lock runs beside the movement on its own clock: a 0.4 s transition ends inside its 0.5
    // s.
    startRoutine(DisableClick());
    const float fromSize = in ? normalSize : zoomedSize;
    const float toSize = in ? zoomedSize : normalSize;
    const engine::Vec3 from = in ? startPos : endPos;
    const engine::Vec3 to = in ? endPos : startPos;
    while (t < 1) {
        t = engine::stepT(t, engine().deltaTime(), rate);
        mCamera->orthographicSize = engine::lerp(fromSize, toSize, t);
        mCamera->gameObject().transform().setPosition(engine::lerp(from, to, t));
        co_await engine::nextFrame();
    }
    text->setText(in ? "Zoom Out" : "Zoom In");
}

Routine CameraIn::DisableClick() {
    disableM = true;
    co_await engine::waitSeconds(0.5);
    disableM = false;
}

}  // namespace quindrel
