/*
 * Turns SDL events into at most one engine touch at a time, plus back presses and a shake state,
 * and reads the accelerometer. handle() passes each press through begin(), which claims active_
 * for the mouse or a finger; moves and lifts count only from that same source, until end() or
 * cancel() frees it. Shaking is a state that acceleration() looks up, ahead of the sensor reading
 * the host stores. Accelerometer is independent of the events and shares only the unit conversion.
 */
#include "hosts/desktop/desktop_input.hpp"

#include <algorithm>

namespace desktop {

using engine::Vec2;
using engine::Vec3;

// Dividing by standard gravity gives g: a reading of (0, 9.80665, 0) becomes (0, -1, 0).
engine::Vec3 DesktopInput::fromSensor(const float v[3]) {
    // SDL reports the reaction to gravity (up is positive); phone engines report gravity itself.
    return Vec3(-v[0], -v[1], -v[2]) / static_cast<float>(SDL_STANDARD_GRAVITY);
}

engine::Vec3 DesktopInput::acceleration() const {
    if (shaking_) return kShaken;
    return sensor_ ? *sensor_ : kAtRest;
}

Vec2 DesktopInput::mousePoint(int x, int y, const Viewport& v) const {
    // A mouse position names a pixel of the window; the touch lands on that pixel's centre.
    float sx = static_cast<float>(v.pixelWidth) / static_cast<float>(std::max(1, v.windowWidth));
    // The maximum keeps a window of size 0 from dividing by zero. For a 400x800 window with an
    // 800x1600 drawable the scale is 2, so a click at (0, 0) lands at (1, 1599), just inside the
    // top left corner.
    float sy = static_cast<float>(v.pixelHeight) / static_cast<float>(std::max(1, v.windowHeight));
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(v.pixelHeight) - (static_cast<float>(y) + 0.5f) * sy};
}

// SDL gives finger positions as fractions of the window, so only the pixel size matters. The clamp
// holds a drag beyond the edge on the border; y is flipped, so 0.25 on a drawable 1600 high
// becomes 1200.
Vec2 DesktopInput::fingerPoint(float x, float y, const Viewport& v) const {
    return {std::clamp(x, 0.0f, 1.0f) * static_cast<float>(v.pixelWidth),
            (1.0f - std::clamp(y, 0.0f, 1.0f)) * static_cast<float>(v.pixelHeight)};
}

// Each press gets a fresh id, which its moves and its lift reuse. Callers check first that active_
// is None, or the earlier touch would never be ended.
void DesktopInput::begin(engine::Input& input, Source source, Vec2 at) {
    active_ = source;
    touchId_ = nextTouchId_++;
    last_ = at;
    input.pointerDown(touchId_, at);
}

void DesktopInput::end(engine::Input& input, Vec2 at) {
    input.pointerUp(touchId_, at);
    active_ = Source::None;
}

// Ends the touch as cancelled instead of lifted, for when the real release may never arrive. Does
// nothing to the input when no touch is active, so it can be called at any time.
void DesktopInput::cancel(engine::Input& input) {
    if (active_ != Source::None) input.pointerCancel(touchId_);
    active_ = Source::None;
}

DesktopInput::Request DesktopInput::handle(const SDL_Event& ev, engine::Input& input,
                                           const Viewport& view, bool userInput) {
    // Window and application events are dealt with before the userInput check, so scripted runs
    // still get them.
    switch (ev.type) {
        case SDL_QUIT:
            return Request::Quit;
        case SDL_APP_WILLENTERBACKGROUND:
            cancel(input);
            // The release of the space key may go to another application, which would leave the
            // shake on.
            shaking_ = false;
            return Request::Hide;
        case SDL_APP_DIDENTERFOREGROUND:
            return Request::Show;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) return Request::Resized;
            if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                ev.window.event == SDL_WINDOWEVENT_HIDDEN) {
                cancel(input);
                shaking_ = false;
                return Request::Hide;
            }
            if (ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                ev.window.event == SDL_WINDOWEVENT_SHOWN)
                return Request::Show;
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The lifting of a finger or key would be missed while another window has them.
                cancel(input);
                shaking_ = false;
            }
            return Request::None;
        default:
            break;
    }
    if (!userInput) return Request::None;

    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which == SDL_TOUCH_MOUSEID)
                break;  // a touch screen's copy; handled as a finger
            if (ev.button.button == SDL_BUTTON_X1) {
                input.pressBack();
            } else if (ev.button.button == SDL_BUTTON_LEFT && active_ == Source::None) {
                begin(input, Source::Mouse, mousePoint(ev.button.x, ev.button.y, view));
            }
            break;
        case SDL_MOUSEMOTION:
            // Motion without a held button is dropped too, since active_ is Mouse only between
            // press and release.
            if (ev.motion.which == SDL_TOUCH_MOUSEID || active_ != Source::Mouse) break;
            last_ = mousePoint(ev.motion.x, ev.motion.y, view);
            input.pointerMove(touchId_, last_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;
            if (ev.button.button == SDL_BUTTON_LEFT && active_ == Source::Mouse)
                end(input, mousePoint(ev.button.x, ev.button.y, view));
            break;
        case SDL_FINGERDOWN:
            if (active_ != Source::None) break;
            touchDevice_ = ev.tfinger.touchId;
            finger_ = ev.tfinger.fingerId;
            begin(input, Source::Finger, fingerPoint(ev.tfinger.x, ev.tfinger.y, view));
            break;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Both ids must match, so a second finger's move or lift cannot drag or end the touch
            // of the first.
            if (active_ != Source::Finger || ev.tfinger.touchId != touchDevice_ ||
                ev.tfinger.fingerId != finger_)
                break;
            Vec2 at = fingerPoint(ev.tfinger.x, ev.tfinger.y, view);
            if (ev.type == SDL_FINGERUP) {
                end(input, at);
            } else {
                last_ = at;
                input.pointerMove(touchId_, at);
            }
            break;
        }
        case SDL_KEYDOWN:
            // A held key sends repeated presses; without this, holding Escape would go back again
            // and again.
            if (ev.key.repeat) break;
            if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)
                input.pressBack();
            if (ev.key.keysym.sym == SDLK_SPACE) shaking_ = true;
            if (ev.key.keysym.sym == SDLK_o) return Request::TurnWindow;
            break;
        case SDL_KEYUP:
            if (ev.key.keysym.sym == SDLK_SPACE) shaking_ = false;
            break;
        default:
            break;
    }
    return Request::None;
}

Accelerometer::Accelerometer() {
    // subsystem_ stays false on failure, so the destructor quits only what was started here.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    subsystem_ = true;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        sensor_ = SDL_SensorOpen(i);
        // An accelerometer that fails to open is passed over and the next one tried.
        if (sensor_) break;
    }
}

Accelerometer::~Accelerometer() {
    // The sensor is closed before its subsystem is shut down.
    if (sensor_) SDL_SensorClose(sensor_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

std::optional<engine::Vec3> Accelerometer::read() const {
    if (!sensor_) return std::nullopt;
    float v[3] = {0, 0, 0};
    // A failed read gives no value instead of zeros, which would look like free fall; stored
    // through setSensorReading, it makes acceleration() fall back to kAtRest.
    if (SDL_SensorGetData(sensor_, v, 3) != 0) return std::nullopt;
    return DesktopInput::fromSensor(v);
}

}  // namespace desktop
