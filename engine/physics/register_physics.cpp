/*
 * Binds scene-file JSON fields to the colliders' setters, so a loaded value passes through
 * setCenter, setSize and the like and is not written straight to a member. Each entry pairs a
 * field name and a description of the expected value with a function that decodes the JSON and
 * calls the setter.
 */
#include "engine/physics/register_physics.hpp"

#include "engine/physics/collider.hpp"

namespace engine {

namespace {

using nlohmann::json;

template <class T>
void readCenter(T& c, const json& j, FieldContext& ctx) {
    Vec3 v;
    FieldCodec<Vec3>::read(v, j, ctx);
    c.setCenter(v);
}

// V is deduced from the setter's parameter and has to be a plain value type: it is
// default-constructed, then filled by FieldCodec.
template <class T, class V>
auto setter(void (T::*set)(V)) {
    return [set](T& c, const json& j, FieldContext& ctx) {
        V v;
        FieldCodec<V>::read(v, j, ctx);
        (c.*set)(v);
    };
}

}  // namespace

void registerPhysics(Registry& registry) {
    registry.add<BoxCollider>()
        .custom("center", "array of 3 numbers", readCenter<BoxCollider>)
        .custom("size", "array of 3 numbers", setter(&BoxCollider::setSize));
    registry.add<SphereCollider>()
        .custom("center", "array of 3 numbers", readCenter<SphereCollider>)
        .custom("radius", "number", setter(&SphereCollider::setRadius));
    registry.add<CapsuleCollider>()
        .custom("center", "array of 3 numbers", readCenter<CapsuleCollider>)
        .custom("radius", "number", setter(&CapsuleCollider::setRadius))
        .custom("height", "number", setter(&CapsuleCollider::setHeight))
        .custom(
            "direction", "0, 1 or 2 (the x, y or z axis)",
            [](CapsuleCollider& c, const json& j, FieldContext&) {
                // The type test comes first, so get<int>() runs only on integers; 1.0 is refused
                // as well as 3.
                if (!j.is_number_integer() || j.get<int>() < 0 || j.get<int>() > 2)
                    throw FieldError("expected 0, 1 or 2 (the x, y or z axis), got " + j.dump());
                c.setDirection(j.get<int>());
            });
}

}  // namespace engine
