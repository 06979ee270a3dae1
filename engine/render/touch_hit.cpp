#include "engine/render/touch_hit.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/physics_world.hpp"

namespace engine {

namespace {

// What a camera's ray through a screen point depends on, read without working the ray out.
struct View {
    std::array<std::uint32_t, 18> bits;  // the values' bits: a value that is not a number
                                         // still matches itself

    View(const Engine& engine, const Camera& camera, Vec2 at) {
        const Transform& t = camera.gameObject().transform();
        const Vec3 p = t.position();
        const Quat r = t.rotation();
        const Vec2 screen = engine.screenSize();
        const float values[] = {p.x,
                                p.y,
                                p.z,
                                r.x,
                                r.y,
                                r.z,
                                r.w,
                                screen.x,
                                screen.y,
                                camera.viewAnchor.x,
                                camera.viewAnchor.y,
                                at.x,
                                at.y,
                                camera.fieldOfView,
                                camera.orthographicSize,
                                camera.fitAspect,
                                camera.nearClipPlane,
                                camera.orthographic ? 1.0f : 0.0f};
        static_assert(sizeof values == sizeof bits);
        std::memcpy(bits.data(), values, sizeof bits);
    }
    bool operator==(const View& o) const { return bits == o.bits; }
};

// This frame's touch rays: every script that asks about one touch through one camera (the
// trigger, the hammer, the controller) shares one ray and one cast. The ray holds while the
// camera's view and the touch's point are the same bit for bit, the cast while no collider came
// or went as well.
struct TouchRays : Service {
    struct Entry {
        const Camera* camera;
        int touch;
        View view;
        Ray ray;
        std::uint64_t world;
        Ref<GameObject> hit;
    };
    long long frame = -1;
    std::vector<Entry> entries;
};

}  // namespace

GameObject* touchedObject(Engine& engine, const Camera& camera, const Touch& touch) {
    PhysicsWorld* world = engine.findService<PhysicsWorld>();
    if (!world) return nullptr;
    TouchRays* rays = engine.findService<TouchRays>();
    if (!rays) rays = &engine.setService(std::make_unique<TouchRays>());
    if (rays->frame != engine.frameCount()) {
        rays->frame = engine.frameCount();
        rays->entries.clear();
    }
    const View view(engine, camera, touch.position);
    TouchRays::Entry* entry = nullptr;
    for (TouchRays::Entry& e : rays->entries)
        if (e.camera == &camera && e.touch == touch.id) {
            entry = &e;
            break;
        }
    if (entry && entry->view == view && entry->world == world->version()) return entry->hit.get();
    Ray ray = entry && entry->view == view ? entry->ray : camera.screenPointToRay(touch.position);
    auto hit = world->raycast(ray, kTouchRayLength);
    Ref<GameObject> object = hit ? hit->object : Ref<GameObject>();
    if (!entry)
        entry = &rays->entries.emplace_back(TouchRays::Entry{&camera, touch.id, view, ray, 0, {}});
    *entry = {&camera, touch.id, view, ray, world->version(), std::move(object)};
    return entry->hit.get();
}

}  // namespace engine
