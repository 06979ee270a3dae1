// quindrel-web: the game in a web page, on WebGL 1 with the GL ES 2 renderer, touches, keys and
// device motion from the page (page/quindrel.js), Web Audio mixed on the page's audio thread and
// settings in localStorage. The page's animation frames drive the frame step.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/host_run.hpp"
#include "hosts/common/window_host.hpp"
#include "hosts/web/pack_reader.hpp"
#include "hosts/web/web_page.hpp"
#include "hosts/web/web_url_opener.hpp"

namespace {

/// Everything one page's game holds; it lives as long as the page (main returns while the page's
/// animation frames go on).
struct WebHost {
    engine::Engine engine;
    std::unique_ptr<host::HostRun> run;
    host::WindowServices services;
    web::CanvasSize canvas;
    host::TurnFollower turn;
    host::TouchToSound touchToSound;
    double lastFrame = 0;
    bool waitedForData = false;
};

void stop(bool ended) {
    emscripten_cancel_main_loop();
    if (ended) web::showEnded();
}

void frame(void* arg) {
    WebHost& h = *static_cast<WebHost*>(arg);
    engine::Engine& e = h.engine;
    // Hidden, or without a context: no frame is stepped, and the time away is no game time.
    if (h.run->hidden() || !h.services.renderer) return;

    // A scene opens once its files are here; until then the page shows its loading bar.
    if (e.isLoadingScene()) {
        switch (web::sceneData(e.pendingSceneFile())) {
            case web::DataState::Loading:
                h.waitedForData = true;
                return;
            case web::DataState::Failed:
                web::showError("the data of " + e.pendingSceneFile() + " could not be fetched");
                stop(false);
                return;
            case web::DataState::Ready:
                break;
        }
    }

    // The game may fix an orientation the page is not in: the browser is asked to turn, and the
    // screen stays the canvas's shape, as a page cannot turn itself.
    auto& screen = e.service<engine::Screen>();
    const web::CanvasSize canvas = web::canvasSize();
    const bool turned = h.turn.turnAsked(screen, h.canvas.width, h.canvas.height).has_value();
    if (turned) web::lockOrientation(screen.orientation());
    if (turned || canvas.width != h.canvas.width || canvas.height != h.canvas.height ||
        screen.width() != h.canvas.width || screen.height() != h.canvas.height) {
        h.canvas = canvas;
        screen.setSize(std::max(1, canvas.width), std::max(1, canvas.height));
    }
    e.setSafeInsets(web::safeInsets());

    web::takeInput(e.input());
    // The first frame, and the first after waiting for data, step by the fixed dt: the wait is
    // no game time.
    const double now = emscripten_get_now();
    const auto frameStart = std::chrono::steady_clock::now();
    const double dt =
        h.waitedForData ? h.run->options().dt
                        : host::realFrameTime(e, (now - h.lastFrame) / 1000.0, h.run->options().dt);
    h.lastFrame = now;
    h.waitedForData = false;

    const bool going = h.run->step(dt);
    web::frameDone(e.frameCount(), emscripten_get_now() - now);
    if (h.run->exitCode() != 0) {
        web::showError("the game stopped: see the browser's console");
        stop(false);
        return;
    }
    if (h.services.audio)
        if (auto frames = h.touchToSound.frame(e, host::soundQueued(*h.services.audio), frameStart))
            web::touchToSound(*frames);
    if (!going) stop(true);
}

}  // namespace

int main(int argc, char** argv) {
    host::HostOptions options;
    try {
        host::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc), options);
    } catch (const std::exception& ex) {
        web::showError(ex.what());
        return 2;
    }
    options.root = "/";

    // Never destroyed: the game ends with the page. (Kept out of main's frame: a frame unwound by
    // WebAssembly exceptions would destroy it under the running loop.)
    static WebHost h;
    h.engine.setLogOutput(&std::cerr);
    // A lost GL context takes every GL object with it: the game waits, as while hidden, until
    // it comes back, and a fresh renderer uploads every texture again as it draws.
    const auto lost = [] { h.services.renderer.reset(); };
    const auto restored = [] {
        h.services.renderer = std::make_unique<engine::GlRenderer>(h.engine);
    };
    if (!web::makeGlContext(lost, restored)) {
        web::showError("this browser gives the page no WebGL");
        return 1;
    }

    try {
        // Before the run: preparing the game reads the build list.
        h.engine.setService<engine::FileReader>(std::make_unique<web::PackReader>());
        h.run = std::make_unique<host::HostRun>(h.engine, options, "quindrel-web");
        web::answerPage(*h.run);
        // A browser is no phone: the Android steps stay off.
        host::WindowServiceOptions services{
            options.settings, false, "/data", std::make_unique<web::WebUrlOpener>(), {}};
        h.canvas = web::canvasSize();
        host::installWindowServices(h.engine, h.services, std::move(services), [] {
            return std::pair{h.canvas.width, h.canvas.height};
        });
        if (h.services.audio) web::shareSoundContext();
        // A shared screenshot goes to the browser's share sheet or downloads.
        auto& app = h.engine.service<engine::Application>();
        app.setFileOffer([](const std::string& path, std::string_view mime, std::string_view text) {
            return web::offerFile(path, std::string(mime), std::string(text));
        });
        app.setVibrator([](int milliseconds) { return web::vibrate(milliseconds); });
        h.run->start();
    } catch (const std::exception& ex) {
        web::showError(ex.what());
        return 1;
    }

    // 0 frames a second: the browser's animation frames, after main has returned.
    emscripten_set_main_loop_arg(frame, &h, 0, 0);
    return 0;
}
