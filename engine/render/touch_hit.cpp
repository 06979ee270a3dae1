#include "engine/render/touch_hit.hpp"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/physics_world.hpp"

namespace engine {

namespace {

// What a camera's ray through a screen point depends on, read without working the ray out.
struct View {
    Vec3 position;
    Quat rotation;
    Vec2 screen, anchor, pixel;
    float fieldOfView, size, fitAspect, nearClip;
    bool orthographic;

    View(const Engine& engine, const Camera& camera, Vec2 at)
        : position(camera.gameObject().transform().position()),
          rotation(camera.gameObject().transform().rotation()),
          screen(engine.screenSize()),
          anchor(camera.viewAnchor),
          pixel(at),
          fieldOfView(camera.fieldOfView),
          size(camera.orthographicSize),
          fitAspect(camera.fitAspect),
          nearClip(camera.nearClipPlane),
          orthographic(camera.orthographic) {}
    bool operator==(const View& o) const {
        // Bit for bit: a value that is not a number still matches itself.
        auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        return same(position, o.position) && same(rotation, o.rotation) && same(screen, o.screen) &&
               same(anchor, o.anchor) && same(pixel, o.pixel) && same(fieldOfView, o.fieldOfView) &&
               same(size, o.size) && same(fitAspect, o.fitAspect) && same(nearClip, o.nearClip) &&
               orthographic == o.orthographic;
    }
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
