/*
 * Maps between world and screen for cameras and finds which cameras are in play. Enabling a camera
 * puts it in a per-engine list, and disabling, destroying or deleting it takes it out, so lookups
 * read that list instead of walking the scene. The main camera lookup keeps its answer until the
 * list, the scene structure or a tag changes. The point, ray and projection methods build on the
 * same clamped screen size, half-angle tangent and orthographic box, which keeps their answers in
 * step.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.hpp"

namespace engine {

/// The enabled cameras on active objects: a handful, so lookups need no scene walk; the main
/// camera found last, until a camera, the scene order or a tag changes.
class CameraList : public Service {
  public:
    static CameraList& of(Engine& engine) {
        if (CameraList* l = engine.findService<CameraList>()) return *l;
        return engine.setService(std::make_unique<CameraList>());
    }
    void add(Camera& c) {
        if (c.membership_.list == this) return;
        c.membership_.list = this;
        cameras.push_back(&c);
        main.known = false;
    }
    void remove(Camera& c) {
        if (c.membership_.list != this) return;
        std::erase(cameras, &c);
        c.membership_.list = nullptr;
        main.known = false;
    }
    std::vector<Camera*> cameras;  // in the order they were enabled
    struct {
        bool known = false;
        Camera* camera = nullptr;  // null: none
        std::uint64_t structure = 0, tags = 0;
    } main;
};

namespace {

// A component's place in scene order: the indices down from the roots, then on its object.
std::vector<std::size_t> sceneKey(const Engine& engine, const Component& c) {
    // Built from the component upwards and then reversed: the second component of the third child
    // of the first root gives 1, 2, 0 and ends as {0, 2, 1}. Keys are compared element by element,
    // and the smaller one comes first.
    std::vector<std::size_t> key;
    const GameObject* o = &c.gameObject();
    const auto& comps = o->components();
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == &c) key.push_back(i);
    for (; o; o = o->parent()) {
        const auto& siblings = o->parent() ? o->parent()->children() : engine.roots();
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == o) key.push_back(i);
    }
    std::reverse(key.begin(), key.end());
    return key;
}

float drawDepth(const Camera& c) {
    // Not-a-number would compare neither less nor equal and break the strict ordering std::sort
    // needs, so it counts as 0.
    return std::isnan(c.depth) ? 0.0f : c.depth;
}

float guarded(float v) {
    // Keeps a divisor away from zero without changing its side: 0 becomes 1e-12 and -0 becomes
    // -1e-12.
    return std::abs(v) < 1e-12f ? std::copysign(1e-12f, v) : v;
}

}  // namespace

Camera::~Camera() {
    leaveList();
}

void Camera::onEnable() {
    CameraList::of(engine()).add(*this);
}
void Camera::onDisable() {
    leaveList();
}
void Camera::onDestroy() {
    leaveList();
}

void Camera::leaveList() {
    // remove clears the membership, so disable, destroy and the destructor can call this in turn
    // and only the first call has an effect.
    if (membership_.list) membership_.list->remove(*this);
}

Vec2 Camera::screen() const {
    return glm::max(engine().screenSize(), Vec2(1, 1));
}

float Camera::aspect() const {
    Vec2 s = screen();
    return s.x / s.y;
}

Vec4 Camera::orthographicBox() const {
    const Vec2 s = screen();
    const std::array<float, 8> from{
        s.x,          s.y,          orthographicSize,      fitAspect,
        viewAnchor.x, viewAnchor.y, landscapeViewAnchor.x, landscapeViewAnchor.y};
    // Compared as bytes because landscapeViewAnchor is not a number by default, and such a value
    // never equals itself: with == the memo would not match.
    if (boxMemo_.known && std::memcmp(from.data(), boxMemo_.from.data(), sizeof from) == 0)
        return boxMemo_.box;
    float a = s.x / s.y;
    // A screen narrower than fitAspect widens the view by raising its height. With a 1000 by 2000
    // screen, fitAspect 1 and orthographicSize 5, a is 0.5 and grow 2, so h is 20 and w 10: the 10
    // by 10 rectangle just fits.
    float grow = fitAspect > 0 && std::isfinite(fitAspect) ? std::max(1.0f, fitAspect / a) : 1.0f;
    float h = 2 * orthographicSize * grow, w = h * a;
    const bool turned =
        a > 1 && std::isfinite(landscapeViewAnchor.x) && std::isfinite(landscapeViewAnchor.y);
    Vec2 anchor = glm::clamp(turned ? landscapeViewAnchor : viewAnchor, Vec2(0), Vec2(1));
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) anchor = Vec2(0.5f);
    // With w and h both 10 and an anchor of (0.5, 1) the edges are -5, 5, -10 and 0: the camera
    // sits on the top edge.
    boxMemo_ = {from, {-w * anchor.x, w * (1 - anchor.x), -h * anchor.y, h * (1 - anchor.y)}, true};
    return boxMemo_.box;
}

float Camera::tanHalfFov() const {
    float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1e-3f, 179.0f) : 60.0f;
    return std::tan(glm::radians(fov) * 0.5f);
}

Ray Camera::screenPointToRay(Vec2 pixel) const {
    Vec2 s = screen();
    // Pixels become -1 to 1 across the screen: on a width of 200, pixel 150 gives 0.5.
    float nx = 2 * pixel.x / s.x - 1, ny = 2 * pixel.y / s.y - 1;
    const Transform& t = gameObject().transform();
    Quat rot = t.rotation();
    Vec3 localOrigin, localDir;
    if (orthographic) {
        Vec4 box = orthographicBox();
        localOrigin = Vec3(glm::mix(box.x, box.y, (nx + 1) / 2),
                           glm::mix(box.z, box.w, (ny + 1) / 2), nearClipPlane);
        localDir = Vec3(0, 0, 1);
    } else {
        float th = tanHalfFov();
        localDir = Vec3(nx * th * aspect(), ny * th, 1);
        // localDir has z = 1 here, so scaling it by nearClipPlane lands on the near plane; it is
        // normalised only afterwards.
        localOrigin = localDir * nearClipPlane;
    }
    return Ray{t.position() + rot * localOrigin, glm::normalize(rot * localDir)};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Transform& t = gameObject().transform();
    Vec3 local = glm::conjugate(t.rotation()) * (world - t.position());
    Vec2 s = screen();
    float nx, ny;
    if (orthographic) {
        Vec4 box = orthographicBox();
        nx = 2 * (local.x - box.x) / guarded(box.y - box.x) - 1;
        ny = 2 * (local.y - box.z) / guarded(box.w - box.z) - 1;
    } else {
        float z = guarded(local.z), th = tanHalfFov();
        nx = local.x / (z * th * aspect());
        ny = local.y / (z * th);
    }
    // The third value is the unguarded depth: negative means behind the camera, where perspective
    // x and y come out mirrored, so callers need to check it.
    return Vec3((nx + 1) * 0.5f * s.x, (ny + 1) * 0.5f * s.y, local.z);
}

Vec3 Camera::screenToWorldPoint(Vec3 screenPoint) const {
    Vec2 s = screen();
    float nx = 2 * screenPoint.x / s.x - 1, ny = 2 * screenPoint.y / s.y - 1, z = screenPoint.z;
    Vec3 local;
    if (orthographic) {
        Vec4 box = orthographicBox();
        local = Vec3(glm::mix(box.x, box.y, (nx + 1) / 2), glm::mix(box.z, box.w, (ny + 1) / 2), z);
    } else {
        float th = tanHalfFov();
        local = Vec3(nx * th * aspect() * z, ny * th * z, z);
    }
    const Transform& t = gameObject().transform();
    return t.position() + t.rotation() * local;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = gameObject().transform();
    Mat4 pose = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // Forward is +z here and -z in the graphics convention: flip z after the inverse pose.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        Vec4 box = orthographicBox();
        return glm::ortho(box.x, box.y, box.z, box.w, nearClipPlane, farClipPlane);
    }
    // Taken back from the tangent so that the matrix uses the clamped field of view, the same one
    // as the rays.
    float fov = 2 * std::atan(tanHalfFov());
    return glm::perspective(fov, aspect(), nearClipPlane, farClipPlane);
}

Camera* findMainCamera(Engine& engine) {
    CameraList* list = engine.findService<CameraList>();
    Camera* best = nullptr;
    // A kept null counts too: known with no camera means there is none, and the list is not
    // searched again.
    if (list && list->main.known && list->main.structure == engine.structureVersion() &&
        list->main.tags == engine.tagVersion()) {
        best = list->main.camera;
    } else if (list) {
        // A listed camera between its object's switch-off and its own disable is passed over
        // now but may count again without the list changing: such an answer is not kept.
        bool settled = true;
        std::vector<std::size_t> bestKey;
        for (Camera* c : list->cameras) {
            if (!c->isActiveAndEnabled()) {
                settled = false;
                continue;
            }
            if (c->gameObject().tag() != "MainCamera") continue;
            if (!best) {
                best = c;
                continue;
            }
            // Keys cost a walk up the hierarchy, so they are worked out only once a second tagged
            // camera turns up.
            if (bestKey.empty()) bestKey = sceneKey(engine, *best);
            std::vector<std::size_t> key = sceneKey(engine, *c);
            if (key < bestKey) {
                best = c;
                bestKey = std::move(key);
            }
        }
        list->main = {settled, best, engine.structureVersion(), engine.tagVersion()};
    }
    return best;
}

Ref<Camera> mainCamera(Engine& engine) {
    Camera* best = findMainCamera(engine);
    if (!best)
        return Ref<Camera>::missing(
            "main camera (an enabled camera on an active object tagged \"MainCamera\")");
    return best->refAs(best);
}

std::vector<Ref<Camera>> allCameras(Engine& engine) {
    struct Entry {
        Camera* camera;
        std::vector<std::size_t> key;
    };
    std::vector<Entry> entries;
    if (CameraList* list = engine.findService<CameraList>())
        for (Camera* c : list->cameras)
            if (c->isActiveAndEnabled()) entries.push_back({c, sceneKey(engine, *c)});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        float da = drawDepth(*a.camera), db = drawDepth(*b.camera);
        if (da != db) return da < db;
        return a.key < b.key;
    });
    std::vector<Ref<Camera>> out;
    for (const Entry& e : entries) out.push_back(e.camera->refAs(e.camera));
    return out;
}

}  // namespace engine
