#include "engine/render/touch_hit.hpp"

#include "engine/physics/physics_world.hpp"

namespace engine {

GameObject* touchedObject(Engine& engine, const Camera& camera, const Touch& touch) {
    auto hit = raycast(engine, camera.screenPointToRay(touch.position), kTouchRayLength);
    return hit ? hit->object.get() : nullptr;
}

}  // namespace engine
