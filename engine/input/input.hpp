// Touches, back key and accelerometer of the frame, fed by a host and sampled once per frame.
#pragma once

#include <vector>

#include "engine/math/math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

const char* toString(TouchPhase phase);

/// One finger on the screen in this frame. Positions are screen pixels, origin bottom left.
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};
};

/// The input of the current frame. Hosts feed raw events at any time; the engine samples them
/// at the start of each frame, so that every component of a frame sees the same touches.
class Input {
  public:
    // Host side: raw events, applied at the next sample().
    void pointerDown(int id, Vec2 position);
    void pointerMove(int id, Vec2 position);
    void pointerUp(int id, Vec2 position);
    void pointerCancel(int id);
    void pressBack();
    /// The accelerometer reads this, in units of g, gravity included, until it is set again.
    void setAcceleration(Vec3 g);

    /// Turns the queued events into this frame's touches. Called by the engine (frame step 2).
    void sample();

    // Game side.
    /// The touches of the frame that the UI did not take: what the world's scripts react to.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// Every touch of the frame, those the UI took included (for the UI itself, and hosts).
    const std::vector<Touch>& allTouches() const { return all_; }
    /// The UI takes the finger `id` (it began on a control): from now until it lifts, its
    /// touches are left out of touches(). Called at frame step 4, before the frame ticks.
    void claim(int id);
    /// When off, at most one touch is reported: the first finger down, until it lifts.
    void setMultiTouchEnabled(bool on) { multiTouch_ = on; }
    bool multiTouchEnabled() const { return multiTouch_; }
    /// True in the one frame after the back key went down.
    bool backKeyDown() const { return backDown_; }
    Vec3 acceleration() const { return acceleration_; }

    /// Forgets every finger and queued event (a host losing focus, a test starting over).
    void reset();

  private:
    enum class Kind { Down, Move, Up, Cancel };
    struct Event {
        Kind kind;
        int id;
        Vec2 position;
    };
    struct Finger {
        int id;
        Vec2 position;
        TouchPhase phase;
    };

    Finger* finger(int id);

    std::vector<Event> queue_;
    std::vector<Event> deferred_;
    std::vector<Finger> fingers_;
    std::vector<Touch> all_;
    std::vector<Touch> touches_;
    std::vector<int> claimed_;
    bool multiTouch_ = true;
    int primary_ = -1;
    bool backQueued_ = false;
    bool backDown_ = false;
    Vec3 acceleration_{0, -1, 0};
};

}  // namespace engine
