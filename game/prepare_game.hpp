// Makes an engine ready to run the game: its build list, every component type a scene may name
// (the engine's and the game's) and the scene loader with the game's template folder.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace quindrel {

/// Reads the build list under `root` (game/scenes/build.json), hands it to the engine, registers
/// every component type and installs the scene loader. Returns the build list. Throws
/// std::runtime_error naming the build list when it cannot be read.
std::vector<engine::SceneInfo> prepareGame(engine::Engine& engine, const std::string& root);

}  // namespace quindrel
