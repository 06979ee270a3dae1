#include "engine/render/register_render.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/mesh_display.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/view_bottom.hpp"

namespace engine {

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
    registry.add<ViewBottom>().field("offset", &ViewBottom::offset);
    registry.add<MeshDisplay>()
        .field("mesh", &MeshDisplay::mesh)
        .field("color", &MeshDisplay::color);
}

}  // namespace engine
