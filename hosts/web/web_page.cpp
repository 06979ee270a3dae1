#include "hosts/web/web_page.hpp"

#include <emscripten.h>

#include <array>

namespace {

// The page queues events as numbers, five to an event: kind, id, x, y, z.
enum class Event { Down = 0, Move = 1, Up = 2, Cancel = 3, Back = 4, Accel = 5 };
constexpr int kFieldsPerEvent = 5;
constexpr int kEventsPerTake = 64;

// clang-format off
EM_JS(int, page_canvas_width, (), { return Module.canvas.width; });
EM_JS(int, page_canvas_height, (), { return Module.canvas.height; });
EM_JS(int, page_take_input, (float* out, int capacity), {
    return Module.quindrelPage.takeInput(HEAPF32, out >> 2, capacity);
});
EM_JS(int, page_scene_data, (const char* file), {
    return Module.quindrelPage.sceneData(UTF8ToString(file));
});
EM_JS(void, page_lock_orientation, (int landscape), {
    Module.quindrelPage.lockOrientation(landscape != 0);
});
EM_JS(void, page_frame_done, (double frame, double stepMs, double underruns, double flushes,
                              double waiting), {
    Module.quindrelPage.frameDone(frame, stepMs, {underruns: underruns, flushes: flushes, waiting: waiting});
});
EM_JS(void, page_touch_to_sound, (double frames), {
    Module.quindrelPage.touchToSound(frames);
});
EM_JS(void, page_show_ended, (), { Module.quindrelPage.showEnded(); });
EM_JS(int, page_offer_file, (const char* path, const char* mime, const char* text), {
    return Module.quindrelPage.offerFile(UTF8ToString(path), UTF8ToString(mime),
                                         UTF8ToString(text)) ? 1 : 0;
});
EM_JS(int, page_vibrate, (int milliseconds), {
    return Module.quindrelPage.vibrate(milliseconds) ? 1 : 0;
});
EM_JS(void, page_show_error, (const char* why), {
    Module.quindrelPage.showError(UTF8ToString(why));
});
// clang-format on

}  // namespace

namespace web {

bool vibrate(int milliseconds) {
    return page_vibrate(milliseconds) != 0;
}

CanvasSize canvasSize() {
    return {page_canvas_width(), page_canvas_height()};
}

void takeInput(engine::Input& input) {
    std::array<float, kFieldsPerEvent * kEventsPerTake> events{};
    int taken = 0;
    do {
        taken = page_take_input(events.data(), kEventsPerTake);
        for (int i = 0; i < taken; ++i) {
            const float* ev = &events[static_cast<std::size_t>(i * kFieldsPerEvent)];
            const int id = static_cast<int>(ev[1]);
            const engine::Vec2 at(ev[2], ev[3]);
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
                case Event::Accel:
                    input.setAcceleration({ev[2], ev[3], ev[4]});
                    break;
            }
        }
    } while (taken == kEventsPerTake);
}

DataState sceneData(const std::string& sceneFile) {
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
    if (o == engine::ScreenOrientation::AutoRotation) return;
    page_lock_orientation(o == engine::ScreenOrientation::LandscapeLeft ||
                          o == engine::ScreenOrientation::LandscapeRight);
}

void frameDone(long long frame, double stepMs, const SoundCounts& sound) {
    page_frame_done(static_cast<double>(frame), stepMs, static_cast<double>(sound.underruns),
                    static_cast<double>(sound.flushes), sound.waitingFrames);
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

bool offerFile(const std::string& path, const std::string& mimeType, const std::string& text) {
    return page_offer_file(path.c_str(), mimeType.c_str(), text.c_str()) != 0;
}

}  // namespace web
