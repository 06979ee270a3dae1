// quindrel-web: the game in a web page, on WebGL 1 with the GL ES 2 renderer, touches, keys and
// device motion from the page (page/quindrel.js), Web Audio through Emscripten's OpenAL and
// settings in localStorage. The page's animation frames drive the frame step.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/application.hpp"
#include "engine/app/screen.hpp"
#include "engine/app/screen_capture.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/render_gl/gl_renderer.hpp"
#include "engine/ui/ui_control_access.hpp"
#include "hosts/common/host_run.hpp"
#include "hosts/web/pack_reader.hpp"
#include "hosts/web/web_page.hpp"
#include "hosts/web/web_url_opener.hpp"

namespace {

constexpr double kLongestFrame = 0.1;
// A touch whose sound has not come within this many frames made none.
constexpr long long kSoundWaitFrames = 30;

/// Screen capture reads the frame the renderer drew last (at the end of the frame, before the
/// browser composites it). The renderer is made again when the GL context comes back.
class RendererFrameSource : public engine::FrameSource {
  public:
    explicit RendererFrameSource(const std::unique_ptr<engine::GlRenderer>& renderer)
        : renderer_(renderer) {}
    engine::RgbImage readFrame(int width, int height) override {
        if (!renderer_) throw std::runtime_error("no frame to read: the GL context is lost");
        return renderer_->readPixels(width, height);
    }

