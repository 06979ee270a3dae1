// The attitude of a moving part (trigger, hammer) against the gun it sits in: its parent. A part
// rests at the identity there, so it stays on the gun while a clip tilts the whole gun; a gun at
// the world's identity sees these as world rotations.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

/// The part's rotation against its parent (its world rotation when it has none).
engine::Quat attitudeOnGun(const engine::GameObject& part);

/// Turns the part from `from` to `to` against its parent in `time` seconds (nlerp), following
/// the parent's own turn at every step.
engine::Routine turnOnGun(engine::GameObject& part, engine::Quat from, engine::Quat to, float time);

}  // namespace quindrel
