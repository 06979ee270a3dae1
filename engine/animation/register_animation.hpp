// Registers the animation player and the animator with their scene fields and operations.
#pragma once

#include "engine/scene/registry.hpp"

namespace engine {

/// "Animation": clips, clip, playAutomatically; Play (string), Stop.
/// "Animator": controller; Play (string), SetTrigger (string).
void registerAnimation(Registry& registry);

}  // namespace engine
