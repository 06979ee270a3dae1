// Colliders: boxes, spheres and capsules in their object's world pose, for ray and segment tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

/// The base of the three shapes. Scale is honoured: a box becomes the oriented (even sheared)
/// box its object's matrix makes of it; spheres and capsules grow by the largest absolute scale
/// across them. A box whose object is scaled to zero on an axis is flat and never hit.
///
/// The shape's numbers are set through setters, so that a ray test knows without looking whether
/// they changed; it compares the object's matrix with the one it last built the shape from.
class Collider : public Component {
  public:
    enum class Shape : std::uint8_t { Box, Sphere, Capsule };

    Shape shape() const { return shape_; }
    /// The shape's centre in its object's local space.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c) {
        center_ = c;
        changed();
    }
    /// The shape's centre in world space.
    Vec3 worldCenter() const;
    /// This collider alone, whether or not it is enabled: where `ray` enters it within
    /// `maxDistance`, by the rule of PhysicsWorld.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const;

    ~Collider() override;

  protected:
    explicit Collider(Shape shape) : shape_(shape) {}
    Collider(const Collider&) = default;
    /// The shape's numbers changed: the world shape is rebuilt at the next test.
    void changed() {
        cache_.valid = false;
        if (membership_.world) membership_.world->moved(*this);
    }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onMoved() override {
        if (membership_.world) membership_.world->moved(*this);
    }

  private:
    friend class PhysicsWorld;

    // The world shape. What every test reads (the matrix it was built from, the bounding
    // sphere, the flags) comes last, together in one or two cache lines.
    struct Cache {
        Mat3 toLocal{1.0f};  // box: world to local (inverse of the object's matrix)
        Vec3 toLocalOffset{0, 0, 0};
        Vec3 lo{0, 0, 0}, hi{0, 0, 0};  // box: local extent
        Vec3 a{0, 0, 0}, b{0, 0, 0};    // capsule: the ends of its core segment
        float radius = 0;               // sphere and capsule
        Mat4 matrix{0.0f};              // the object's matrix it was built from
        Vec3 bound{0, 0, 0};            // a sphere that holds the shape, for quick rejection
        float boundRadius = 0;
        bool valid = false;
        bool solid = false;  // false: degenerate, never hit
    };
    // Membership in a world; a copy (of a template object) starts outside any world.
    struct Membership {
        PhysicsWorld* world = nullptr;
        std::uint32_t slot = 0;
        int leaf = -1;       // its node in the world's tree, -1 when it is outside the tree
        bool moved = false;  // waiting in the world's list of moved colliders
        Ref<Collider> self;
        Ref<GameObject> object;
        Membership() = default;
        Membership(const Membership&) {}
        Membership& operator=(const Membership&) { return *this; }
    };

    const Cache& worldShape(const Transform& t) const;
    void rebuild(const Mat4& m) const;
    /// Whether the unit-direction ray may reach the shape's bounding sphere within `maxT`: a
    /// cheap test with a margin wider than its rounding, so it never turns away a real hit.
    static bool mayHit(const Cache& s, Vec3 o, Vec3 d, float maxT);
    /// Where the ray enters the shape, at most `maxT` away.
    bool exact(const Cache& s, Vec3 o, Vec3 d, float maxT, float& t, Vec3& normal) const;
    bool intersect(Vec3 o, Vec3 d, float maxT, float& t, Vec3& normal) const;
    void leaveWorld();

    Shape shape_;
    Vec3 center_{0, 0, 0};
    Membership membership_;
    mutable Cache cache_;
};

/// A box of `size` (edge lengths, local) around `center`, oriented with its object.
class BoxCollider : public Collider {
  public:
    static constexpr std::string_view kType = "BoxCollider";
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size() const { return size_; }
    /// Negative lengths count as their size.
    void setSize(Vec3 s) {
        size_ = s;
        changed();
    }

  private:
    Vec3 size_{1, 1, 1};
};

/// A sphere of `radius` around `center`.
class SphereCollider : public Collider {
  public:
    static constexpr std::string_view kType = "SphereCollider";
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius() const { return radius_; }
    /// A negative radius counts as 0.
    void setRadius(float r) {
        radius_ = r;
        changed();
    }

  private:
    float radius_ = 0.5f;
};

/// A capsule of total `height` (caps included) and `radius` along a local axis: a sphere when
/// the height is less than twice the radius.
class CapsuleCollider : public Collider {
  public:
    static constexpr std::string_view kType = "CapsuleCollider";
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        changed();
    }
    float height() const { return height_; }
    void setHeight(float h) {
        height_ = h;
        changed();
    }
    /// The local axis: 0 = x, 1 = y, 2 = z.
    int direction() const { return direction_; }
    /// Throws std::invalid_argument for anything but 0, 1 or 2.
    void setDirection(int axis);

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

// Inline: every ray test runs these for every collider in the world.

namespace detail {
// Bit for bit, so that a matrix rebuilt from the same numbers is the same (NaN included).
inline bool sameMatrix(const Mat4& a, const Mat4& b) {
#if defined(__SSE2__)
    const auto* pa = reinterpret_cast<const __m128i*>(&a);
    const auto* pb = reinterpret_cast<const __m128i*>(&b);
    __m128i diff =
        _mm_or_si128(_mm_or_si128(_mm_xor_si128(_mm_loadu_si128(pa), _mm_loadu_si128(pb)),
                                  _mm_xor_si128(_mm_loadu_si128(pa + 1), _mm_loadu_si128(pb + 1))),
                     _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(pa + 2), _mm_loadu_si128(pb + 2)),
                                  _mm_xor_si128(_mm_loadu_si128(pa + 3), _mm_loadu_si128(pb + 3))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF;
#else
    return std::memcmp(&a, &b, sizeof(Mat4)) == 0;
#endif
}
}  // namespace detail

inline const Collider::Cache& Collider::worldShape(const Transform& t) const {
    const Mat4& m = t.localToWorld();
    if (!cache_.valid || !detail::sameMatrix(m, cache_.matrix)) rebuild(m);
    return cache_;
}

inline bool Collider::mayHit(const Cache& s, Vec3 o, Vec3 d, float maxT) {
    Vec3 oc = o - s.bound;
    float b = glm::dot(oc, d);
    float c2 = glm::dot(oc, oc);
    float r = s.boundRadius * 1.0001f + 1e-6f;
    if (c2 - b * b > r * r + 1e-5f * c2) return false;  // the line passes wide of it
    if (-b * (1 - 1e-5f) - r > maxT) return false;      // it begins beyond reach
    if (b * (1 - 1e-5f) > r) return false;              // it lies wholly behind the origin
    return true;
}

}  // namespace engine
