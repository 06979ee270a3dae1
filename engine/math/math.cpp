#include "engine/math/math.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

float wrapDegrees(float d) {
    float w = std::fmod(d, 360.0f);
    if (w < 0) w += 360.0f;
    // fmod of a value just below zero can round up to 360 itself
    return w >= 360.0f ? 0.0f : w + 0.0f;  // + 0 turns -0 into 0
}
}  // namespace

Quat eulerToQuat(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 quatToEuler(Quat q) {
    Mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row]
    auto at = [&](int row, int col) { return m[col][row]; };
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999995f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: z and y turn about the same axis; put it all in y.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)),
            wrapDegrees(glm::degrees(z))};
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    if (t >= 1) return b;
    return a + (b - a) * t;
}

float lerp(float a, float b, float t) {
    t = clamp01(t);
    return a + (b - a) * t;
}

float angleBetween(Quat a, Quat b) {
    float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

}  // namespace engine
