// Registers scene loading: StartScene, StartSceneCS, LoadingScreen, Loading, exit, exitDialog.
#pragma once

#include "engine/scene/registry.hpp"

namespace quindrel {

void registerLoading(engine::Registry& registry);

}  // namespace quindrel
