// Registers the particle emitter and the camera blur with their scene-file fields.
#pragma once

#include "engine/scene/registry.hpp"

namespace engine {

/// "ParticleEmitter" (operations Play, Stop, Clear) and "CameraBlur".
void registerEffects(Registry& registry);

}  // namespace engine
