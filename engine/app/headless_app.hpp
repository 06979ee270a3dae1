// The app services of a run with no device: everything asked of them is recorded, nothing opened.
#pragma once

#include "engine/app/android_bridge.hpp"
#include "engine/app/application.hpp"
#include "engine/app/recording_bridge.hpp"
#include "engine/app/screen.hpp"
#include "engine/app/screen_capture.hpp"

namespace engine {

/// Installs Screen, Application (links kept by a RecordingUrlOpener), ScreenCapture (a flat frame
/// of the screen's size) and, as the AndroidBridge, a RecordingBridge.
void installHeadlessApp(Engine& engine, ApplicationSettings settings, ScreenSettings screen = {});

/// The installed AndroidBridge when it is a RecordingBridge (to fill its table), else nullptr.
RecordingBridge* recordingBridge(Engine& engine);

}  // namespace engine
