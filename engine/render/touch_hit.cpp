#include "engine/render/touch_hit.hpp"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/physics_world.hpp"

namespace engine {

namespace {

// This frame's touch rays: every script that asks about one touch through one camera (the
// trigger, the hammer, the controller) shares one cast. An answer holds while the ray is the
// same bit for bit and no collider came or went.
struct TouchRays : Service {
    struct Entry {
        const Camera* camera;
        int touch;
        Ray ray;
        std::uint64_t world;
        Ref<GameObject> hit;
    };
    long long frame = -1;
    std::vector<Entry> entries;
};

bool sameRay(const Ray& a, const Ray& b) {
    return std::memcmp(&a.origin, &b.origin, sizeof(Vec3)) == 0 &&
           std::memcmp(&a.direction, &b.direction, sizeof(Vec3)) == 0;
}

}  // namespace

GameObject* touchedObject(Engine& engine, const Camera& camera, const Touch& touch) {
    PhysicsWorld* world = engine.findService<PhysicsWorld>();
    if (!world) return nullptr;
    Ray ray = camera.screenPointToRay(touch.position);
    TouchRays* rays = engine.findService<TouchRays>();
    if (!rays) rays = &engine.setService(std::make_unique<TouchRays>());
    if (rays->frame != engine.frameCount()) {
        rays->frame = engine.frameCount();
        rays->entries.clear();
    }
    for (TouchRays::Entry& e : rays->entries)
        if (e.camera == &camera && e.touch == touch.id && sameRay(e.ray, ray) &&
            e.world == world->version())
            return e.hit.get();
    auto hit = world->raycast(ray, kTouchRayLength);
    Ref<GameObject> object = hit ? hit->object : Ref<GameObject>();
    for (TouchRays::Entry& e : rays->entries)
        if (e.camera == &camera && e.touch == touch.id) {
            e = {&camera, touch.id, ray, world->version(), std::move(object)};
            return e.hit.get();
        }
    rays->entries.push_back({&camera, touch.id, ray, world->version(), std::move(object)});
    return rays->entries.back().hit.get();
}

}  // namespace engine
