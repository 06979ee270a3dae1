// Registers the pump-action shotgun.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerPump(engine::Registry& registry);

}  // namespace quindrel
