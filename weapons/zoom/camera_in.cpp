/*
 * Moves the main camera between its starting view and a closer one, changing position and
 * orthographic size together. A touch on this object, tested through the CamButtons camera, or a
 * call to mZoom starts zoom, which flips isZoomed and picks the direction. DisableClick holds off
 * further calls for half a second. The way out reuses the position and hidden state stored on the
 * way in.
 */
#include "weapons/zoom/camera_in.hpp"

#include <cmath>

#include "engine/core/interpolation.hpp"
#include "engine/render/touch_hit.hpp"

namespace quindrel {

using engine::Routine;

void CameraIn::onStart() {
    engine::Engine& e = engine();
    startPos = gameObject().transform().position();
    CamButtons = e.findByName("camera options")->getComponent<engine::Camera>();
    mCamera = engine::mainCamera(e);
    normalSize = mCamera->orthographicSize;
    // The scene must hold this label and the "camera options" object, as both are used as soon as
    // they are found.
    text = e.find("Canvas/status/zoom back/zoom")->getComponent<engine::Text>();
    disableM = false;
}

void CameraIn::onTick() {
    engine::Engine& e = engine();
    for (const engine::Touch& touch : e.input().touches())
        if (touch.phase == engine::TouchPhase::Began && !disableM &&
            engine::touchedObject(e, *CamButtons, touch) == &gameObject())
            startRoutine(zoom());
}

void CameraIn::mZoom() {
    startRoutine(zoom());
}

Routine CameraIn::zoom() {
    // mZoom does not test the lock itself, so the test is repeated here.
    if (disableM) co_return;
    const bool in = !isZoomed;
    isZoomed = in;
    startRoutine(DisableClick());
    const float fromSize = in ? normalSize : zoomedSize;
    const float toSize = in ? zoomedSize : normalSize;
    if (in) {
        const engine::Vec2 screen = engine().screenSize();
        // A landscape position with a coordinate that is not finite counts as not set, and endPos
        // serves instead. A 1920 by 1080 screen can use it; a square one cannot.
        const bool turned = screen.x > screen.y && std::isfinite(landscapeEndPos.x) &&
                            std::isfinite(landscapeEndPos.y) && std::isfinite(landscapeEndPos.z);
        // Stored so that zooming out starts where zooming in ended, even if the screen has been
        // turned since.
        zoomedPos = turned ? landscapeEndPos : endPos;
        hidden = screen.x > screen.y && landscapeHides;
        if (hidden) landscapeHides->setActive(false);
    } else if (hidden && landscapeHides) {
        landscapeHides->setActive(true);
        hidden = false;
    }
    const engine::Vec3 from = in ? startPos : zoomedPos;
    const engine::Vec3 to = in ? zoomedPos : startPos;
    // Each way takes a third of `duration`. (Started apart from the co_await: GCC 12 destroys
    // the temporaries of a co_await's full expression twice.)
    engine::RoutineRef moving = startRoutine(engine::interpolate(
        engine(), duration / 3, [camera = mCamera, fromSize, toSize, from, to](float t) {
            camera->orthographicSize = engine::lerp(fromSize, toSize, t);
            camera->gameObject().transform().setPosition(engine::lerp(from, to, t));
        }));
    co_await moving;
    // The label names what the next touch will do, and changes only once the move has ended.
    text->setText(in ? "Zoom Out" : "Zoom In");
}

Routine CameraIn::DisableClick() {
    disableM = true;
    co_await engine::waitSeconds(0.5);
    disableM = false;
}

}  // namespace quindrel
