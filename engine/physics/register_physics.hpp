// Registers the collider types with their scene-file fields.
#pragma once

#include "engine/scene/registry.hpp"

namespace engine {

/// "BoxCollider" (center, size), "SphereCollider" (center, radius) and "CapsuleCollider"
/// (center, radius, height, direction 0/1/2).
void registerPhysics(Registry& registry);

}  // namespace engine
