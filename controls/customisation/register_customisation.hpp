// Registers the persisted customisation's components.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerCustomisation(engine::Registry& registry);

}  // namespace quindrel
