// Registers the gun scenes' control wiring and options menu.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerControls(engine::Registry& registry);

}  // namespace quindrel
