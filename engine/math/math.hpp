// Math types of the engine (glm) and the few helpers game code needs.
#pragma once

#include <algorithm>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

/// An RGBA colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
};

/// Whether rotate() turns about world axes or about the object's own axes.
enum class Space { World, Self };

/// Euler angles in degrees to a rotation. Convention: the rotation turns about z first, then x,
/// then y (q = qy * qx * qz), all about fixed axes; so (0, 0, 35) is 35 degrees about z.
Quat eulerToQuat(Vec3 degrees);

/// A rotation to Euler angles in degrees, each in [0, 360), in the convention of eulerToQuat.
Vec3 quatToEuler(Quat q);

/// Linear interpolation with t clamped to [0, 1].
Vec3 lerp(Vec3 a, Vec3 b, float t);
float lerp(float a, float b, float t);

/// The identity rotation.
inline Quat identityQuat() {
    return Quat(1, 0, 0, 0);
}

/// Normalised linear interpolation of unit quaternions on the shorter arc, t clamped to [0, 1].
/// Inline: every turning part calls it once a frame.
inline Quat nlerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t >= 1) return b;  // the end value exactly, not a rounding of it
    if (glm::dot(a, b) < 0) b = -b;
    Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
           a.z + (b.z - a.z) * t);
    float len = glm::length(q);
    return len > 0 ? q / len : identityQuat();
}

/// The angle in degrees between two rotations (0 when they are the same attitude).
float angleBetween(Quat a, Quat b);

}  // namespace engine
