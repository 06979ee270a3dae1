// What the animation player and the animator share: a clip's time under its wrap mode with the
// events it crossed, the clip's curves applied to an object hierarchy, and events sent to scripts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/renderer.hpp"

namespace engine {

/// A clip's time. Each instant of the clip belongs to exactly one advance: playing forwards an
/// advance covers [from, to), and the clip's end too when it reaches it; backwards (from, to],
/// and the start when it reaches it. So an event fires once per pass, at any speed and at a wrap.
struct Playhead {
    double time = 0;
    /// Clamp wrap: the end (+1) or the start (-1) where the head rests, its events fired.
    int pinned = 0;

    void reset(double t) {
        time = t;
        pinned = 0;
    }

    /// Moves by `delta` clip seconds (negative: backwards) over a clip of `length` under `wrap`,
    /// appending the indices of the events crossed, in the order they were crossed. Returns true
    /// when a "once" clip reached its end (the head then rests on it).
    bool advance(double delta, double length, WrapMode wrap, const std::vector<ClipEvent>& events,
                 std::vector<std::uint32_t>& crossed);
};

/// A clip's curves bound to the objects they animate below a root object.
class ClipBinding {
  public:
    /// Looks the curves' objects up below `root`; a path that is not there is skipped (and named
    /// once in the log).
    void bind(const AnimationClip& clip, GameObject& root);
    bool bound() const { return bound_; }
    /// Whether every curve found its object (and renderer) and they are still there.
    bool complete() const;
    void unbind() {
        targets_.clear();
        bound_ = false;
    }

    /// Applies the clip's values at `time`. A `weight` below 1 moves positions, rotations and
    /// scales that part of the way from where they are (for blending into a state).
    void apply(const AnimationClip& clip, float time, float weight = 1.0f);

  private:
    struct Target {
        Ref<GameObject> object;
        Ref<Renderer> renderer;
        std::uint32_t hint = 0;
        bool wantsRenderer = false;
    };
    std::vector<Target> targets_;
    bool bound_ = false;
    bool warned_ = false;
};

/// Calls animation events on the script components of a player's object through the registry.
class EventSender {
  public:
    /// Calls `event` of `clip` on every script component of `player`'s object that has the
    /// operation; an exception is logged with that component and the others still get the call.
    void send(Component& player, const AnimationClip& clip, const ClipEvent& event);

  private:
    bool warnedOnce(const std::string& key);
    std::vector<std::string> warned_;
};

}  // namespace engine
