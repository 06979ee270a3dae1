// The world as a camera sees it: sprites by sorting order then scene order, lit by the scene's
// lights, then particles (unlit: flashes and fire give light, smoke takes none).
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render_gl/gl_quad_batch.hpp"
#include "engine/render_gl/gl_texture_cache.hpp"

namespace engine {

class Light;
class ParticleEmitter;
class MeshDisplay;
class RoomLight;
class SpriteRenderer;

class GlWorldPass {
  public:
    /// Lighting is off, for every scene, when the environment sets QUINDREL_LIGHTING=off (to
    /// measure what it costs).
    GlWorldPass(GlTextureCache& textures, GlQuadBatch& batch, const GlPrograms& programs,
                GlWarnings& warnings);

    /// Gathers this frame's enabled sprites, emitters, meshes and lights on active objects, once
    /// for every camera of the frame. A scene with neither a room light nor a light that shines
    /// draws its sprites unlit, as they are.
    void collect(const Engine& engine);
    /// Draws them through `camera` into the bound target (its clearing is the caller's).
    void draw(const Camera& camera);

    /// What `camera` draws this frame, as bytes equal only where it would draw the same
    /// picture; false when that cannot be told without drawing (live particles).
    bool describeView(const Camera& camera, std::string& out) const;

    std::size_t spriteCount() const { return sprites_.size(); }

  private:
    struct Sprite {
        int order;
        GLuint texture;
        Vec3 corners[4];  // world space
        Vec4 uv;
        GlColor color;
        bool opaque;           // its texels
        Color tint;            // the renderer's colour, before lighting
        std::int8_t frame[4];  // its picture's right and up in world x, y (GlVertex tx..by)
        const GlTexture* image;
        std::string_view normalsPath;  // its atlas's normal map, if any
        GLuint normals;                // that map uploaded, 0 for none (once lighting is on)
    };
    // The lights as the lit programs take them (see gl_objects.cpp).
    struct Lighting {
        bool on = false;
        Vec3 ambient{1, 1, 1}, roomToLight{0, 0, 1}, roomHalf{0, 0, 1}, roomColor{0, 0, 0};
        Vec3 base{1, 1, 1};  // what a face turned to the viewer takes from the room
        int count = 0;
        Vec4 place[kMaxLights]{}, color[kMaxLights]{}, aim[kMaxLights]{};
        float edge[kMaxLights]{};
        std::uint64_t key = 0;  // of all the above, for the batch's plans (setShade)
    };
    struct Emitter {
        const ParticleEmitter* emitter;
        GlSprite sprite;
    };

    void visit(const GameObject& object);
    void addSprite(const SpriteRenderer& renderer);
    void light();
    void setLighting(const GlProgram& program) const;
    void drawSprites(const Mat4& viewProjection);
    void addCells(const Sprite& sprite, GlColor color);
    void drawParticles(const Camera& camera);
    void drawMeshes(const Camera& camera);

    GlTextureCache& textures_;
    GlQuadBatch& batch_;
    const GlPrograms& programs_;
    GlWarnings& warnings_;
    bool lightingAllowed_ = true;
    std::vector<Sprite> sprites_;
    const RoomLight* room_ = nullptr;
    std::vector<const Light*> lights_;
    Lighting lighting_;
    std::vector<Emitter> emitters_;
    std::vector<const MeshDisplay*> meshes_;
    std::vector<Vec3> positions_;
};

}  // namespace engine
