// Registers the gadgets: the gun light, the single-clip part and the part mover.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerGadgets(engine::Registry& registry);

}  // namespace quindrel
