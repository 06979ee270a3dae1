// The desktop host's command line: the scene, the window, and scripted runs with screenshots.
#pragma once

#include <string>
#include <vector>

#include "hosts/common/host_options.hpp"

namespace desktop {

extern const char* const kUsage;

struct Screenshot {
    long long frame = 0;  ///< written after this frame is drawn (the first frame is 1)
    std::string file;     ///< a PNG file
};

/// The shared flags and the window's own.
struct DesktopOptions : host::HostOptions {
    int width = 0;  ///< window size in pixels; 0: fit the display
    int height = 0;
    std::vector<Screenshot> screenshots;
    bool timing = false;
    bool vsync = true;
    bool wholeFrames = false;  ///< every frame drawn and shown whole, never only what changed

    /// Fixed frame time and an end: an input script or a frame count was given.
    bool scripted() const { return !input.empty() || frames >= 0; }
};

/// Reads the arguments (without the program name). Throws std::invalid_argument with a message
/// for the user on a bad flag or value (host::UsageError for an unknown flag or a missing value).
DesktopOptions parseOptions(const std::vector<std::string>& args);

/// How many frames a scripted run steps: --frames when given, else one past the later of the
/// script's last command and the last screenshot. Throws std::invalid_argument when a screenshot
/// asks for a frame the run never draws.
long long scriptedFrames(const DesktopOptions& options, long long lastScriptFrame);

}  // namespace desktop
