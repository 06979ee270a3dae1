// What the hosts that draw and sound share (the desktop window, the web page): the renderer and
// the screen capture that reads its frames, the sound device, the real frame time, following an
// orientation the game fixes, and how soon a touch's sound is queued.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/app/application.hpp"
#include "engine/app/screen.hpp"
#include "engine/app/url_opener.hpp"
#ifdef __EMSCRIPTEN__
#include "engine/audio/web_audio_backend.hpp"
#else
#include "engine/audio/openal_backend.hpp"
#endif
#include "engine/core/engine.hpp"
#include "engine/render_gl/gl_renderer.hpp"

namespace host {

// The sound device of the host that draws: the page's Web Audio, or OpenAL on the desktop.
#ifdef __EMSCRIPTEN__
using SoundDevice = engine::WebAudioBackend;
using SoundSettings = engine::WebAudioSettings;
#else
using SoundDevice = engine::OpenAlBackend;
using SoundSettings = engine::OpenAlSettings;
#endif

/// What a drawing host adds to the engine. The renderer draws at frame step 9 at the size
/// `drawSize` gives; captures read the frame it drew last (at the end of the frame, before it is
/// shown). A host whose GL context is lost resets the renderer (nothing is drawn, a capture
/// fails) and makes a new one when the context is back. `audio` is null when the sound device
/// gave no backend.
struct WindowServices {
    std::unique_ptr<engine::GlRenderer> renderer;
    SoundDevice* audio = nullptr;
};
struct WindowServiceOptions {
    std::string settingsFile;  ///< the settings store (empty: the user's data folder)
    bool onDevice = false;
    /// The application's data folder and its link opener; without an opener the recording
    /// application stays (scripted runs open no links).
    std::string dataFolder;
    std::unique_ptr<engine::UrlOpener> links;
    SoundSettings sound;
};
/// Installs the headless services, the application, the renderer and its captures, and the
/// sound into `services`, which must outlive the engine's frames; the screen takes the drawing
/// size. Call it once the GL context
/// is current. Throws std::exception with a reason.
void installWindowServices(engine::Engine& engine, WindowServices& services,
                           WindowServiceOptions options,
                           std::function<std::pair<int, int>()> drawSize);

/// The frame time of a host that steps by the clock: the fixed dt on the first frame, else the
/// time since the last one, at most 0.1 s (a stall is no game time).
double realFrameTime(const engine::Engine& engine, double sinceLastSeconds, double fixedDt);

/// The game may fix an orientation the host's surface is not in; the host is asked to turn once
/// per change.
class TurnFollower {
  public:
    /// The size the game wants when it is another than the surface's and has not been asked for.
    std::optional<std::pair<int, int>> turnAsked(const engine::Screen& screen, int surfaceWidth,
                                                 int surfaceHeight);

  private:
    std::pair<int, int> asked_{0, 0};
};

/// The count, total, lowest and highest of a series of durations in milliseconds.
struct Durations {
    long long count = 0;
    double total = 0, lowest = 1e300, highest = 0;
    void add(double v);
    double average() const { return count > 0 ? total / static_cast<double>(count) : 0; }
};

/// Where the game's sound has got to on its way to the device: the game frames handed to the
/// device so far, and the last of them that started a sound one can hear, with when that sound
/// was queued for the device (mixed on the desktop, handed to the page's audio thread on the web).
struct SoundQueued {
    long long framesPosted = 0;
    long long lastSoundFrame = 0;
    std::chrono::steady_clock::time_point lastSoundAt{};
};

/// The sound device's progress, read on the game thread.
SoundQueued soundQueued(const SoundDevice& device);

/// How soon a touch's sound was queued for the device.
struct TouchToSound {
    long long pendingFrame = 0, pendingPost = 0;
    std::chrono::steady_clock::time_point pendingSince{};
    long long measured = 0, silent = 0, total = 0, highest = 0;
    Durations toQueue;  ///< ms from the frame that took the touch beginning to its sound queued

    /// Called after each frame with the time it began (when its input was taken); the game
    /// frames from the touch to the frame whose sound was queued, once it was.
    std::optional<long long> frame(engine::Engine& e, const SoundQueued& sound,
                                   std::chrono::steady_clock::time_point frameStart);
};

}  // namespace host
