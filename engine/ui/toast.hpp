// A short message over the scene for a couple of seconds, on a canvas above every other.
#pragma once

#include <string>

#include "engine/core/engine.hpp"

namespace engine {

/// Shows `text` near the bottom of the screen for `seconds`, above every canvas and without taking
/// touches; a new toast replaces one still showing. The toast's object survives scene loads until
/// it goes.
void showToast(Engine& engine, std::string text, double seconds = 2.0);

}  // namespace engine
