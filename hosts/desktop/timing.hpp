// The figures --timing prints: the time to the first frame shown, frame times, peak memory and
// how soon a touch's sound was queued.
#pragma once

#include <chrono>

#include "engine/audio/openal_backend.hpp"
#include "engine/core/engine.hpp"
#include "hosts/desktop/sdl_window.hpp"

namespace desktop {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d);

/// Seconds since the kernel started this process (10 ms steps); negative when unknown.
double processAgeSeconds();

/// The count, total, lowest and highest of a series of durations in milliseconds.
struct Durations {
    long long count = 0;
    double total = 0, lowest = 1e300, highest = 0;
    void add(double v);
    double average() const { return count > 0 ? total / static_cast<double>(count) : 0; }
};

/// A frame's time, whole and in its three parts: the game's frame with the renderer's GL calls,
/// the GL work run to its end, and presenting the frame to the window system.
struct FrameTimes {
    Durations whole, game, drawing, presenting;
};

/// How soon a touch's sound was queued, and how much sound it waited behind there.
struct TouchToSound {
    long long pendingFrame = 0;
    Clock::time_point pendingSince{};
    long long measured = 0, silent = 0, total = 0, highest = 0;
    Durations toQueue;  ///< ms from the frame that took the touch beginning to its sound queued
    long long playingFrames = 0;  ///< frames after which the device played
    double waitingFrames = 0, aheadFrames = 0;
    int mostAhead = 0;

    /// Called after each frame with the mixer's advance count from before it and the time the
    /// frame began (when its input was taken).
    void frame(engine::Engine& e, const engine::OpenAlBackend& audio, long long advancesBefore,
               Clock::time_point frameStart);
};

/// Prints the GL context, the time to the first frame, the frame times and the peak resident
/// memory on standard error.
void printTiming(const SdlWindow& window, double processAtMain, Clock::duration mainToWindow,
                 Clock::duration mainToFirst, const FrameTimes& frames);
/// Prints the sound device, the queue's figures and the touch-to-sound delay on standard error.
void printAudio(const engine::OpenAlBackend& audio, const TouchToSound& t);

}  // namespace desktop
