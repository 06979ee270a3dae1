// quindrel-desktop: the game in an SDL2 window with GL ES 2, OpenAL sound and the user's settings;
// scripted runs (an input script or a frame count) step at a fixed dt and write screenshots.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/application.hpp"
#include "engine/app/screen.hpp"
#include "engine/app/screen_capture.hpp"
#include "engine/app/store_link.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/storage/data_folder.hpp"
#include "hosts/desktop/desktop_input.hpp"
#include "hosts/desktop/desktop_options.hpp"
#include "hosts/desktop/frame_renderer.hpp"
#include "hosts/desktop/png_file.hpp"
#include "hosts/desktop/sdl_window.hpp"
#include "hosts/headless/headless_world.hpp"
#include "hosts/headless/input_script.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNoGlContext = 77;  // CTest's conventional "skipped"
constexpr double kScriptedDt = 1.0 / 60.0;
constexpr double kLongestFrame = 0.1;
// A touch whose sound has not come within this many frames made none.
constexpr long long kSoundWaitFrames = 30;

[[noreturn]] void refuse(const std::string& why, int code = 2) {
    std::cerr << "quindrel-desktop: " << why << "\n";
    std::exit(code);
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Seconds since the kernel started this process (10 ms steps); negative when unknown.
double processAgeSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // After the name come the state (field 3) and more; the start time is field 22.
    for (int i = 3; i < 22 && fields >> field;) ++i;
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return -1;
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
           static_cast<double>(startTicks) / ticks;
}

struct Durations {
    long long count = 0;
    double total = 0, lowest = 1e300, highest = 0;
    void add(double v) {
        ++count;
        total += v;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    double average() const { return count > 0 ? total / static_cast<double>(count) : 0; }
};

// A frame's time, whole and in its three parts: the game's frame with the renderer's GL calls,
// the GL work run to its end, and presenting the frame to the window system.
struct FrameTimes {
    Durations whole, game, drawing, presenting;
};

// Frames from a touch's beginning to the first sound queued after it.
struct TouchToSound {
    long long pendingFrame = 0;
    long long measured = 0, silent = 0, total = 0, highest = 0;
    double waitingFrames = 0;

