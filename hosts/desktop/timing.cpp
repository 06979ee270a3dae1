/*
 * Measures and prints where a run's time goes, all on standard error. The process's age at main
 * comes from Linux's /proc and is added to spans on the steady clock, which reaches back to before
 * main. FrameTimes splits each frame after the first into game, drawing and presenting, and the
 * two print functions turn those sums and the audio counters into averages once the loop has
 * ended.
 */
#include "hosts/desktop/timing.hpp"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace desktop {

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Gives -1 when the start time or the clock cannot be read; printTiming then leaves out the line
// that counts from the process start.
double processAgeSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last one.
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // After the name come the state (field 3) and more; the start time is field 22.
    for (int i = 3; i < 22 && fields >> field;) ++i;
    // The loop has taken fields 3 to 21, so the next read is the start time.
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return -1;
    timespec now{};
    // The start time is counted from boot with suspended time included, so the clock must include
    // it too; CLOCK_MONOTONIC would come out short after a suspend.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    // At 100 ticks a second, a start of 500000 ticks is 5000 s after boot; read at 5000.03 s, the
    // age is 0.03 s.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
           static_cast<double>(startTicks) / ticks;
}

void FrameTimes::add(Clock::time_point start, Clock::time_point framed, Clock::time_point finished,
                     Clock::time_point presented, Clock::duration writing) {
    // Screenshots are written between `framed` and `finished`, so their time is taken off both the
    // whole and the drawing. With framed at 4 ms, 30 ms of writing, finished at 36 and presented
    // at 37, the frame counts 7 ms: 4 game, 2 drawing, 1 presenting.
    whole.add(ms(presented - start - writing));
    game.add(ms(framed - start));
    drawing.add(ms(finished - framed - writing));
    presenting.add(ms(presented - finished));
}

void printTiming(const SdlWindow& window, bool kept, double processAtMain,
                 Clock::duration mainToWindow, Clock::duration mainToFirst,
                 const FrameTimes& frames) {
    std::fprintf(stderr, "timing: GL ES %s, vsync %s, frames %s\n", window.glDescription().c_str(),
                 window.vsync() ? "on" : "off",
                 kept ? "drawn again where they changed" : "drawn whole");
    // Both durations start at main, so their difference below is the time since the window opened.
    double mainMs = ms(mainToFirst);
    if (processAtMain >= 0)
        std::fprintf(
            stderr,
            "timing: first frame presented %.1f ms after the process started (main at %.1f ms)\n",
            processAtMain * 1e3 + mainMs, processAtMain * 1e3);
    std::fprintf(
        stderr,
        "timing: first frame presented %.1f ms after main, %.1f ms after the window opened\n",
        mainMs, mainMs - ms(mainToWindow));
    const Durations& w = frames.whole;
    // A run that ended after one frame has nothing to average. The other three durations are added
    // together with this one, so its count holds for them.
    if (w.count > 0) {
        std::fprintf(stderr,
                     "timing: %lld frames after the first: %.2f ms average (min %.2f, max %.2f)\n",
                     w.count, w.average(), w.lowest, w.highest);
        std::fprintf(stderr,
                     "timing: of which game and GL calls %.2f ms, GL work to its end %.2f ms, "
                     "presenting %.2f ms\n",
                     frames.game.average(), frames.drawing.average(), frames.presenting.average());
    }
    // The most memory the process has held in RAM so far (Linux counts it in KiB).
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::fprintf(stderr, "timing: peak resident memory %.1f MiB\n",
                     static_cast<double>(usage.ru_maxrss) / 1024);
}

void printAudio(const engine::OpenAlBackend& audio, const host::TouchToSound& t) {
    const auto& cfg = audio.settings();
    const engine::OpenAlStats s = audio.stats();
    // A frame here is one audio sample frame, not a drawn one: at 48000 Hz, a buffer of 1024 lasts
    // 21.3 ms.
    const double msPerFrame = 1e3 / cfg.sampleRate;
    const double latency = audio.deviceLatencySeconds();
    std::fprintf(stderr,
                 "audio: '%s' at %d Hz, fed by its own thread in buffers of %d frames (%.1f ms), "
                 "%.1f ms kept queued, device period %d frames, driver delay %s\n",
                 audio.deviceName().c_str(), cfg.sampleRate, cfg.bufferFrames,
                 cfg.bufferFrames * msPerFrame, audio.queuedFrames() * msPerFrame,
                 audio.devicePeriodFrames(),
                 latency >= 0 ? (std::to_string(latency * 1e3) + " ms").c_str() : "unknown");
    const engine::DeviceMixerStats& m = s.mix;
    // The average in sample frames, turned into ms: a total of 48000 over 100 applied is 480, or
    // 10 ms at 48000 Hz. Zero when none was applied, which avoids dividing by zero.
    const double ahead = m.framesApplied > 0 ? static_cast<double>(m.aheadTotal) /
                                                   static_cast<double>(m.framesApplied) * msPerFrame
                                             : 0.0;
    std::fprintf(stderr,
                 "audio: queued ahead of each frame's sound %.1f ms on average (at most %.1f ms), "
                 "over %lld frames of %lld handed over; %lld underruns\n",
                 ahead, m.aheadMost * msPerFrame, m.framesApplied, m.framesPosted, s.underruns);
    if (t.measured > 0)
        std::fprintf(stderr,
                     "audio: touch to its sound queued: %.2f ms on average, at most %.2f ms "
                     "(%.2f frames on average, at most %lld; %lld touches)\n",
                     t.toQueue.average(), t.toQueue.highest,
                     static_cast<double>(t.total) / static_cast<double>(t.measured), t.highest,
                     t.measured);
    // Needs a known driver delay, as a negative one would shorten the sum. With 5 ms to the queue,
    // 10 ms ahead and 0.02 s of delay it prints 35 ms.
    if (t.measured > 0 && latency >= 0)
        std::fprintf(stderr,
                     "audio: a touch is heard about %.1f ms after it (to the queue, the sound "
                     "ahead there, the driver's delay)\n",
                     t.toQueue.average() + ahead + latency * 1e3);
    if (t.silent > 0) std::fprintf(stderr, "audio: %lld touches made no sound\n", t.silent);
}

}  // namespace desktop
