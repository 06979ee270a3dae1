#include "weapons/revolver/gun_attitude.hpp"

#include "engine/core/interpolation.hpp"

namespace quindrel {

namespace {

// Composed through world rotations: against a parent at the identity this is the world rotation
// itself, to the last bit.
engine::Quat gunRotation(const engine::GameObject& part) {
    const engine::GameObject* gun = part.parent();
    return gun ? gun->transform().rotation() : engine::identityQuat();
}

}  // namespace

engine::Quat attitudeOnGun(const engine::GameObject& part) {
    return glm::inverse(gunRotation(part)) * part.transform().rotation();
}

engine::Routine turnOnGun(engine::GameObject& part, engine::Quat from, engine::Quat to,
                          float time) {
    return engine::interpolate(part.engine(), time, [target = part.ref(), from, to](float t) {
        if (target)
            target->transform().setRotation(gunRotation(*target) * engine::nlerp(from, to, t));
    });
}

}  // namespace quindrel
