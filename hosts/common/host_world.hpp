// What every host does to the engine the same way: the first scene, the trace, the headless
// services, the input scripts' reach into the facilities, watched objects.
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "hosts/common/input_script.hpp"

namespace host {

/// Asks for the first scene: a build index ("1") or a scene file. Throws std::invalid_argument
/// when the index is not in the build list.
void requestScene(engine::Engine& engine, const std::string& scene);

/// Sends the trace to `where`: "-" for standard output, a file name (opened into `file`), or
/// nowhere when empty. False when the file cannot be written.
bool openTrace(engine::Engine& engine, const std::string& where, std::ofstream& file);

/// Installs the headless services: the settings store in `settingsFile` (empty: the user's data
/// folder) and the recording application, screen, capture and bridge. A host replaces those it
/// has for real afterwards.
void installServices(engine::Engine& engine, const std::string& settingsFile, bool onDevice);
/// Taps, clicks and control changes of input scripts, through the engine's facilities.
ScriptWorld scriptWorld();
/// Where a player touches `object` on the screen (pixels, origin bottom left): a UI control's
/// centre, or its collider's centre through the camera that shows it (the last drawn, so the
/// topmost, whose view holds that point). Empty when it can be touched nowhere.
std::optional<engine::Vec2> screenPointOf(engine::Engine& engine, engine::GameObject& object);
/// Writes a `watch` trace line for each path (position, rotation, Euler angles, camera size).
void traceWatched(engine::Engine& engine, const std::vector<std::string>& paths);
bool quitRequested(engine::Engine& engine);
/// Closes what must be closed cleanly (the settings store).
void shutdown(engine::Engine& engine);

}  // namespace host
