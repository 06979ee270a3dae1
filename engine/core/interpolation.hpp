// The interpolation routine every moving part uses: t grows by dt / time each frame, the value
// is set at t clamped to [0, 1], and the routine ends on the frame after t reached 1.
#pragma once

#include <algorithm>
#include <limits>

#include "engine/core/engine.hpp"

namespace engine {

/// One step of an interpolation's t: t grows by dt × rate; a t within 1e-5 of 1 counts as 1, so
/// that rounding in the sum of equal steps never costs a frame (12 steps of 1/12 reach 1). A rate
/// that is not finite (a time of 0) reaches 1 at once.
inline float stepT(float t, double dt, float rate) {
    float next = t + static_cast<float>(dt) * rate;
    if (!(next == next) || next > 1.0f - 1e-5f) next = t >= 1.0f ? t : 1.0f;
    return next;
}

/// Calls `apply(t)` with t clamped to [0, 1]: first inside the starting call, then once a frame
/// until t has reached 1; ends on the next frame. A time of 0 or less applies 1 at once. The
/// callable lives in the routine's own frame: a step costs no type-erased call and a start no
/// allocation of its own.
template <class Apply>
Routine interpolate(Engine& engine, float time, Apply apply) {
    float t = 0;
    const float rate = time > 0 ? 1.0f / time : std::numeric_limits<float>::infinity();
    do {
        t = stepT(t, engine.deltaTime(), rate);
        apply(std::clamp(t, 0.0f, 1.0f));
        co_await nextFrame();
    } while (t < 1);
}

/// Moves an object's local position from `from` to `to` in `time` seconds (linear).
Routine moveLocalPosition(GameObject& object, Vec3 from, Vec3 to, float time);
/// Turns an object's world rotation from `from` to `to` in `time` seconds (nlerp).
Routine turnWorldRotation(GameObject& object, Quat from, Quat to, float time);

}  // namespace engine
