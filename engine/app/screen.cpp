/*
 * Keeps the orientation mode and the screen's pixel size in step. The size lives in the engine,
 * while the mode and the four rotation permissions live here. setSize may change the mode to suit
 * a new shape, and setOrientation may swap the sides to suit a new mode. The setters return early
 * when nothing changes and otherwise end in traceState, which writes the whole state as one event.
 */
#include "engine/app/screen.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

bool isLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

}  // namespace

std::string_view orientationName(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait:
            return "Portrait";
        case ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
        case ScreenOrientation::AutoRotation:
            return "AutoRotation";
    }
    return "Unknown";
}

// The order inside allow_ is fixed: the accessors and traceState reach the permissions by index 0
// to 3.
Screen::Screen(Engine& engine, ScreenSettings s)
    : engine_(engine),
      orientation_(s.orientation),
      allow_{s.autorotateToPortrait, s.autorotateToPortraitUpsideDown, s.autorotateToLandscapeLeft,
             s.autorotateToLandscapeRight} {}

// The engine holds the size as floating point, so it is rounded to the nearest pixel: 1079.6 reads
// as 1080.
int Screen::width() const {
    return static_cast<int>(std::lround(engine_.screenSize().x));
}
int Screen::height() const {
    return static_cast<int>(std::lround(engine_.screenSize().y));
}

void Screen::setSize(int w, int h) {
    if (w <= 0 || h <= 0)
        throw std::invalid_argument("screen size must be positive, got " + std::to_string(w) + "x" +
                                    std::to_string(h));
    if (w == width() && h == height()) return;
    engine_.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
    bool portrait = h >= w;
    // The two sides are equal when mode and shape disagree. For 1920x1080 under Portrait both are
    // false, so the mode becomes LandscapeLeft. A mode that already fits, such as LandscapeRight,
    // is kept, and a square counts as portrait.
    if (orientation_ != ScreenOrientation::AutoRotation && isLandscape(orientation_) == portrait)
        orientation_ = portrait ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    traceState();
}

void Screen::setOrientation(ScreenOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    if (o != ScreenOrientation::AutoRotation) {
        // LandscapeLeft on 1080x1920 swaps the size to 1920x1080. The engine is set directly,
        // since going through setSize would trace the change a second time.
        int w = width(), h = height();
        bool portrait = h >= w;
        // A square screen already fits both shapes.
        if (w != h && isLandscape(o) == portrait)
            engine_.setScreenSize({static_cast<float>(h), static_cast<float>(w)});
    }
    traceState();
}

// `which` indexes allow_ unchecked, so it must be 0 to 3.
void Screen::setAllowed(int which, bool on) {
    if (allow_[which] == on) return;
    allow_[which] = on;
    traceState();
}

void Screen::traceState() {
    if (auto ev = engine_.trace().event(trace_events::screen, nullptr))
        ev.str("orientation", orientationName(orientation_))
            .boolean("autorotateToPortrait", allow_[0])
            .boolean("autorotateToPortraitUpsideDown", allow_[1])
            .boolean("autorotateToLandscapeLeft", allow_[2])
            .boolean("autorotateToLandscapeRight", allow_[3])
            .integer("width", width())
            .integer("height", height());
}

}  // namespace engine
