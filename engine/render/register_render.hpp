// Registers the camera and display types with their scene-file fields.
#pragma once

#include "engine/scene/registry.hpp"

namespace engine {

/// "Camera", "SpriteRenderer", "MeshDisplay", "RoomLight" and "Light".
void registerRender(Registry& registry);

}  // namespace engine
