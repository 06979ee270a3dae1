// quindrel-desktop: the game in an SDL2 window with GL ES 2, OpenAL sound and the user's settings;
// scripted runs (an input script or a frame count) step at a fixed dt and write screenshots.
#include <malloc.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/store_link.hpp"
#include "engine/storage/data_folder.hpp"
#include "hosts/common/host_run.hpp"
#include "hosts/common/window_host.hpp"
#include "hosts/desktop/desktop_input.hpp"
#include "hosts/desktop/desktop_options.hpp"
#include "hosts/desktop/png_file.hpp"
#include "hosts/desktop/sdl_window.hpp"
#include "hosts/desktop/timing.hpp"

namespace {

using desktop::Clock;

constexpr int kNoGlContext = 77;  // CTest's conventional "skipped"

// std::exit skips the destructors of main's locals, so the window and the engine are not torn down
// here. The default code 2 is used for bad arguments and for a run that cannot be set up or
// started.
[[noreturn]] void refuse(const std::string& why, int code = 2) {
    std::cerr << "quindrel-desktop: " << why << "\n";
    std::exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point mainStart = Clock::now();
    const double processAtMain = desktop::processAgeSeconds();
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
    e.setLogOutput(&std::cerr);
    std::unique_ptr<host::HostRun> run;
    long long frames = -1;
    try {
        run = std::make_unique<host::HostRun>(e, opt, "quindrel-desktop");
        if (scripted) frames = desktop::scriptedFrames(opt, run->lastScriptFrame());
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

    // In play, the system's link opener; scripted runs keep the recording application.
    desktop::Viewport view = window->viewport();
    host::WindowServices services;
    try {
        host::installWindowServices(e, services,
                                    {opt.settings,
                                     opt.onDevice,
                                     engine::appDataFolder().string(),
                                     scripted ? nullptr
                                              : std::make_unique<engine::StoreWebUrlOpener>(
                                                    std::make_unique<engine::SystemUrlOpener>()),
                                     {}},
                                    [&view] {
                                        return std::pair{view.pixelWidth, view.pixelHeight};
                                    });
    } catch (const std::exception& ex) {
        refuse(ex.what(), 1);
    }
    auto& screen = e.service<engine::Screen>();
    const bool kept = window->keepsFrame() && !opt.wholeFrames;
    services.renderer->setFrameKept(kept);

    try {
        run->start(desktop::windowScriptWorld(*window));
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }

    desktop::DesktopInput input;
    desktop::Accelerometer accelerometer;
    desktop::Screenshots screenshots(opt.screenshots);
    desktop::FrameTimes frameTimes;
    host::TouchToSound touchToSound;
    host::TurnFollower turn;
    Clock::time_point firstPresented{}, lastFrame = Clock::now();
    int code = 0;

    while (!(scripted && e.frameCount() >= frames)) {
        const Clock::time_point frameStart = Clock::now();
        if (!desktop::pumpEvents(*window, input, *run, screen, view,
                                 scripted ? nullptr : &accelerometer))
            break;
        if (run->hidden()) {
            if (!desktop::restHidden(*run, scripted)) break;
            continue;
        }
        const double sinceLast = std::chrono::duration<double>(frameStart - lastFrame).count();
        const double dt = scripted ? opt.dt : host::realFrameTime(e, sinceLast, opt.dt);
        lastFrame = frameStart;
        // The frame asked to quit is still written and shown; a refused one is not.
        const bool going = run->step(dt);
        const Clock::time_point framed = Clock::now();
        if ((code = run->exitCode()) != 0) break;
        if (services.audio) touchToSound.frame(e, host::soundQueued(*services.audio), frameStart);

        Clock::duration writing{};
        const auto drawn = [&] {
            return services.renderer->readPixels(view.pixelWidth, view.pixelHeight);
        };
        if (!screenshots.write(e.frameCount(), drawn, writing)) code = 1;
        if (code != 0) break;
        if (opt.timing) window->finish();
        const Clock::time_point finished = Clock::now();
        if (!window->present(services.renderer->drawnRects(), view.pixelWidth, view.pixelHeight))
            services.renderer->redrawAll();
        const Clock::time_point presented = Clock::now();
        if (e.frameCount() == 1)
            firstPresented = presented;
        else
            frameTimes.add(frameStart, framed, finished, presented, writing);

        // The game may turn the screen (a fixed orientation); the window follows.
        if (auto wanted = turn.turnAsked(screen, view.pixelWidth, view.pixelHeight))
            window->setSize(view.windowWidth * wanted->first / view.pixelWidth,
                            view.windowHeight * wanted->second / view.pixelHeight);
        if (!going) break;
    }

    // A run refused before its first frame was shown has no times to give.
    if (opt.timing && firstPresented != Clock::time_point{}) {
        desktop::printTiming(*window, kept, processAtMain, windowOpen - mainStart,
                             firstPresented - mainStart, frameTimes);
        if (services.audio) desktop::printAudio(*services.audio, touchToSound);
    }
    return code;
}
