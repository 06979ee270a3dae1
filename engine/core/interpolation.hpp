// The interpolation routine every moving part uses: t grows by dt / time each frame, the value
// is set at t clamped to [0, 1], and the routine ends on the frame after t reached 1.
#pragma once

#include <functional>

#include "engine/core/engine.hpp"

namespace engine {

/// Calls `apply(t)` with t clamped to [0, 1]: first inside the starting call, then once a frame
/// until t has reached 1; ends on the next frame. A time of 0 or less applies 1 at once.
Routine interpolate(Engine& engine, float time, std::function<void(float t)> apply);

/// Moves an object's local position from `from` to `to` in `time` seconds (linear).
Routine moveLocalPosition(GameObject& object, Vec3 from, Vec3 to, float time);
/// Turns an object's world rotation from `from` to `to` in `time` seconds (nlerp).
Routine turnWorldRotation(GameObject& object, Quat from, Quat to, float time);

}  // namespace engine
