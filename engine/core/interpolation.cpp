/*
 * Steps a coroutine once a frame from 0 to 1; the two movers pass it callbacks with a weak handle,
 * so a destroyed target is skipped while the routine runs on.
 */
#include "engine/core/interpolation.hpp"

#include <algorithm>
#include <limits>

namespace engine {

Routine interpolate(Engine& engine, float time, std::function<void(float t)> apply) {
    float t = 0;
    // A time of 0.5 s gives rate 2, so a 0.1 s frame adds 0.2 to t.
    const float rate = time > 0 ? 1.0f / time : std::numeric_limits<float>::infinity();
    do {
        t = stepT(t, engine.deltaTime(), rate);
        apply(std::clamp(t, 0.0f, 1.0f));
        co_await nextFrame();
    } while (t < 1);
}

Routine moveLocalPosition(GameObject& object, Vec3 from, Vec3 to, float time) {
    return interpolate(object.engine(), time, [target = object.ref(), from, to](float t) {
        if (target) target->transform().setLocalPosition(lerp(from, to, t));
    });
}

Routine turnWorldRotation(GameObject& object, Quat from, Quat to, float time) {
    return interpolate(object.engine(), time, [target = object.ref(), from, to](float t) {
        if (target) target->transform().setRotation(nlerp(from, to, t));
    });
}

}  // namespace engine
