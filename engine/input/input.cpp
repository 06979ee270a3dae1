/*
 * Turns raw pointer and back-key events into one fixed set of touches per frame. The pointer calls
 * only append to a queue; sample() ages the fingers kept from the last frame, applies the queue in
 * order and rebuilds the two touch lists. claim() must follow sample() within a frame, because it
 * edits the list that sample() has just built.
 */
#include "engine/input/input.hpp"

#include <algorithm>

namespace engine {

const char* toString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    // Reached only by a value outside the enum.
    return "?";
}

void Input::pointerDown(int id, Vec2 p) {
    queue_.push_back({Kind::Down, id, p});
}
void Input::pointerMove(int id, Vec2 p) {
    queue_.push_back({Kind::Move, id, p});
}
void Input::pointerUp(int id, Vec2 p) {
    queue_.push_back({Kind::Up, id, p});
}
void Input::pointerCancel(int id) {
    // Carries no position: the cancelled finger keeps its last one.
    queue_.push_back({Kind::Cancel, id, {}});
}
// A flag and not a count, so several presses between two samples show as one.
void Input::pressBack() {
    backQueued_ = true;
}
// Bypasses the queue, so a new value is visible at once, even in the middle of a frame.
void Input::setAcceleration(Vec3 g) {
    acceleration_ = g;
}

// The pointer goes stale when fingers_ grows or shrinks, which is why sample() looks the finger up
// again for each event.
Input::Finger* Input::finger(int id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void Input::sample() {
    if (fingers_.empty() && queue_.empty() && deferred_.empty()) {
        // Nothing down and nothing came: the common frame, without the bookkeeping below.
        claimed_.clear();
        primary_ = -1;
        all_.clear();
        touches_.clear();
        backDown_ = backQueued_;
        backQueued_ = false;
        return;
    }
    // Fingers that ended last frame are gone now, and so is the UI's claim on them.
    std::erase_if(fingers_, [](const Finger& f) {
        return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Cancelled;
    });
    // Runs before new events are applied, so a finger that reuses a lifted id starts unclaimed.
    std::erase_if(claimed_, [&](int id) { return !finger(id); });
    for (auto& f : fingers_) f.phase = TouchPhase::Stationary;

    // A finger that went down and up between two frames still shows its began phase first: its
    // lifting waits for the next frame, with any events queued after it.
    std::vector<Event> events;
    // Deferred events are older than the queued ones and go first; the swap also leaves deferred_
    // empty for this pass.
    events.swap(deferred_);
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        Finger* f = finger(e.id);
        // With Down 1, Up 1, Down 2 queued, this frame shows only finger 1 as began. The next one
        // shows finger 1 ended and finger 2 began.
        if (f && f->phase == TouchPhase::Began && (e.kind == Kind::Up || e.kind == Kind::Cancel)) {
            deferred_.assign(events.begin() + static_cast<long>(i), events.end());
            break;
        }
        switch (e.kind) {
            case Kind::Down:
                if (!f) fingers_.push_back({e.id, e.position, TouchPhase::Began});
                break;
            case Kind::Move:
                if (f && f->position != e.position) {
                    f->position = e.position;
                    // A finger that lands and slides within one frame stays Began, at its newest
                    // position.
                    if (f->phase != TouchPhase::Began) f->phase = TouchPhase::Moved;
                }
                break;
            case Kind::Up:
                // An Up for an unknown finger is ignored, such as one that arrives after reset().
                if (f) {
                    f->position = e.position;
                    f->phase = TouchPhase::Ended;
                }
                break;
            case Kind::Cancel:
                if (f) f->phase = TouchPhase::Cancelled;
                break;
        }
    }

    // A lifted primary finger keeps its role through the frame that reports it ended. After that
    // the longest-held remaining finger takes over, since fingers_ is in landing order.
    if (primary_ >= 0 && !finger(primary_)) primary_ = -1;
    if (primary_ < 0 && !fingers_.empty()) primary_ = fingers_.front().id;

    all_.clear();
    touches_.clear();
    for (const auto& f : fingers_) {
        if (!multiTouch_ && f.id != primary_) continue;
        all_.push_back({f.id, f.phase, f.position});
        if (std::find(claimed_.begin(), claimed_.end(), f.id) == claimed_.end())
            touches_.push_back(all_.back());
    }

    backDown_ = backQueued_;
    backQueued_ = false;
}

// Edits touches_ at once for the current frame, while the stored id makes later samples leave the
// finger out.
void Input::claim(int id) {
    if (std::find(claimed_.begin(), claimed_.end(), id) == claimed_.end()) claimed_.push_back(id);
    std::erase_if(touches_, [id](const Touch& t) { return t.id == id; });
}

// Fingers vanish without an ended or cancelled touch. The multi-touch setting and the acceleration
// are kept.
void Input::reset() {
    queue_.clear();
    deferred_.clear();
    fingers_.clear();
    all_.clear();
    touches_.clear();
    claimed_.clear();
    primary_ = -1;
    backQueued_ = backDown_ = false;
}

}  // namespace engine
