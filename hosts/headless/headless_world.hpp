// The headless host's platform: its services and what input scripts need of the facilities.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "hosts/headless/input_script.hpp"

namespace headless {

struct HeadlessOptions {
    std::string settingsFile;  // empty: the user's data folder
    bool onDevice = false;
};

/// Installs the headless services: settings store, audio, screen, application, capture, bridge.
void installServices(engine::Engine& engine, const HeadlessOptions& options);
/// Taps, clicks and control changes of input scripts, through the engine's facilities.
ScriptWorld scriptWorld();
/// Writes a `watch` trace line for each path (position, rotation, Euler angles, camera size).
void traceWatched(engine::Engine& engine, const std::vector<std::string>& paths);
bool quitRequested(engine::Engine& engine);
/// Closes what must be closed cleanly (the settings store).
void shutdown(engine::Engine& engine);

}  // namespace headless
