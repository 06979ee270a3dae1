// Registers the rate reminder (morerate) and the first-run time stamp (MainActivity).
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerRate(engine::Registry& registry);

}  // namespace quindrel
