// The world as a camera sees it: sprites by sorting order then scene order, then particles.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render_gl/gl_quad_batch.hpp"
#include "engine/render_gl/gl_texture_cache.hpp"

namespace engine {

class ParticleEmitter;
class MeshDisplay;
class SpriteRenderer;

class GlWorldPass {
  public:
    GlWorldPass(GlTextureCache& textures, GlQuadBatch& batch, const GlPrograms& programs)
        : textures_(textures), batch_(batch), programs_(programs) {}

    /// Gathers this frame's enabled sprites, emitters and meshes on active objects, once for
    /// every camera of the frame.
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
        bool opaque;  // its texels
    };
    struct Emitter {
        const ParticleEmitter* emitter;
        GlSprite sprite;
    };

    void visit(const GameObject& object);
    void addSprite(const SpriteRenderer& renderer);
    void drawSprites(const Mat4& viewProjection);
    void drawParticles(const Camera& camera);
    void drawMeshes(const Camera& camera);

    GlTextureCache& textures_;
    GlQuadBatch& batch_;
    const GlPrograms& programs_;
    std::vector<Sprite> sprites_;
    std::vector<Emitter> emitters_;
    std::vector<const MeshDisplay*> meshes_;
    std::vector<Vec3> positions_;
};

}  // namespace engine
