/*
 * Walks the scene tree into flat lists of sprites, particle emitters and meshes, then draws those
 * lists for one camera at a time. Sprites are stored as finished world-space quads, while emitters
 * and meshes stay bare pointers, so those components must live until the frame's last draw.
 * collect() has to run before draw() and describeView(), which read the lists and leave them as
 * they are. For each camera the sprites go through the shared batch first and the particles
 * follow.
 */
#include "engine/render_gl/gl_world_pass.hpp"

#include <algorithm>

#include "engine/effects/particle_emitter.hpp"
#include "engine/render/mesh_display.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {

namespace {

// Whether a quad lies wholly outside the view: all its corners beyond one clip plane.
bool outside(const Mat4& viewProjection, const Vec3 (&corners)[4]) {
    // Comparing with w in clip space avoids a division that fails for a corner level with the
    // camera. A quad is dropped only when its four corners are past the same plane: with w = 1, x
    // from -3 to -2 is out, x from -3 to 3 stays. One that passes a corner of the view diagonally
    // may be kept, which costs a draw but loses nothing visible.
    Vec4 c[4];
    for (int i = 0; i < 4; ++i) c[i] = viewProjection * Vec4(corners[i], 1);
    for (int axis = 0; axis < 3; ++axis) {
        bool below = true, above = true;
        for (const Vec4& p : c) {
            below = below && p[axis] < -p.w;
            above = above && p[axis] > p.w;
        }
        if (below || above) return true;
    }
    return false;
}

// Does not clamp `t`; drawParticles() passes a value already held to 0..1.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

void GlWorldPass::collect(const Engine& engine) {
    sprites_.clear();
    emitters_.clear();
    meshes_.clear();
    for (const auto& root : engine.roots()) visit(*root);
    // The sort must be stable: sprites of equal order keep the order of the walk, parents before
    // children, and so do not swap from one frame to the next.
    std::stable_sort(sprites_.begin(), sprites_.end(),
                     [](const Sprite& a, const Sprite& b) { return a.order < b.order; });
}

void GlWorldPass::visit(const GameObject& object) {
    // Returning here skips the children too, so an inactive object hides its whole subtree.
    if (object.destroyed() || !object.activeInHierarchy()) return;
    for (const auto& c : object.components()) {
        if (c->destroyed() || !c->enabled()) continue;
        const Component* p = c.get();
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(p)) {
            addSprite(*sprite);
        } else if (auto* emitter = dynamic_cast<const ParticleEmitter*>(p)) {
            Emitter e{emitter, {}};
            // An atlas emitter with no sprite named is dropped before resolve() is asked, as in
            // addSprite(). Requiring a particle here is what lets describeView() take a non-empty
            // emitters_ to mean live particles.
            bool unnamed = emitter->image.ends_with(".json") && emitter->sprite.empty();
            if (emitter->particleCount() > 0 && !unnamed &&
                textures_.resolve(emitter->image, emitter->sprite, e.sprite))
                emitters_.push_back(e);
        } else if (auto* mesh = dynamic_cast<const MeshDisplay*>(p)) {
            meshes_.push_back(mesh);
        }
    }
    for (const auto& child : object.children()) visit(*child);
}

void GlWorldPass::addSprite(const SpriteRenderer& r) {
    // An atlas sprite not named yet shows nothing, and is no error.
    if (r.usesAtlas() && r.sprite().empty()) return;
    GlSprite s;
    if (!textures_.resolve(r.image, r.sprite(), s)) return;
    GlColor color = GlColor::premultiplied(r.color);
    if (color.transparent()) return;
    float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
    // The quad is laid out in local units with the pivot at the origin. A 200x100 pixel sprite at
    // 100 pixels per unit with pivot (0.25, 0) spans x -0.5..1.5 and y 0..1; flipped in x it spans
    // 0.5..-1.5.
    Vec2 size = s.sizePx / ppu;
    float x0 = -s.pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -s.pivot.y * size.y, y1 = y0 + size.y;
    // Flipping mirrors the sprite about its pivot: each corner keeps its texture coordinate.
    if (r.flipX) x0 = -x0, x1 = -x1;
    if (r.flipY) y0 = -y0, y1 = -y1;
    const Mat4& m = r.gameObject().transform().localToWorld();
    Sprite out{r.sortingOrder, s.texture->id(), {}, s.uv, color, s.opaque};
    const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) out.corners[i] = Vec3(m * Vec4(local[i], 0, 1));
    sprites_.push_back(out);
}

void GlWorldPass::draw(const Camera& camera) {
    Mat4 view = camera.viewMatrix(), projection = camera.projectionMatrix();
    drawSprites(projection * view);
    drawParticles(camera);
    drawMeshes(camera);
}

