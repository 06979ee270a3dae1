// Registers the app shell's components.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerShell(engine::Registry& registry);

}  // namespace quindrel
