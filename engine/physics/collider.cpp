/*
 * Turns a collider's local numbers and its object's matrix into a world shape, and finds where a
 * unit-direction ray enters it. worldShape() calls rebuild() when a setter has cleared the cache
 * or the matrix differs; mayHit() then rejects by bounding sphere and exact() solves the shape at
 * hand. raycast() takes this path for one collider, and PhysicsWorld runs the same steps for its
 * entries. The cache is mutable, so even const tests write to it.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"

namespace engine {

namespace {

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Where a unit-direction ray from outside enters a sphere: the smaller root, if not behind.
// Computed from the perpendicular offset, which keeps far rays accurate.
bool enterSphere(Vec3 o, Vec3 d, Vec3 c, float r, float& t) {
    Vec3 oc = o - c;
    float b = glm::dot(oc, d);
    Vec3 perp = oc - b * d;
    // The square of half the chord that the line cuts through the sphere. With o = (0, 0, -5), d =
    // (0, 0, 1), c at zero and r = 1: b = -5, perp = 0, h = 1, so t = 5 - 1 = 4.
    float h = r * r - glm::dot(perp, perp);
    if (!(h >= 0)) return false;  // tangent (h == 0) counts
    t = -b - std::sqrt(h);
    return t >= 0;
}

float distanceToSegment2(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float s = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec3 q = a + s * ab - p;
    return glm::dot(q, q);
}

// A sphere of radius 0 is hit at its own centre, where the offset has no direction; callers pass
// the reversed ray for that case.
Vec3 unitOr(Vec3 v, Vec3 fallback) {
    float len = glm::length(v);
    return len > 0 && std::isfinite(len) ? v / len : fallback;
}

}  // namespace

Collider::~Collider() {
    leaveWorld();
}

void Collider::onEnable() {
    PhysicsWorld::of(engine()).add(*this);
}
void Collider::onDisable() {
    leaveWorld();
}
void Collider::onDestroy() {
    leaveWorld();
}

// The world holds a plain pointer to this collider, so it must be out of the list before it dies.
// remove() clears membership_.world, so later calls do nothing.
void Collider::leaveWorld() {
    if (membership_.world) membership_.world->remove(*this);
}

Vec3 Collider::worldCenter() const {
    return gameObject().transform().transformPoint(center_);
}

void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2)
        throw std::invalid_argument(describe() +
                                    ": direction must be 0, 1 or 2 (the x, y or z axis), not " +
                                    std::to_string(axis));
    direction_ = axis;
    changed();
}

void Collider::rebuild(const Mat4& m) const {
    Cache& c = cache_;
    c.matrix = m;
    c.valid = true;
    const Mat3 basis(m);
    const Vec3 world = Vec3(m * Vec4(center_, 1));
    const float len[3] = {glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])};
    c.bound = world;
    switch (shape_) {
        case Shape::Box: {
            Vec3 half = glm::abs(static_cast<const BoxCollider&>(*this).size()) * 0.5f;
            c.lo = center_ - half;
            c.hi = center_ + half;
            float det = glm::determinant(basis);
            // A basis with no volume has no usable inverse; toLocal is then left as it was, and
            // solid keeps the tests from reading it.
            c.solid = std::isfinite(det) && std::abs(det) > 1e-30f && finite(world) && finite(half);
            if (c.solid) {
                c.toLocal = glm::inverse(basis);
                c.toLocalOffset = -(c.toLocal * Vec3(m[3]));
            }
            // The sum of the half edges in world space reaches each corner even under shear, where
            // one diagonal grows longer.
            c.boundRadius = len[0] * half.x + len[1] * half.y + len[2] * half.z;
            break;
        }
        case Shape::Sphere: {
            float r = static_cast<const SphereCollider&>(*this).radius();
            c.radius = std::max(0.0f, r) * std::max({len[0], len[1], len[2]});
            c.boundRadius = c.radius;
            c.solid = finite(world) && std::isfinite(c.radius);
            break;
        }
        case Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(*this);
            int axis = cap.direction();
            float axial = len[axis];
            float radial = std::max(len[(axis + 1) % 3], len[(axis + 2) % 3]);
            c.radius = std::max(0.0f, cap.radius()) * radial;
            // Half the full length, caps included, and at least the radius. Height 2 and radius
            // 0.5 at scale 1 give half = 1, so a and b lie 0.5 from the centre.
            float half = std::max(std::max(0.0f, cap.height()) * axial * 0.5f, c.radius);
            Vec3 dir = axial > 0 ? basis[axis] / axial : Vec3(0);
            c.a = world - dir * (half - c.radius);
            c.b = world + dir * (half - c.radius);
            c.boundRadius = half;
            c.solid = finite(c.a) && finite(c.b) && std::isfinite(c.radius);
            break;
        }
    }
}

bool Collider::intersect(Vec3 o, Vec3 d, float maxT, float& t, Vec3& normal) const {
    const Cache& s = worldShape(gameObject().transform());
    return s.solid && mayHit(s, o, d, maxT) && exact(s, o, d, maxT, t, normal);
}

bool Collider::exact(const Cache& s, Vec3 o, Vec3 d, float maxT, float& t, Vec3& normal) const {
    if (shape_ == Shape::Sphere) {
        Vec3 oc = o - s.bound;
        // Strictly less, so an origin on the surface is not inside and can still hit at distance
        // 0.
        if (glm::dot(oc, oc) < s.radius * s.radius) return false;  // starts inside
        if (!enterSphere(o, d, s.bound, s.radius, t) || !(t <= maxT)) return false;
        normal = unitOr(o + t * d - s.bound, -d);
        return true;
    }

    if (shape_ == Shape::Box) {
        Vec3 lo = s.toLocal * o + s.toLocalOffset;
        // Not normalised again, so t stays in world units. For a unit box at the origin scaled by
        // 2 and a ray from z = -5 along +z: local origin -2.5, local direction 0.5, entry (-0.5 +
        // 2.5) / 0.5 = 4, the world distance to the face at -1.
        Vec3 ld = s.toLocal * d;
        float enter = -std::numeric_limits<float>::infinity();
        float exit = std::numeric_limits<float>::infinity();
        int axis = -1;
        float side = 0;
        for (int i = 0; i < 3; ++i) {
            if (ld[i] == 0) {
                // Parallel to this pair of faces: inside the slab or not, faces included.
                if (!(lo[i] >= s.lo[i] && lo[i] <= s.hi[i])) return false;
                continue;
            }
            float t1 = (s.lo[i] - lo[i]) / ld[i];
            float t2 = (s.hi[i] - lo[i]) / ld[i];
            float near = std::min(t1, t2), far = std::max(t1, t2);
            // The ray is inside once it has passed the last near face, so the largest near wins
            // and names the face hit. On an exact edge the lower axis keeps it.
            if (near > enter) {
                enter = near;
                axis = i;
                side = ld[i] > 0 ? -1.0f : 1.0f;
            }
            exit = std::min(exit, far);
        }
        // A negative enter means the origin is already past the entry face. The negated
        // comparisons also turn NaN away.
        if (axis < 0 || !(enter <= exit) || !(enter >= 0) || !(enter <= maxT)) return false;
        t = enter;
        // The face normal goes to world space by the inverse transpose of the object's basis.
        Vec3 n(s.toLocal[0][axis], s.toLocal[1][axis], s.toLocal[2][axis]);
        normal = unitOr(n * side, -d);
        return true;
    }

    // Capsule: the body (an infinite cylinder entered between the ends) or one of the two caps.
    if (distanceToSegment2(o, s.a, s.b) < s.radius * s.radius) return false;  // starts inside
    float best = std::numeric_limits<float>::infinity();
    Vec3 bestNormal = -d;
    Vec3 ab = s.b - s.a;
    float length = glm::length(ab);
    if (length > 0) {
        Vec3 u = ab / length;
        Vec3 oa = o - s.a;
        // Ray and origin are split into parts along the axis and across it; the across parts alone
        // give the cylinder as A*t*t + 2*B*t + C = 0.
        float du = glm::dot(d, u), ou = glm::dot(oa, u);
        Vec3 dp = d - du * u, op = oa - ou * u;
        float A = glm::dot(dp, dp);
        if (A > 0) {
            float B = glm::dot(op, dp);
            float C = glm::dot(op, op) - s.radius * s.radius;
            float h = B * B - A * C;
            if (h >= 0) {
                float tb = (-B - std::sqrt(h)) / A;
                float y = ou + tb * du;
                // y is the height along the axis at entry; outside 0..length the cylinder is not
                // part of the capsule and a cap decides.
                if (tb >= 0 && y >= 0 && y <= length) {
                    best = tb;
                    bestNormal = unitOr(op + tb * dp, -d);
                }
            }
        }
    }
    // Whole spheres are tested: the part of a sphere within the body is not reached before the
    // body itself, and the smaller distance wins.
    for (Vec3 cap : {s.a, s.b}) {
        float tc;
        if (enterSphere(o, d, cap, s.radius, tc) && tc < best) {
            best = tc;
            bestNormal = unitOr(o + tc * d - cap, -d);
        }
    }
    if (!(best <= maxT)) return false;
    t = best;
    normal = bestNormal;
    return true;
}

std::optional<RaycastHit> Collider::raycast(const Ray& ray, float maxDistance) const {
    float len = glm::length(ray.direction);
    if (!(len > 0) || !std::isfinite(len) || !(maxDistance >= 0)) return std::nullopt;
    Vec3 d = ray.direction / len;
    float t;
    Vec3 n;
    if (!intersect(ray.origin, d, maxDistance, t, n)) return std::nullopt;
    RaycastHit hit;
    hit.collider = refAs(const_cast<Collider*>(this));
    hit.object = gameObject().ref();
    hit.point = ray.origin + t * d;
    hit.normal = n;
    hit.distance = t;
    return hit;
}

}  // namespace engine
