// Registers the grenade launcher.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerLauncher(engine::Registry& registry);

}  // namespace quindrel
