// Registers every component type a scene file may name: the engine's and the game's.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerAll(engine::Registry& registry);

}  // namespace quindrel
