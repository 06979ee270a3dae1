// Registers the platform bridges: ad bookkeeping, the Android plugin's calls, screenshot sharing.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerPlatform(engine::Registry& registry);

}  // namespace quindrel
