// What every touch handler asks: which object's collider a touch lands on, seen through a camera.
#pragma once

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"

namespace engine {

/// How far a touch's ray reaches, in world units.
constexpr float kTouchRayLength = 1000;

/// The object whose collider the ray through `camera` at the touch's position hits first
/// (within kTouchRayLength), or nullptr.
GameObject* touchedObject(Engine& engine, const Camera& camera, const Touch& touch);

}  // namespace engine
