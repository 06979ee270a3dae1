#include "engine/physics/physics_world.hpp"

#include <cmath>

#include "engine/physics/collider.hpp"

namespace engine {

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
    if (PhysicsWorld* w = engine.findService<PhysicsWorld>()) return *w;
    return engine.setService(std::make_unique<PhysicsWorld>());
}

bool PhysicsWorld::contains(const Collider& c) const {
    return c.membership_.world == this;
}

void PhysicsWorld::add(Collider& c) {
    if (c.membership_.world == this) return;
    if (c.membership_.world) c.membership_.world->remove(c);
    c.membership_.world = this;
    c.membership_.slot = static_cast<std::uint32_t>(entries_.size());
    // Handles are made once here, not per hit: a hit then costs no path lookup.
    c.membership_.self = c.refAs(&c);
    c.membership_.object = c.gameObject().ref();
    entries_.push_back({&c, &c.gameObject().transform(), nextSerial_++});
    ++version_;
}

void PhysicsWorld::remove(Collider& c) {
    if (c.membership_.world != this) return;
    std::uint32_t slot = c.membership_.slot;
    if (slot < entries_.size() && entries_[slot].collider == &c) {
        entries_[slot] = entries_.back();
        entries_[slot].collider->membership_.slot = slot;
        entries_.pop_back();
    }
    ++version_;
    c.membership_.world = nullptr;
    c.membership_.self = {};
    c.membership_.object = {};
}

bool PhysicsWorld::cast(Vec3 origin, Vec3 dir, float maxDistance, RawHit& out) const {
    bool found = false;
    std::uint64_t bestSerial = 0;
    float limit = maxDistance;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& e = entries_[i];
        // The loop chases pointers; asking a few entries ahead hides most of the waiting.
        if (i + 4 < count) {
            const Entry& ahead = entries_[i + 4];
            __builtin_prefetch(&ahead.collider->cache_.matrix);
            __builtin_prefetch(&ahead.collider->cache_.valid);
            __builtin_prefetch(ahead.transform);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead.transform) + 64);
        }
        const Collider& c = *e.collider;
        const Collider::Cache& s = c.worldShape(*e.transform);
        if (!s.solid || !Collider::mayHit(s, origin, dir, limit)) continue;
        float t;
        Vec3 n;
        if (!c.exact(s, origin, dir, limit, t, n)) continue;
        if (!found || t < limit || e.serial < bestSerial) {
            found = true;
            bestSerial = e.serial;
            limit = t;
            out.collider = e.collider;
            out.distance = t;
            out.normal = n;
        }
    }
    return found;
}

std::optional<RaycastHit> PhysicsWorld::toHit(const Ray& ray, Vec3 dir, const RawHit& raw) const {
    RaycastHit hit;
    hit.collider = raw.collider->membership_.self;
    hit.object = raw.collider->membership_.object;
    hit.point = ray.origin + raw.distance * dir;
    hit.normal = raw.normal;
    hit.distance = raw.distance;
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance) const {
    float len = glm::length(ray.direction);
    if (!(len > 0) || !std::isfinite(len) || !(maxDistance >= 0)) return std::nullopt;
    Vec3 dir = ray.direction / len;
    RawHit raw;
    if (!cast(ray.origin, dir, maxDistance, raw)) return std::nullopt;
    return toHit(ray, dir, raw);
}

std::optional<RaycastHit> PhysicsWorld::linecast(Vec3 from, Vec3 to) const {
    return raycast(Ray{from, to - from}, glm::length(to - from));
}

std::optional<RaycastHit> raycast(Engine& engine, const Ray& ray, float maxDistance) {
    if (const PhysicsWorld* w = engine.findService<PhysicsWorld>())
        return w->raycast(ray, maxDistance);
    return std::nullopt;
}

std::optional<RaycastHit> linecast(Engine& engine, Vec3 from, Vec3 to) {
    if (const PhysicsWorld* w = engine.findService<PhysicsWorld>()) return w->linecast(from, to);
    return std::nullopt;
}

}  // namespace engine