  private:
    const std::unique_ptr<engine::GlRenderer>& renderer_;
};

/// Everything one page's game holds; it lives as long as the page, in main's frame.
struct WebHost {
    engine::Engine engine;
    std::unique_ptr<host::HostRun> run;
    std::unique_ptr<engine::GlRenderer> renderer;
    engine::OpenAlBackend* audio = nullptr;
    web::CanvasSize canvas;
    double lastFrame = 0;
    long long touchFrame = 0;  ///< the frame of a touch still waiting for its sound; 0: none
    std::pair<int, int> turnAsked{0, 0};
    bool waitedForData = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
};

// The page's one game, for the test hook below (the engine instance is the one global there is).
WebHost* pageHost = nullptr;

// clang-format off
EM_JS(void, page_point, (float x, float y), { Module.quindrelPage.point = [x, y]; });
// clang-format on

void stop(bool ended) {
    emscripten_cancel_main_loop();
    if (ended) web::showEnded();
}

// The frames from a touch's beginning to the first sound onset queued after it.
void countTouchToSound(WebHost& h, long long advancesBefore) {
    engine::Engine& e = h.engine;
    const long long now = e.frameCount();
    if (h.touchFrame == 0)
        for (const engine::Touch& t : e.input().allTouches())
            if (t.phase == engine::TouchPhase::Began) h.touchFrame = now;
    if (h.touchFrame == 0 || !h.audio) return;
    const engine::OpenAlStats& s = h.audio->stats();
    if (s.advances > advancesBefore && s.lastOnsetAdvance == s.advances) {
        web::touchToSound(now - h.touchFrame);
        h.touchFrame = 0;
    } else if (now - h.touchFrame > kSoundWaitFrames) {
        h.touchFrame = 0;
    }
}

// The browser took the GL context away (a phone short of memory, WEBGL_lose_context): every GL
// object is gone. The game waits, as while hidden, until the context comes back.
EM_BOOL contextLost(int, const void*, void* arg) {
    WebHost& h = *static_cast<WebHost*>(arg);
    h.engine.log("the page's WebGL context is lost; the game waits for it",
                 engine::LogLevel::Warning);
    h.renderer.reset();
    return EM_TRUE;  // prevents the default, so that the browser may give the context back
}

// A fresh renderer in the context given back; it uploads every texture again as it draws.
EM_BOOL contextRestored(int, const void*, void* arg) {
    WebHost& h = *static_cast<WebHost*>(arg);
    if (emscripten_webgl_make_context_current(h.gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        web::showError("the page's WebGL context came back unusable");
        return EM_TRUE;
    }
    h.renderer = std::make_unique<engine::GlRenderer>(h.engine);
    h.engine.log("the page's WebGL context is back; drawing again");
    return EM_TRUE;
}

void frame(void* arg) {
    WebHost& h = *static_cast<WebHost*>(arg);
    engine::Engine& e = h.engine;
    // Hidden, or without a context: no frame is stepped, and the time away is no game time.
    if (h.run->hidden() || !h.renderer) return;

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

    auto& screen = e.service<engine::Screen>();
    const web::CanvasSize canvas = web::canvasSize();
    const std::pair<int, int> wanted{screen.width(), screen.height()};
    const bool gameTurned = wanted != std::pair{h.canvas.width, h.canvas.height};
    if (gameTurned && wanted != h.turnAsked) {
        // The game fixed an orientation the page is not in: the browser is asked to turn; the
        // screen stays the canvas's shape, as a page cannot turn itself.
        h.turnAsked = wanted;
        web::lockOrientation(screen.orientation());
    }
    if (gameTurned || canvas.width != h.canvas.width || canvas.height != h.canvas.height) {
        h.canvas = canvas;
        screen.setSize(std::max(1, canvas.width), std::max(1, canvas.height));
    }

    web::takeInput(e.input());
    const double now = emscripten_get_now();
    double dt = h.run->options().dt;
    // The first frame, and the first after waiting for data, step by the fixed dt: the wait is
    // no game time.
    if (e.frameCount() > 0 && !h.waitedForData)
        dt = std::clamp((now - h.lastFrame) / 1000.0, 0.0, kLongestFrame);
    h.lastFrame = now;
    h.waitedForData = false;

    const long long advancesBefore = h.audio ? h.audio->stats().advances : 0;
    const bool going = h.run->step(dt);
    web::SoundCounts sound;
    if (h.audio)
        sound = {h.audio->stats().underruns, h.audio->stats().flushes,
                 h.audio->stats().waitingFrames};
    web::frameDone(e.frameCount(), emscripten_get_now() - now, sound);
    if (h.run->exitCode() != 0) {
        web::showError("the game stopped: see the browser's console");
        stop(false);
        return;
    }
    countTouchToSound(h, advancesBefore);
    if (!going) stop(true);
}

}  // namespace

/// The test hook's question: where on the screen (pixels, origin bottom left) a player touches the
/// object at `path`: a UI control's centre, or the centre of a collider seen through the main
/// camera. 0 when there is no such object or it can be touched nowhere, 1 with the point given to
/// the page.
/// The page was hidden (1: another tab, the phone's home screen) or shown again (0).
extern "C" EMSCRIPTEN_KEEPALIVE void quindrel_set_hidden(int hidden) {
    if (pageHost && pageHost->run) pageHost->run->setHidden(hidden != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE int quindrel_point_of(const char* path) {
    if (!pageHost || !path) return 0;
    engine::Engine& e = pageHost->engine;
    engine::Ref<engine::GameObject> o = e.findAnyByPath(path);
    if (!o) return 0;
    try {
        engine::Vec2 at;
        if (auto control = engine::controlScreenCenter(*o))
            at = *control;
        else
            at = host::scriptWorld().targetPoint(e, *o, "");
        page_point(at.x, at.y);
        return 1;
    } catch (const std::exception& ex) {
        e.log(std::string("point of '") + path + "': " + ex.what(), engine::LogLevel::Warning);
        return 0;
    }
}

int main(int argc, char** argv) {
    host::HostOptions options;
    try {
        host::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc), options);
    } catch (const std::exception& ex) {
        web::showError(ex.what());
        return 2;
    }
    options.root = "/";

    WebHost h;
    pageHost = &h;
    h.engine.setLogOutput(&std::cerr);

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 1;
    attributes.alpha = false;
    attributes.depth = true;
    attributes.antialias = false;
    h.gl = emscripten_webgl_create_context("#canvas", &attributes);
    if (h.gl <= 0 || emscripten_webgl_make_context_current(h.gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        web::showError("this browser gives the page no WebGL");
        return 1;
    }
    emscripten_set_webglcontextlost_callback("#canvas", &h, false, contextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", &h, false, contextRestored);

    try {
        // Before the run: preparing the game reads the build list.
        h.engine.setService<engine::FileReader>(std::make_unique<web::PackReader>());
        h.run = std::make_unique<host::HostRun>(h.engine, options, "quindrel-web");
        // A browser is no phone: the Android steps stay off; a shared screenshot goes to the
        // browser's share sheet or downloads.
        host::installServices(h.engine, options.settings, false);
        auto& app = h.engine.setService(std::make_unique<engine::Application>(
            h.engine, engine::ApplicationSettings{"/data", false},
            std::make_unique<web::WebUrlOpener>()));
        app.setFileOffer([](const std::string& path, std::string_view mime, std::string_view text) {
            return web::offerFile(path, std::string(mime), std::string(text));
        });
        app.setVibrator([](int milliseconds) { return web::vibrate(milliseconds); });
        h.renderer = std::make_unique<engine::GlRenderer>(h.engine);
        h.engine.setService(std::make_unique<engine::ScreenCapture>(
            h.engine, std::make_unique<RendererFrameSource>(h.renderer)));
        // A page's animation frames come late more often than a window's: the queue starts
        // four buffers (40 ms) ahead so that one late frame does not run it dry.
        engine::OpenAlSettings sound;
        sound.leadBuffers = 4;
        engine::installOpenAlAudio(h.engine, sound);
        h.audio = engine::openAlBackend(h.engine);
        h.canvas = web::canvasSize();
        h.engine.service<engine::Screen>().setSize(std::max(1, h.canvas.width),
                                                   std::max(1, h.canvas.height));
        h.engine.setDrawer([&h](engine::Engine&) {
            if (h.renderer) h.renderer->draw(h.canvas.width, h.canvas.height);
        });
        h.run->start();
    } catch (const std::exception& ex) {
        web::showError(ex.what());
        return 1;
    }

    // 0 frames a second: the browser's animation frames; main's frame stays for the page's life.
    emscripten_set_main_loop_arg(frame, &h, 0, 1);
    return 0;
}
