// Ray and segment tests against the colliders of one engine, kept in a per-engine service.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Collider;

/// A half line; the direction need not be of unit length (tests normalise it).
struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
};

struct RaycastHit {
    Ref<Collider> collider;
    Ref<GameObject> object;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  ///< unit outward normal of the surface at `point`
    float distance = 0;    ///< world units along the ray from its origin
};

/// A hit without handles, for hot loops (particles): valid until the end of the frame.
struct RawHit {
    Collider* collider = nullptr;
    float distance = 0;
    Vec3 normal{0, 0, 0};
};

/// The colliders that ray tests see: those enabled on active objects. They enter on enable and
/// leave on disable or destroy. A bounding-volume tree over them (boxes around their bounding
/// spheres) is rebuilt at the first test after one came or went, and refitted for those that
/// moved since the last test, so a test reads only the colliders its ray passes near.
///
/// The rule at the boundary: a shape is closed, so a ray that touches its surface (grazes an
/// edge, runs along a face, is tangent to a sphere) hits it; a ray whose origin is inside a shape
/// does not hit that shape; a hit exactly at the maximum distance counts. Equal distances go to
/// the collider that entered the world first. The arithmetic is fixed, so the same input gives
/// the same answer on every run.
class PhysicsWorld : public Service {
  public:
    /// The engine's world, created on first use.
    static PhysicsWorld& of(Engine& engine);

    /// The nearest hit within `maxDistance` (world units), or none.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const;
    /// The first hit on the segment from `from` to `to`, or none.
    std::optional<RaycastHit> linecast(Vec3 from, Vec3 to) const;
    /// The nearest hit along a unit `direction`; no handles are made. False when nothing is hit.
    bool cast(Vec3 origin, Vec3 unitDirection, float maxDistance, RawHit& out) const;

    std::size_t size() const { return entries_.size(); }
    /// Changes whenever a collider enters or leaves: answers kept from an earlier test are stale.
    std::uint64_t version() const { return version_; }
    bool contains(const Collider& c) const;

    // Called by colliders.
    void add(Collider& c);
    void remove(Collider& c);
    /// Its pose or shape changed: its box is refitted before the next test.
    void moved(Collider& c);

  private:
    struct Entry {
        Collider* collider;
        const Transform* transform;  // the collider's object's, kept here to spare a lookup
        std::uint64_t serial;
    };
    struct Node {
        Vec3 lo{0, 0, 0}, hi{0, 0, 0};
        int left = -1, right = -1;  // children; both -1 for a leaf
        int entry = -1;             // a leaf's entry
        int parent = -1;
    };
    std::optional<RaycastHit> toHit(const Ray& ray, Vec3 unitDirection, const RawHit& raw) const;
    /// The tree as the colliders stand now: rebuilt after a change of membership, else refitted.
    void refreshTree() const;
    void rebuildTree() const;
    int build(std::uint32_t* begin, std::uint32_t* end, int parent) const;
    /// The entry's box, false when it cannot be boxed (not finite, or a shape that is never hit).
    bool boxOf(const Entry& e, Vec3& lo, Vec3& hi) const;
    /// The entry's test against the ray, keeping the nearest hit so far in `out`.
    void test(const Entry& e, Vec3 origin, Vec3 dir, float& limit, bool& found,
              std::uint64_t& bestSerial, RawHit& out) const;

    std::vector<Entry> entries_;
    mutable std::vector<Node> nodes_;
    mutable std::vector<Vec3> boxes_;             // by entry: lo, hi
    mutable std::vector<std::uint32_t> loose_;    // entries outside the tree: tested by every ray
    mutable std::vector<std::uint32_t> scratch_;  // building, and the walk's stack
    mutable std::vector<Collider*> moved_;
    mutable bool treeDirty_ = true;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t version_ = 0;
};

/// The nearest collider hit by `ray` within `maxDistance`, enabled colliders on active objects
/// only.
std::optional<RaycastHit> raycast(Engine& engine, const Ray& ray, float maxDistance);
/// The first collider on the segment from `from` to `to`.
std::optional<RaycastHit> linecast(Engine& engine, Vec3 from, Vec3 to);

}  // namespace engine
