/*
 * Makes the camera zoom's public settings and its two zoom operations known to the engine registry
 * by name.
 */
#include "weapons/zoom/register_zoom.hpp"

#include "weapons/zoom/camera_in.hpp"

namespace quindrel {

void registerZoom(engine::Registry& r) {
    // The names are plain strings, so renaming a member does not change them.
    r.add<CameraIn>()
        .field("zoomedSize", &CameraIn::zoomedSize)
        .field("duration", &CameraIn::duration)
        .field("endPos", &CameraIn::endPos)
        .field("landscapeEndPos", &CameraIn::landscapeEndPos)
        .field("landscapeHides", &CameraIn::landscapeHides)
        .op("mZoom", &CameraIn::mZoom)
        .op("zoom", &CameraIn::zoom);
}

}  // namespace quindrel
