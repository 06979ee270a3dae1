// quindrel-desktop: the game in an SDL2 window with GL ES 2, OpenAL sound and the user's settings;
// scripted runs (an input script or a frame count) step at a fixed dt and write screenshots.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/application.hpp"
#include "engine/app/screen.hpp"
#include "engine/app/screen_capture.hpp"
#include "engine/app/store_link.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/storage/data_folder.hpp"
#include "hosts/common/host_run.hpp"
#include "hosts/desktop/desktop_input.hpp"
#include "hosts/desktop/desktop_options.hpp"
#include "hosts/desktop/frame_renderer.hpp"
#include "hosts/desktop/png_file.hpp"
#include "hosts/desktop/sdl_window.hpp"
#include "hosts/desktop/timing.hpp"

namespace {

using desktop::Clock;

constexpr int kNoGlContext = 77;  // CTest's conventional "skipped"
constexpr double kLongestFrame = 0.1;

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

    // The headless services, with the drawn frame for captures and, in play, the system's link
    // opener.
    desktop::FrameRenderer renderer(e);
    try {
        host::installServices(e, opt.settings, opt.onDevice);
        if (!scripted)
            e.setService(std::make_unique<engine::Application>(
                e, engine::ApplicationSettings{engine::appDataFolder().string(), opt.onDevice},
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

    host::ScriptWorld world = host::scriptWorld();
    // A script's `screen W H` turns the window too; the resize event that follows agrees.
    world.setScreen = [&](engine::Engine& eng, int w, int h) {
        window->setSize(w, h);
        eng.service<engine::Screen>().setSize(w, h);
    };
    try {
        run->start(std::move(world));
    } catch (const std::exception& ex) {
        refuse(ex.what());
    }

    desktop::DesktopInput input;
    desktop::Accelerometer accelerometer;
    std::sort(opt.screenshots.begin(), opt.screenshots.end(),
              [](const desktop::Screenshot& a, const desktop::Screenshot& b) {
                  return a.frame < b.frame;
              });
    std::size_t nextShot = 0;
    desktop::FrameTimes frameTimes;
    desktop::TouchToSound touchToSound;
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
                case desktop::DesktopInput::Request::Hide:
                    run->setHidden(true);
                    break;
                case desktop::DesktopInput::Request::Show:
                    run->setHidden(false);
                    break;
                case desktop::DesktopInput::Request::None:
                    break;
            }
        }
        if (quit) break;
        if (run->hidden()) {
            // Nothing to step, draw or hear: wait for the window to come back (a script's stay
            // in the background passes in real time, a frame's time a turn).
            if (!run->step(opt.dt)) break;
            if (scripted)
                SDL_Delay(static_cast<Uint32>(opt.dt * 1000));
            else
                SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }

        double dt = opt.dt;
        if (!scripted) {
            if (e.frameCount() > 0)
                dt = std::min(kLongestFrame,
                              std::chrono::duration<double>(frameStart - lastFrame).count());
            lastFrame = frameStart;
            input.setSensorReading(accelerometer.read());
            e.input().setAcceleration(input.acceleration());
        }
        const long long advancesBefore = audio ? audio->stats().advances : 0;
        // The frame asked to quit is still written and shown; a refused one is not.
        const bool going = run->step(dt);
        const Clock::time_point framed = Clock::now();
        if (run->exitCode() != 0) {
            code = run->exitCode();
            break;
        }
        if (audio) touchToSound.frame(e, *audio, advancesBefore, frameStart);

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
            frameTimes.whole.add(desktop::ms(presented - frameStart - writing));
            frameTimes.game.add(desktop::ms(framed - frameStart));
            frameTimes.drawing.add(desktop::ms(finished - framed - writing));
            frameTimes.presenting.add(desktop::ms(presented - finished));
        }

        // The game may turn the screen (a fixed orientation); the window follows, asked once per
        // change.
        const std::pair<int, int> wanted{screen.width(), screen.height()};
        if (wanted != std::pair{view.pixelWidth, view.pixelHeight} && wanted != turnAsked) {
            turnAsked = wanted;
            window->setSize(view.windowWidth * wanted.first / view.pixelWidth,
                            view.windowHeight * wanted.second / view.pixelHeight);
        }
        if (!going) break;
    }

    if (opt.timing && e.frameCount() > 0) {
        desktop::printTiming(*window, processAtMain, windowOpen - mainStart,
                             firstPresented - mainStart, frameTimes);
        if (audio) desktop::printAudio(*audio, touchToSound);
    }
    return code;
}
