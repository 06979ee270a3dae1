// Registers the two-barrel gun.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerTwoBarrel(engine::Registry& registry);

}  // namespace quindrel
