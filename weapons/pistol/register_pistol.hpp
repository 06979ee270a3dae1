// Registers the self-loading pistol's slide.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerPistol(engine::Registry& registry);

}  // namespace quindrel
