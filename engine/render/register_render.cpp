/*
 * Tells the scene-file registry which fields the camera, sprite, light and mesh components have
 * and how to read them. Plain members are bound directly; fields with limits, named choices or
 * setters get a reader of their own, which refuses a bad value with a message naming what was
 * expected. Such a reader checks its value before storing it, so a refused value leaves the
 * component as it was.
 */
#include "engine/render/register_render.hpp"

#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_display.hpp"
#include "engine/render/room_light.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/view_bottom.hpp"

namespace engine {

namespace {

// A number within [lo, hi], refused otherwise.
float inRange(const nlohmann::json& j, float lo, float hi, const std::string& expected) {
    float v = readFloat(j, expected, j);
    // Written as a negated test so that not-a-number, which fails both comparisons, is refused
    // too. Both ends are allowed: for 1 to 179, 179 passes and 180 throws.
    if (!(v >= lo && v <= hi)) throw FieldError("expected " + expected + ", got " + j.dump());
    return v;
}

template <class T>
auto ranged(float T::*member, float lo, float hi, std::string expected) {
    // The reader runs later, after this call has returned, so it holds copies of the limits and
    // text, not references.
    return [member, lo, hi, expected](T& t, const nlohmann::json& j, FieldContext&) {
        t.*member = inRange(j, lo, hi, expected);
    };
}

// Upper limit for fields that have none of their own; it keeps infinity out and stays well below
// the largest float, about 3.4e38.
constexpr float kHuge = 1e30f;

}  // namespace

void registerRender(Registry& registry) {
    registry.add<Camera>()
        .field("orthographic", &Camera::orthographic)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("fitAspect", &Camera::fitAspect)
        .field("viewAnchor", &Camera::viewAnchor)
        .field("landscapeViewAnchor", &Camera::landscapeViewAnchor)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("backgroundColor", &Camera::backgroundColor)
        .custom("clearFlags", "\"color\", \"depth\" or \"nothing\"",
                [](Camera& c, const nlohmann::json& j, FieldContext&) {
                    // A value of another type becomes a string that matches none of the names, so
                    // it ends in the same error as an unknown word.
                    std::string v = j.is_string() ? j.get<std::string>() : std::string();
                    if (v == "color")
                        c.clearFlags = ClearFlags::Color;
                    else if (v == "depth")
                        c.clearFlags = ClearFlags::Depth;
                    else if (v == "nothing")
                        c.clearFlags = ClearFlags::Nothing;
                    else
                        throw FieldError("expected \"color\", \"depth\" or \"nothing\", got " +
                                         j.dump());
                });
    registry.add<SpriteRenderer>()
        .custom("sprite", "string",
                [](SpriteRenderer& r, const nlohmann::json& j, FieldContext&) {
                    if (!j.is_string()) throwExpected("string", j);
                    r.setSprite(j.get<std::string>());
                })
        .field("image", &SpriteRenderer::image)
        .field("color", &SpriteRenderer::color)
        .field("sortingOrder", &SpriteRenderer::sortingOrder)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY);
    registry.add<RoomLight>()
        .custom(
            "direction", "[x, y, z], not zero",
            [](RoomLight& l, const nlohmann::json& j, FieldContext& ctx) {
                Vec3 d;
                FieldCodec<Vec3>::read(d, j, ctx);
                // Not-a-number fails the first test. The second also refuses finite parts whose
                // squares overflow: [1e30, 0, 0] has an infinite length. The vector is kept
                // unnormalised.
                if (!(glm::length(d) > 0) || !std::isfinite(glm::length(d)))
                    throw FieldError("expected a direction [x, y, z], not zero, got " + j.dump());
                l.direction = d;
            })
        .field("color", &RoomLight::color)
        .custom("intensity", "number >= 0",
                ranged(&RoomLight::intensity, 0, kHuge, "a number >= 0"))
        .field("ambient", &RoomLight::ambient);
    registry.add<Light>()
        .custom("kind", "\"point\" or \"spot\"",
                [](Light& l, const nlohmann::json& j, FieldContext&) {
                    // Comparing the JSON value itself needs no type check: a number or null is
                    // simply unequal to both names.
                    if (j == "point")
                        l.kind = LightKind::Point;
                    else if (j == "spot")
                        l.kind = LightKind::Spot;
                    else
                        throw FieldError("expected \"point\" or \"spot\", got " + j.dump());
                })
        .custom("color", "colour [r, g, b, a]",
                [](Light& l, const nlohmann::json& j, FieldContext&) { l.setColor(readColor(j)); })
        .custom("intensity", "number >= 0",
                [](Light& l, const nlohmann::json& j, FieldContext&) {
                    // Checked first, since setIntensity alone would quietly turn a negative value
                    // into 0 rather than refuse it.
                    l.setIntensity(inRange(j, 0, kHuge, "a number >= 0"));
                })
        .custom("range", "number > 0", ranged(&Light::range, 1e-6f, kHuge, "a number > 0"))
        .custom("falloff", "number 0 to 16", ranged(&Light::falloff, 0, 16, "a number 0 to 16"))
        .custom("spotAngle", "degrees 1 to 179",
                ranged(&Light::spotAngle, 1, 179, "degrees 1 to 179"))
        .custom("spotSoftness", "number 0 to 1",
                ranged(&Light::spotSoftness, 0, 1, "a number 0 to 1"));
    registry.add<ViewBottom>().field("offset", &ViewBottom::offset);
    registry.add<MeshDisplay>()
        .field("mesh", &MeshDisplay::mesh)
        .field("color", &MeshDisplay::color);
}

}  // namespace engine