    void frame(engine::Engine& e, const engine::OpenAlBackend& audio, long long advancesBefore) {
        const long long now = e.frameCount();
        if (pendingFrame == 0) {
            for (const engine::Touch& t : e.input().allTouches())
                if (t.phase == engine::TouchPhase::Began) pendingFrame = now;
        }
        const engine::OpenAlStats& s = audio.stats();
        waitingFrames += s.waitingFrames;
        if (pendingFrame == 0) return;
        if (s.advances > advancesBefore && s.lastOnsetAdvance == s.advances) {
            long long d = now - pendingFrame;
            ++measured;
            total += d;
            highest = std::max(highest, d);
            pendingFrame = 0;
        } else if (now - pendingFrame > kSoundWaitFrames) {
            ++silent;
            pendingFrame = 0;
        }
    }
};

void printTiming(const desktop::SdlWindow& window, double processAtMain,
                 Clock::duration mainToWindow, Clock::duration mainToFirst,
                 const FrameTimes& frames) {
    std::fprintf(stderr, "timing: GL ES %s, vsync %s\n", window.glDescription().c_str(),
                 window.vsync() ? "on" : "off");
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
    if (w.count > 0) {
        std::fprintf(stderr,
                     "timing: %lld frames after the first: %.2f ms average (min %.2f, max %.2f)\n",
                     w.count, w.average(), w.lowest, w.highest);
        std::fprintf(stderr,
                     "timing: of which game and GL calls %.2f ms, GL work to its end %.2f ms, "
                     "presenting %.2f ms\n",
                     frames.game.average(), frames.drawing.average(),
                     frames.presenting.average());
    }
    // The most memory the process has held in RAM so far (Linux counts it in KiB).
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::fprintf(stderr, "timing: peak resident memory %.1f MiB\n",
                     static_cast<double>(usage.ru_maxrss) / 1024);
}

void printAudio(const engine::OpenAlBackend& audio, const TouchToSound& t, long long frames) {
    const auto& cfg = audio.settings();
    const auto& s = audio.stats();
    double rate = cfg.sampleRate;
    double latency = audio.deviceLatencySeconds();
    std::fprintf(stderr,
                 "audio: '%s' at %d Hz, buffers of %d frames (%.1f ms), device period %d frames, "
                 "driver delay %s\n",
                 audio.deviceName().c_str(), cfg.sampleRate, cfg.bufferFrames,
                 cfg.bufferFrames * 1e3 / rate, audio.devicePeriodFrames(),
                 latency >= 0 ? (std::to_string(latency * 1e3) + " ms").c_str() : "unknown");
    std::fprintf(stderr,
                 "audio: queued after each frame %.0f frames on average (%.1f ms); %lld underruns, "
                 "%lld flushes, "
                 "%lld frames dropped\n",
                 frames > 0 ? t.waitingFrames / static_cast<double>(frames) : 0.0,
                 frames > 0 ? t.waitingFrames / static_cast<double>(frames) * 1e3 / rate : 0.0,
                 s.underruns, s.flushes, s.framesDropped);
    if (t.measured > 0)
        std::fprintf(stderr,
                     "audio: touch to its sound queued: %.2f frames on average, at most %lld (%lld "
                     "touches)\n",
                     static_cast<double>(t.total) / static_cast<double>(t.measured), t.highest,
                     t.measured);
    if (t.silent > 0) std::fprintf(stderr, "audio: %lld touches made no sound\n", t.silent);
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point mainStart = Clock::now();
    const double processAtMain = processAgeSeconds();
    std::ios::sync_with_stdio(false);
#ifdef __GLIBC__
    // Large blocks (decoded images, texture storage) are mapped and given back one by one. By
    // default glibc raises this bound to the largest block freed so far, so the images decoded
    // at a scene's start leave holes in the heap that the process keeps (about 2 MiB).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif

    desktop::DesktopOptions opt;
    try {
        opt = desktop::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& ex) {
        refuse(std::string(ex.what()) + "\n" + desktop::kUsage);
    }
    if (opt.help) {
        std::cout << desktop::kUsage;
        return 0;
    }
    const bool scripted = opt.scripted();

    engine::Engine e;
    e.setAssetRoot(opt.root);
    e.setLogOutput(&std::cerr);
    std::ofstream traceFile;
    if (!headless::openTrace(e, opt.trace, traceFile)) refuse(opt.trace + ": cannot write the trace");
    try {
        headless::prepareGame(e, opt.root);
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }

    std::vector<headless::ScriptCommand> script;
    long long frames = -1;
    try {
        if (!opt.input.empty()) script = headless::parseInputScript(opt.input);
        if (scripted)
            frames = desktop::scriptedFrames(opt, script.empty() ? 0 : script.back().frame);
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }

    std::unique_ptr<desktop::SdlWindow> window;
    try {
        window = std::make_unique<desktop::SdlWindow>(
            desktop::WindowOptions{"Quindrel", opt.width, opt.height, opt.vsync});
    } catch (const desktop::NoGlContext& ex) {
        refuse(ex.what(), kNoGlContext);
    }
    const Clock::time_point windowOpen = Clock::now();

    // The headless wiring, with the drawn frame for captures and, in play, the system's link
    // opener.
    desktop::FrameRenderer renderer(e);
    try {
        headless::installServices(e, {opt.settings, false});
        if (!scripted)
            e.setService(std::make_unique<engine::Application>(
                e, engine::ApplicationSettings{engine::appDataFolder().string(), false},
                std::make_unique<engine::StoreWebUrlOpener>(
                    std::make_unique<engine::SystemUrlOpener>())));
        e.setService(std::make_unique<engine::ScreenCapture>(
            e, std::make_unique<desktop::RendererFrameSource>(renderer)));
    } catch (const std::exception& ex) {
        refuse(ex.what(), 1);
    }
    engine::installOpenAlAudio(e);
    engine::OpenAlBackend* audio = engine::openAlBackend(e);
    auto& screen = e.service<engine::Screen>();
    desktop::Viewport view = window->viewport();
    screen.setSize(view.pixelWidth, view.pixelHeight);
    e.setDrawer([&](engine::Engine&) { renderer.draw(view.pixelWidth, view.pixelHeight); });

    desktop::DesktopInput input;
    desktop::Accelerometer accelerometer;
    std::unique_ptr<headless::InputPlayer> player;
    if (!opt.input.empty()) {
        headless::ScriptWorld world = headless::scriptWorld();
        // A script's `screen W H` turns the window too; the resize event that follows agrees.
        world.setScreen = [&](engine::Engine& eng, int w, int h) {
            window->setSize(w, h);
            eng.service<engine::Screen>().setSize(w, h);
        };
        player =
            std::make_unique<headless::InputPlayer>(std::move(script), opt.input, std::move(world));
        player->attach(e);
    }
    try {
        headless::requestScene(e, opt.scene);
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }

    std::sort(opt.screenshots.begin(), opt.screenshots.end(),
              [](const desktop::Screenshot& a, const desktop::Screenshot& b) {
                  return a.frame < b.frame;
              });
    std::size_t nextShot = 0;
    FrameTimes frameTimes;
    TouchToSound touchToSound;
    Clock::time_point firstPresented{};
    Clock::time_point lastFrame = Clock::now();
    std::pair<int, int> turnAsked{0, 0};
    int code = 0;

    while (!(scripted && e.frameCount() >= frames)) {
        const Clock::time_point frameStart = Clock::now();
        bool quit = false;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (input.handle(ev, e.input(), view, !scripted)) {
                case desktop::DesktopInput::Request::Quit:
                    quit = true;
                    break;
                case desktop::DesktopInput::Request::Resized:
                    view = window->viewport();
                    screen.setSize(view.pixelWidth, view.pixelHeight);
                    break;
                case desktop::DesktopInput::Request::TurnWindow:
                    window->setSize(view.windowHeight, view.windowWidth);
                    break;
                case desktop::DesktopInput::Request::None:
                    break;
            }
        }
        if (quit) break;

        double dt = kScriptedDt;
        if (!scripted) {
            if (e.frameCount() > 0)
                dt = std::min(kLongestFrame,
                              std::chrono::duration<double>(frameStart - lastFrame).count());
            lastFrame = frameStart;
            input.setSensorReading(accelerometer.read());
            e.input().setAcceleration(input.acceleration());
        }
        const long long advancesBefore = audio ? audio->stats().advances : 0;
        e.frame(dt);
        const Clock::time_point framed = Clock::now();
        if (e.frameCount() == 1 && !e.sceneError().empty()) {
            std::cerr << "quindrel-desktop: scene refused: " << e.sceneError() << "\n";
            code = 1;
            break;
        }
        if (player && !player->error().empty()) {
            std::cerr << "quindrel-desktop: input script: " << player->error() << "\n";
            code = 1;
            break;
        }
        headless::traceWatched(e, opt.watch);
        if (audio) touchToSound.frame(e, *audio, advancesBefore);

        Clock::duration writing{};
        while (nextShot < opt.screenshots.size() &&
               opt.screenshots[nextShot].frame == e.frameCount()) {
            const Clock::time_point before = Clock::now();
            try {
                desktop::writePng(opt.screenshots[nextShot].file,
                                  renderer.readPixels(view.pixelWidth, view.pixelHeight));
            } catch (const std::exception& ex) {
                std::cerr << "quindrel-desktop: " << ex.what() << "\n";
                code = 1;
            }
            writing += Clock::now() - before;
            ++nextShot;
        }
        if (code != 0) break;
        if (opt.timing) window->finish();
        const Clock::time_point finished = Clock::now();
        window->present();
        const Clock::time_point presented = Clock::now();
        if (e.frameCount() == 1) {
            firstPresented = presented;
        } else {
            frameTimes.whole.add(ms(presented - frameStart - writing));
            frameTimes.game.add(ms(framed - frameStart));
            frameTimes.drawing.add(ms(finished - framed - writing));
            frameTimes.presenting.add(ms(presented - finished));
        }

        // The game may turn the screen (a fixed orientation); the window follows, asked once per
        // change.
        const std::pair<int, int> wanted{screen.width(), screen.height()};
        if (wanted != std::pair{view.pixelWidth, view.pixelHeight} && wanted != turnAsked) {
            turnAsked = wanted;
            window->setSize(view.windowWidth * wanted.first / view.pixelWidth,
                            view.windowHeight * wanted.second / view.pixelHeight);
        }
        if (headless::quitRequested(e)) break;
    }

    if (opt.timing && e.frameCount() > 0) {
        printTiming(*window, processAtMain, windowOpen - mainStart, firstPresented - mainStart,
                    frameTimes);
        if (audio) printAudio(*audio, touchToSound, e.frameCount());
    }
    headless::shutdown(e);
    return code;
}
