// The figures --timing prints: the time to the first frame shown, frame times, peak memory and
// how soon a touch's sound was queued.
#pragma once

#include <chrono>

#include "engine/audio/openal_backend.hpp"
#include "engine/core/engine.hpp"
#include "hosts/common/window_host.hpp"
#include "hosts/desktop/sdl_window.hpp"

namespace desktop {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d);

/// Seconds since the kernel started this process (10 ms steps); negative when unknown.
double processAgeSeconds();

using host::Durations;

/// A frame's time, whole and in its three parts: the game's frame with the renderer's GL calls,
/// the GL work run to its end, and presenting the frame to the window system.
struct FrameTimes {
    Durations whole, game, drawing, presenting;
    /// One frame from its start to the game's step done, the GL work finished and the frame
    /// presented; `writing` (screenshots) is no frame time.
    void add(Clock::time_point start, Clock::time_point framed, Clock::time_point finished,
             Clock::time_point presented, Clock::duration writing);
};

/// Prints the GL context, the time to the first frame, the frame times and the peak resident
/// memory on standard error.
void printTiming(const SdlWindow& window, bool kept, double processAtMain,
                 Clock::duration mainToWindow, Clock::duration mainToFirst,
                 const FrameTimes& frames);
/// Prints the sound device, the queue's figures and the touch-to-sound delay on standard error.
void printAudio(const engine::OpenAlBackend& audio, const host::TouchToSound& t);

}  // namespace desktop
