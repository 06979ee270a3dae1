// Registers the revolver components: controller, trigger, hammer, reload helpers, shell sounds.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerRevolver(engine::Registry& registry);

}  // namespace quindrel
