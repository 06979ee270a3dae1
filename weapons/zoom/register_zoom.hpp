// Registers the camera zoom.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerZoom(engine::Registry& registry);

}  // namespace quindrel