// Leaves `out` empty when it returns false. Sprites beyond the view are written as well, so a
// change off screen also changes the bytes.
bool GlWorldPass::describeView(const Camera& camera, std::string& out) const {
    out.clear();
    if (!emitters_.empty()) return false;
    auto put = [&out](const auto& value) {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    put(camera.viewMatrix());
    put(camera.projectionMatrix());
    put(camera.clearFlags);
    put(camera.backgroundColor);
    // Fields go in one by one because a whole Sprite may hold padding bytes with no set value. A
    // field that drawSprites() starts to read must be added here, or a changed picture would
    // compare equal.
    for (const Sprite& s : sprites_) {
        put(s.order);
        put(s.texture);
        put(s.corners);
        put(s.uv);
        put(s.color);
        put(s.opaque);
    }
    return true;
}

void GlWorldPass::drawSprites(const Mat4& viewProjection) {
    const GlProgram& program = programs_.tinted;
    if (!program.id() || sprites_.empty()) return;
    // Sends quads queued earlier, so that the new matrix applies only to those added below.
    batch_.flush();
    batch_.setQuadMatrix(programs_, program, viewProjection);
    GlVertex quad[4];
    for (const Sprite& s : sprites_) {
        if (outside(viewProjection, s.corners)) continue;
        const GlQuadStyle style = styleFor(programs_, program.id(), s.opaque, s.color);
        batch_.use(style.program, s.texture, style.blend);
        makeQuad(quad, s.corners, s.uv, s.color);
        batch_.add(quad);
    }
    batch_.flush();
}

void GlWorldPass::drawParticles(const Camera& camera) {
    const GlProgram& program = programs_.particle;
    if (!program.id() || emitters_.empty()) return;
    Mat4 view = camera.viewMatrix(), projection = camera.projectionMatrix();
    // View and projection are passed apart here, and each vertex carries the particle's centre and
    // its corner offset separately; the two are not summed on this side.
    batch_.setMatrix(program, view, &projection);
    GlVertex quad[4];
    for (const Emitter& e : emitters_) {
        const ParticleEmitter& em = *e.emitter;
        batch_.beginSegment(&em);
        batch_.use(program.id(), e.sprite.texture->id(),
                   em.additive ? GlBlend::Additive : GlBlend::Alpha);
        float ppu = e.sprite.pixelsPerUnit > 0 ? e.sprite.pixelsPerUnit : 100;
        Vec2 base = e.sprite.sizePx / ppu;
        Vec2 lo = -e.sprite.pivot * base, hi = lo + base;
        const Vec4 uv = e.sprite.uv;
        em.worldPositions(positions_);
        auto particles = em.particles();
        for (std::size_t i = 0; i < particles.size() && i < positions_.size(); ++i) {
            const Particle& p = particles[i];
            // Fraction of life spent. A lifetime of zero counts as fully spent, which also avoids
            // dividing by it.
            float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            // endSize is a factor on the starting size, not a size: with size 2, endSize 0.5 and t
            // 0.5 this gives 1.5.
            float size = p.size * (1 + (em.endSize - 1) * t);
            GlColor color = GlColor::premultiplied(mix(em.color, em.endColor, t));
            // Written as a negation so that a NaN size is skipped along with zero and negative
            // ones.
            if (color.transparent() || !(size > 0)) continue;
            Vec3 c = positions_[i];
            // Folding the size into sine and cosine lets one rotation step turn and scale each
            // corner about the pivot. At a quarter turn and size 1, corner (-0.32, -0.32) goes to
            // (0.32, -0.32).
            const float cs = std::cos(p.angle) * size, sn = std::sin(p.angle) * size;
            const float cx[4] = {lo.x, hi.x, hi.x, lo.x}, cy[4] = {lo.y, lo.y, hi.y, hi.y};
            float ox[4], oy[4];
            for (int k = 0; k < 4; ++k) {
                ox[k] = cx[k] * cs - cy[k] * sn;
                oy[k] = cx[k] * sn + cy[k] * cs;
            }
            const float u[4] = {uv.x, uv.z, uv.z, uv.x};
            const float v[4] = {uv.y, uv.y, uv.w, uv.w};
            for (int k = 0; k < 4; ++k)
                quad[k] = {c.x,  c.y,     c.z,     ox[k],   oy[k],  u[k],
                           v[k], color.r, color.g, color.b, color.a};
            batch_.add(quad);
        }
    }
    batch_.flush();
}

void GlWorldPass::drawMeshes(const Camera&) {
    // Meshes are gathered so that a mesh pass can be added here; no scene shows one yet, so
    // they draw nothing.
}

}  // namespace engine
