/*
 * Carries calls between the C++ game and the page's script. Going out, thin functions wrap EM_JS
 * snippets that call Module.quindrelPage or read the canvas, passing strings as pointers and flags
 * as 0 or 1. Coming in, the exported functions and the WebGL callbacks reach the game through two
 * file-wide variables: pageRun, set by answerPage, and context, filled by makeGlContext. Until
 * answerPage has run, the exported functions have no effect and log lines are dropped.
 */
#include "hosts/web/web_page.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <optional>

#include "hosts/common/host_world.hpp"

namespace {

// The page queues events as numbers, five to an event: kind, id, x, y, z.
enum class Event { Down = 0, Move = 1, Up = 2, Cancel = 3, Back = 4, Accel = 5 };
constexpr int kFieldsPerEvent = 5;
constexpr int kEventsPerTake = 64;

// clang-format off
EM_JS(int, page_canvas_width, (), { return Module.canvas.width; });
EM_JS(int, page_canvas_height, (), { return Module.canvas.height; });
// The pointer is a byte address while HEAPF32 is indexed in four-byte floats, hence the shift:
// address 4096 is index 1024.
EM_JS(void, page_safe_insets, (float* out), {
    Module.quindrelPage.safeInsets(HEAPF32, out >> 2);
});
// The context the sound device opened (web_audio_backend.cpp), and its audio thread's figures.
EM_JS(void, page_share_sound_context, (), {
    Module.quindrelPage.shareSoundContext(function() { return Module.quindrelSound || null; });
});
// `capacity` counts events, not floats, so the buffer behind `out` must hold five times as many
// floats.
EM_JS(int, page_take_input, (float* out, int capacity), {
    return Module.quindrelPage.takeInput(HEAPF32, out >> 2, capacity);
});
EM_JS(int, page_scene_data, (const char* file), {
    return Module.quindrelPage.sceneData(UTF8ToString(file));
});
EM_JS(void, page_lock_orientation, (int landscape), {
    Module.quindrelPage.lockOrientation(landscape != 0);
});
EM_JS(void, page_frame_done, (double frame, double stepMs), {
    Module.quindrelPage.frameDone(frame, stepMs);
});
EM_JS(void, page_touch_to_sound, (double frames), {
    Module.quindrelPage.touchToSound(frames);
});
EM_JS(void, page_show_ended, (), { Module.quindrelPage.showEnded(); });
EM_JS(int, page_offer_file, (const char* path, const char* mime, const char* text), {
    return Module.quindrelPage.offerFile(UTF8ToString(path), UTF8ToString(mime),
                                         UTF8ToString(text)) ? 1 : 0;
});
// Leaves the point as a property of the page's object, because an exported function can return
// only the one number that says whether a point was found.
EM_JS(void, page_point, (float x, float y), { Module.quindrelPage.point = [x, y]; });
EM_JS(int, page_vibrate, (int milliseconds), {
    return Module.quindrelPage.vibrate(milliseconds) ? 1 : 0;
});
EM_JS(void, page_show_error, (const char* why), {
    Module.quindrelPage.showError(UTF8ToString(why));
});
// clang-format on

// The page's one game, for its questions and news; the GL context's calls.
host::HostRun* pageRun = nullptr;
// Kept at file scope because the browser's callbacks use it after makeGlContext has returned.
struct GlContext {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
    std::function<void()> lost, restored;
} context;

void log(const std::string& line, engine::LogLevel level) {
    if (pageRun) pageRun->engine().log(line, level);
}

EM_BOOL contextLost(int, const void*, void*) {
    log("the page's WebGL context is lost; the game waits for it", engine::LogLevel::Warning);
    if (context.lost) context.lost();
    return EM_TRUE;  // prevents the default, so that the browser may give the context back
}

EM_BOOL contextRestored(int, const void*, void*) {
    // The context must be current before `restored` runs, since the renderer built there needs it
    // for its GL calls. If that fails, `restored` is skipped, so the host still has no renderer
    // and goes on stepping no frame.
    if (emscripten_webgl_make_context_current(context.handle) != EMSCRIPTEN_RESULT_SUCCESS)
        web::showError("the page's WebGL context came back unusable");
    else if (context.restored) {
        context.restored();
        log("the page's WebGL context is back; drawing again", engine::LogLevel::Info);
    }
    return EM_TRUE;
}

}  // namespace

/// The page was hidden (1: another tab, the phone's home screen) or shown again (0).
extern "C" EMSCRIPTEN_KEEPALIVE void quindrel_set_hidden(int hidden) {
    if (pageRun) pageRun->setHidden(hidden != 0);
}

