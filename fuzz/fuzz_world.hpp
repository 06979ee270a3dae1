// What the fuzz targets share: the repository root, a game-ready engine and a scratch folder.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"

namespace fuzz {

/// The repository root the targets were built from (scene templates and assets are read there).
const std::string& root();

/// A folder of this process's own under the temporary folder, created on first use.
const std::filesystem::path& scratch();

/// Readies `engine` as the game's hosts do, with a settings store in memory and the app's data
/// folder in scratch(): the build list, every component type, the scene loader.
void prepare(engine::Engine& engine);

/// Runs `frames` frames of 1/60 s.
void run(engine::Engine& engine, int frames);

}  // namespace fuzz
