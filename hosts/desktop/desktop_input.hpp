// The window's events as the engine's input: mouse and touch screen as touches, back key, shake
// key, the accelerometer. Lacks: game controllers, text entry, a gyroscope.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "engine/input/input.hpp"

namespace desktop {

/// The window in points (what mouse events use) and its drawable in pixels (the engine's screen).
struct Viewport {
    int windowWidth = 1;
    int windowHeight = 1;
    int pixelWidth = 1;
    int pixelHeight = 1;
};

/// One finger at a time, like a phone game with multi-touch off: while the mouse button or a
/// finger is down, other presses are ignored until it lifts. SDL's y goes down; the engine's
/// touches start at the bottom left of the drawable.
class DesktopInput {
  public:
    /// What the host must do about the window after an event.
    /// Hide: minimised or sent to the background (a phone's home screen); Show: back again.
    enum class Request { None, Quit, Resized, TurnWindow, Hide, Show };

    /// The accelerometer while the shake key (space) is held: about 3 g, as a hard shake reads.
    static constexpr engine::Vec3 kShaken{1.2f, -2.75f, 0.2f};
    /// A phone held upright and still.
    static constexpr engine::Vec3 kAtRest{0, -1, 0};

    /// Feeds one event into `input`. `userInput` off (scripted runs) ignores the mouse, touches
    /// and keys, but still reports closing, resizing, hiding and showing.
    Request handle(const SDL_Event& event, engine::Input& input, const Viewport& view,
                   bool userInput = true);

    /// This frame's accelerometer in g: the shake while the shake key is held, otherwise the
    /// sensor's last reading when the machine has one, otherwise kAtRest.
    engine::Vec3 acceleration() const;
    void setSensorReading(std::optional<engine::Vec3> g) { sensor_ = g; }
    bool shaking() const { return shaking_; }
    bool touching() const { return active_ != Source::None; }

    /// An SDL accelerometer reading (m/s², a device at rest reads +1 g away from the ground) in
    /// the engine's convention (g, a phone upright at rest reads (0, -1, 0)).
    static engine::Vec3 fromSensor(const float metresPerSecond2[3]);

  private:
    enum class Source { None, Mouse, Finger };

    engine::Vec2 mousePoint(int x, int y, const Viewport& view) const;
    engine::Vec2 fingerPoint(float x, float y, const Viewport& view) const;
    void begin(engine::Input& input, Source source, engine::Vec2 at);
    void end(engine::Input& input, engine::Vec2 at);
    void cancel(engine::Input& input);

    Source active_ = Source::None;
    SDL_TouchID touchDevice_ = 0;
    SDL_FingerID finger_ = 0;
    int touchId_ = 0;
    int nextTouchId_ = 1;
    engine::Vec2 last_{0, 0};
    bool shaking_ = false;
    std::optional<engine::Vec3> sensor_;
};

/// The machine's accelerometer through SDL's sensors, when it has one.
class Accelerometer {
  public:
    /// Opens the first accelerometer SDL lists; none is no error (most desktops have none).
    Accelerometer();
    ~Accelerometer();
    Accelerometer(const Accelerometer&) = delete;
    Accelerometer& operator=(const Accelerometer&) = delete;

    bool present() const { return sensor_ != nullptr; }
    /// The latest reading in the engine's convention; empty without a sensor.
    std::optional<engine::Vec3> read() const;

  private:
    SDL_Sensor* sensor_ = nullptr;
    bool subsystem_ = false;
};

}  // namespace desktop