/// The test helper's question: where on the screen (pixels, origin bottom left) a player touches
/// the object at `path`. 0 when there is no such object or it can be touched nowhere, 1 with the
/// point given to the page.
extern "C" EMSCRIPTEN_KEEPALIVE int quindrel_point_of(const char* path) {
    if (!pageRun || !path) return 0;
    engine::Engine& e = pageRun->engine();
    engine::Ref<engine::GameObject> o = e.findAnyByPath(path);
    if (!o) return 0;
    const std::optional<engine::Vec2> at = host::screenPointOf(e, *o);
    if (!at) return 0;
    // The point is stored before 1 is returned, so the page can read it as soon as the call comes
    // back.
    page_point(at->x, at->y);
    return 1;
}

namespace web {

void answerPage(host::HostRun& run) {
    // Only the address is kept: the run stays the caller's and must outlive every later call from
    // the page.
    pageRun = &run;
}

bool makeGlContext(std::function<void()> lost, std::function<void()> restored) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 1;
    attributes.alpha = false;
    attributes.depth = true;
    attributes.antialias = false;
    // Handle and callbacks are stored before the browser's events are registered below, so
    // contextLost and contextRestored find them filled in.
    context = {emscripten_webgl_create_context("#canvas", &attributes), std::move(lost),
               std::move(restored)};
    // A handle of zero or less means that no context was made. The test comes first so that such a
    // handle is never made current, and on failure no callback is registered.
    if (context.handle <= 0 ||
        emscripten_webgl_make_context_current(context.handle) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, false, contextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, false, contextRestored);
    return true;
}

bool vibrate(int milliseconds) {
    return page_vibrate(milliseconds) != 0;
}

CanvasSize canvasSize() {
    return {page_canvas_width(), page_canvas_height()};
}

engine::ScreenInsets safeInsets() {
    // Starts as zeros, so an inset the page does not write counts as none. The page's order of the
    // four values must match the field order of ScreenInsets.
    std::array<float, 4> in{};
    page_safe_insets(in.data());
    return {in[0], in[1], in[2], in[3]};
}

void shareSoundContext() {
    page_share_sound_context();
}

void takeInput(engine::Input& input) {
    std::array<float, kFieldsPerEvent * kEventsPerTake> events{};
    int taken = 0;
    // Empties the page's queue in batches. A full batch may have left more behind, so the page is
    // asked again: 150 events come as 64, 64 and 22, and exactly 128 as 64, 64 and 0. Stopping
    // after one batch would leave the rest for a later frame.
    do {
        taken = page_take_input(events.data(), kEventsPerTake);
        for (int i = 0; i < taken; ++i) {
            // Events lie back to back, so event 3 starts at float 15.
            const float* ev = &events[static_cast<std::size_t>(i * kFieldsPerEvent)];
            const int id = static_cast<int>(ev[1]);
            const engine::Vec2 at(ev[2], ev[3]);
            // The kind arrives as a float and is cut to a whole number first. A number outside
            // Event matches no case, and that event is skipped.
            switch (static_cast<Event>(static_cast<int>(ev[0]))) {
                case Event::Down:
                    input.pointerDown(id, at);
                    break;
                case Event::Move:
                    input.pointerMove(id, at);
                    break;
                case Event::Up:
                    input.pointerUp(id, at);
                    break;
                case Event::Cancel:
                    input.pointerCancel(id);
                    break;
                case Event::Back:
                    input.pressBack();
                    break;
                // A reading uses all three values as one vector and ignores the id.
                case Event::Accel:
                    input.setAcceleration({ev[2], ev[3], ev[4]});
                    break;
            }
        }
    } while (taken == kEventsPerTake);
}

DataState sceneData(const std::string& sceneFile) {
    // The page answers 1 for ready and 0 for still loading; any other number counts as failed,
    // which makes the host stop the game with an error.
    switch (page_scene_data(sceneFile.c_str())) {
        case 1:
            return DataState::Ready;
        case 0:
            return DataState::Loading;
        default:
            return DataState::Failed;
    }
}

void lockOrientation(engine::ScreenOrientation o) {
    // Auto-rotation names no side to hold, so the page is not called and a lock asked for earlier
    // is not lifted here.
    if (o == engine::ScreenOrientation::AutoRotation) return;
    // The page knows only landscape or not: both landscape sides give 1, the remaining
    // orientations 0.
    page_lock_orientation(o == engine::ScreenOrientation::LandscapeLeft ||
                          o == engine::ScreenOrientation::LandscapeRight);
}

// The frame number crosses as a double, JavaScript's own number type, which holds whole numbers
// exactly up to 2^53.
void frameDone(long long frame, double stepMs) {
    page_frame_done(static_cast<double>(frame), stepMs);
}

void touchToSound(long long frames) {
    page_touch_to_sound(static_cast<double>(frames));
}

void showEnded() {
    page_show_ended();
}

void showError(const std::string& why) {
    page_show_error(why.c_str());
}

// The script copies all three strings with UTF8ToString during the call, so the pointers need to
// stay valid only until it returns.
bool offerFile(const std::string& path, const std::string& mimeType, const std::string& text) {
    return page_offer_file(path.c_str(), mimeType.c_str(), text.c_str()) != 0;
}

}  // namespace web
