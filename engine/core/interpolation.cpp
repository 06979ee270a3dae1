/*
 * Builds two timed movements on interpolate, each blending from a fixed start to a fixed end.
 */
#include "engine/core/interpolation.hpp"

namespace engine {

Routine moveLocalPosition(GameObject& object, Vec3 from, Vec3 to, float time) {
    return interpolate(object.engine(), time, [target = object.ref(), from, to](float t) {
        // The weak handle is tested at each step, so a destroyed object is skipped.
        if (target) target->transform().setLocalPosition(lerp(from, to, t));
    });
}

Routine turnWorldRotation(GameObject& object, Quat from, Quat to, float time) {
    return interpolate(object.engine(), time, [target = object.ref(), from, to](float t) {
        if (target) target->transform().setRotation(nlerp(from, to, t));
    });
}

}  // namespace engine
