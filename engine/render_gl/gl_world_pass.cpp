#include "engine/render_gl/gl_world_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/effects/particle_emitter.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_display.hpp"
#include "engine/render/room_light.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {

namespace {

// Whether a quad lies wholly outside the view: all its corners beyond one clip plane.
bool outside(const Mat4& viewProjection, const Vec3 (&corners)[4]) {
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

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// World space to the lights' frame: x right, y up, z towards the viewer (world -z).
Vec3 toLightFrame(Vec3 world) {
    return {world.x, world.y, -world.z};
}

// A value set by code may be anything: what no light could have counts as none.
float nonNegative(float v) {
    return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
}

Vec3 rgb(Color c) {
    return {nonNegative(c.r), nonNegative(c.g), nonNegative(c.b)};
}

// A unit direction in world x, y as two bytes of GlVertex's frame; `fallback` when it has none.
void packDirection(Vec3 d, Vec2 fallback, std::int8_t* out) {
    Vec2 v(d.x, d.y);
    float length = glm::length(v);
    v = length > 1e-6f && std::isfinite(length) ? v / length : fallback;
    out[0] = static_cast<std::int8_t>(std::lround(v.x * 127));
    out[1] = static_cast<std::int8_t>(std::lround(v.y * 127));
}

}  // namespace

GlWorldPass::GlWorldPass(GlTextureCache& textures, GlQuadBatch& batch, const GlPrograms& programs,
                         GlWarnings& warnings)
    : textures_(textures), batch_(batch), programs_(programs), warnings_(warnings) {
    const char* lighting = std::getenv("QUINDREL_LIGHTING");
    lightingAllowed_ = !(lighting && std::strcmp(lighting, "off") == 0);
}

void GlWorldPass::collect(const Engine& engine) {
    sprites_.clear();
    emitters_.clear();
    meshes_.clear();
    lights_.clear();
    room_ = nullptr;
    for (const auto& root : engine.roots()) visit(*root);
    std::stable_sort(sprites_.begin(), sprites_.end(),
                     [](const Sprite& a, const Sprite& b) { return a.order < b.order; });
    light();
}

void GlWorldPass::light() {
    Lighting& l = lighting_;
    l = Lighting{};
    l.on = lightingAllowed_ && (room_ || !lights_.empty()) && programs_.lit.id() &&
           programs_.litFlat.id();
    if (!l.on) return;
    if (room_) {
        l.ambient = rgb(room_->ambient);
        l.roomColor = rgb(room_->color) * nonNegative(room_->intensity);
        Vec3 d = toLightFrame(room_->direction);
        l.roomToLight = glm::length(d) > 0 ? -glm::normalize(d) : Vec3(0, 0, 1);
        const Vec3 half = l.roomToLight + Vec3(0, 0, 1);
        l.roomHalf = glm::length(half) > 1e-6f ? glm::normalize(half) : Vec3(0, 0, 1);
        l.base = l.ambient + l.roomColor * std::max(l.roomToLight.z, 0.0f);
    }
    for (const Light* light : lights_) {
        if (l.count == kMaxLights) {
            warnings_.once("renderer: more than " + std::to_string(kMaxLights) +
                           " lights shine at once; the later ones in the scene do not light");
            break;
        }
        const int i = l.count++;
        const Transform& t = light->gameObject().transform();
        l.place[i] = Vec4(toLightFrame(t.position()), 1 / light->range);
        l.color[i] = Vec4(rgb(light->color()) * light->intensity(),
                          std::min(nonNegative(light->falloff), 16.0f));
        l.aim[i] = Vec4(0, 0, 1, -2);
        l.edge[i] = 1;
        if (light->kind == LightKind::Spot) {
            const float angle = std::isfinite(light->spotAngle) ? light->spotAngle : 30.0f;
            const float soft = std::isfinite(light->spotSoftness) ? light->spotSoftness : 0.0f;
            const float half = glm::radians(std::clamp(angle, 1.0f, 179.0f)) / 2;
            const float inner = half * (1 - std::clamp(soft, 0.0f, 1.0f));
            const float outer = std::cos(half);
            l.aim[i] = Vec4(glm::normalize(toLightFrame(t.rotation() * Vec3(0, 0, 1))), outer);
            l.edge[i] = 1 / std::max(std::cos(inner) - outer, 1e-4f);
        }
    }
    for (Sprite& s : sprites_) {
        const GlTexture* map = textures_.normalMap(s.normalsPath, *s.image);
        s.normals = map ? map->id() : 0;
    }
    // FNV-1a over what the lit programs read.
    std::uint64_t key = 14695981039346656037ull;
    auto mixIn = [&key](const auto& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i) key = (key ^ bytes[i]) * 1099511628211ull;
    };
    mixIn(l.ambient);
    mixIn(l.roomToLight);
    mixIn(l.roomHalf);
    mixIn(l.roomColor);
    mixIn(l.base);
    mixIn(l.count);
    mixIn(l.place);
    mixIn(l.color);
    mixIn(l.aim);
    mixIn(l.edge);
    l.key = key;
}

void GlWorldPass::visit(const GameObject& object) {
    if (object.destroyed() || !object.activeInHierarchy()) return;
    for (const auto& c : object.components()) {
        if (c->destroyed() || !c->enabled()) continue;
        const Component* p = c.get();
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(p)) {
            addSprite(*sprite);
        } else if (auto* emitter = dynamic_cast<const ParticleEmitter*>(p)) {
            Emitter e{emitter, {}};
            bool unnamed = emitter->image.ends_with(".json") && emitter->sprite.empty();
            if (emitter->particleCount() > 0 && !unnamed &&
                textures_.resolve(emitter->image, emitter->sprite, e.sprite))
                emitters_.push_back(e);
        } else if (auto* mesh = dynamic_cast<const MeshDisplay*>(p)) {
            meshes_.push_back(mesh);
        } else if (auto* light = dynamic_cast<const Light*>(p)) {
            // A light that is black, at nought or reaches nowhere lights nothing: the scene
            // draws as without it.
            const bool reaches = std::isfinite(light->range) && light->range > 0;
            if (reaches && light->intensity() > 0 && rgb(light->color()) != Vec3(0))
                lights_.push_back(light);
        } else if (auto* room = dynamic_cast<const RoomLight*>(p)) {
            if (!room_) room_ = room;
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
    Vec2 size = s.sizePx / ppu;
    float x0 = -s.pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -s.pivot.y * size.y, y1 = y0 + size.y;
    // Flipping mirrors the sprite about its pivot: each corner keeps its texture coordinate.
    if (r.flipX) x0 = -x0, x1 = -x1;
    if (r.flipY) y0 = -y0, y1 = -y1;
    const Mat4& m = r.gameObject().transform().localToWorld();
    Sprite out{r.sortingOrder, s.texture->id(), {}, s.uv, color, s.opaque, r.color, {},
               s.texture,      s.normals,       0};
    const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) out.corners[i] = Vec3(m * Vec4(local[i], 0, 1));
    // The picture's right and up (mirrored with the sprite), for its normal map.
    packDirection(Vec3(m[0]) * (r.flipX ? -1.0f : 1.0f), {1, 0}, out.frame);
    packDirection(Vec3(m[1]) * (r.flipY ? -1.0f : 1.0f), {0, 1}, out.frame + 2);
    sprites_.push_back(out);
}

void GlWorldPass::draw(const Camera& camera) {
    Mat4 view = camera.viewMatrix(), projection = camera.projectionMatrix();
    drawSprites(projection * view);
    drawParticles(camera);
    drawMeshes(camera);
}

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
    for (const Sprite& s : sprites_) {
        put(s.order);
        put(s.texture);
        put(s.corners);
        put(s.uv);
        put(s.color);
        put(s.opaque);
        if (lighting_.on) {
            put(s.frame);
            put(s.normals);
        }
    }
    const Lighting& l = lighting_;
    put(l.on);
    if (l.on) {
        put(l.ambient);
        put(l.roomToLight);
        put(l.roomHalf);
        put(l.roomColor);
        put(l.count);
        put(l.place);
        put(l.color);
        put(l.aim);
        put(l.edge);
    }
    return true;
}

void GlWorldPass::setLighting(const GlProgram& program) const {
    const GLuint id = program.id();
    const Lighting& l = lighting_;
    glUseProgram(id);
    glUniform3fv(glGetUniformLocation(id, "u_base"), 1, &l.base.x);
    glUniform3fv(glGetUniformLocation(id, "u_ambient"), 1, &l.ambient.x);
    glUniform3fv(glGetUniformLocation(id, "u_roomToLight"), 1, &l.roomToLight.x);
    glUniform3fv(glGetUniformLocation(id, "u_roomHalf"), 1, &l.roomHalf.x);
    glUniform3fv(glGetUniformLocation(id, "u_roomColor"), 1, &l.roomColor.x);
    glUniform1i(glGetUniformLocation(id, "u_lightCount"), l.count);
    if (l.count == 0) return;
    glUniform4fv(glGetUniformLocation(id, "u_lightPlace"), l.count, &l.place[0].x);
    glUniform4fv(glGetUniformLocation(id, "u_lightColor"), l.count, &l.color[0].x);
    glUniform4fv(glGetUniformLocation(id, "u_lightAim"), l.count, &l.aim[0].x);
    glUniform1fv(glGetUniformLocation(id, "u_lightEdge"), l.count, l.edge);
}

void GlWorldPass::drawSprites(const Mat4& viewProjection) {
    const GlProgram& program = programs_.tinted;
    if (!program.id() || sprites_.empty()) return;
    batch_.flush();
    batch_.setQuadMatrix(programs_, program, viewProjection);
    const Lighting& l = lighting_;
    if (l.on) {
        batch_.setMatrix(programs_.lit, viewProjection);
        batch_.setMatrix(programs_.litFlat, viewProjection);
        setLighting(programs_.lit);
        setLighting(programs_.litFlat);
        batch_.setShade(l.key);
    }
    GlVertex quad[4];
    for (const Sprite& s : sprites_) {
        if (outside(viewProjection, s.corners)) continue;
        GlColor color = s.color;
        GlQuadStyle style{};
        if (!l.on) {
            style = styleFor(programs_, program.id(), s.opaque, color);
        } else if (s.normals || l.count > 0) {
            const GLuint lit = s.normals ? programs_.lit.id() : programs_.litFlat.id();
            style = {lit, s.opaque && color.opaque() ? GlBlend::Replace : GlBlend::Alpha};
        } else {
            // Lit by the room alone, a flat sprite takes the same light everywhere: its colour
            // carries it, and it draws as cheaply as unlit.
            const Vec3 tint = Vec3(s.tint.r, s.tint.g, s.tint.b) * l.base;
            color = GlColor::premultiplied({tint.x, tint.y, tint.z, s.tint.a});
            style = styleFor(programs_, program.id(), s.opaque, color);
        }
        batch_.use(style.program, s.texture, style.blend, s.normals);
        if (style.program == programs_.litFlat.id()) {
            addCells(s, color);
            continue;
        }
        makeQuad(quad, s.corners, s.uv, color);
        for (GlVertex& v : quad) {
            v.tx = s.frame[0];
            v.ty = s.frame[1];
            v.bx = s.frame[2];
            v.by = s.frame[3];
        }
        batch_.add(quad);
    }
    batch_.flush();
    batch_.setShade(0);
}

void GlWorldPass::addCells(const Sprite& s, GlColor color) {
    // Lit at its corners, a flat sprite is cut into cells of about this many world units, so
    // that a light's fall-off shows smooth across it (the wall is the largest).
    static constexpr float kCell = 0.4f;
    static constexpr int kMostCells = 32;
    const Vec3 across = s.corners[1] - s.corners[0], up = s.corners[3] - s.corners[0];
    auto cells = [](float length) {
        const float n = std::ceil(length / kCell);
        return std::isfinite(n) ? std::clamp(static_cast<int>(n), 1, kMostCells) : 1;
    };
    const int nx = cells(glm::length(across)), ny = cells(glm::length(up));
    const Vec4 uv = s.uv;
    GlVertex quad[4];
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float a0 = static_cast<float>(i) / nx, a1 = static_cast<float>(i + 1) / nx;
            const float b0 = static_cast<float>(j) / ny, b1 = static_cast<float>(j + 1) / ny;
            auto at = [&](float a, float b) { return s.corners[0] + across * a + up * b; };
            const Vec3 corners[4] = {at(a0, b0), at(a1, b0), at(a1, b1), at(a0, b1)};
            const Vec4 cellUv(uv.x + (uv.z - uv.x) * a0, uv.y + (uv.w - uv.y) * b0,
                              uv.x + (uv.z - uv.x) * a1, uv.y + (uv.w - uv.y) * b1);
            makeQuad(quad, corners, cellUv, color);
            batch_.add(quad);
        }
}

void GlWorldPass::drawParticles(const Camera& camera) {
    const GlProgram& program = programs_.particle;
    if (!program.id() || emitters_.empty()) return;
    Mat4 view = camera.viewMatrix(), projection = camera.projectionMatrix();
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
            float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            float size = p.size * (1 + (em.endSize - 1) * t);
            GlColor color = GlColor::premultiplied(mix(em.color, em.endColor, t));
            if (color.transparent() || !(size > 0)) continue;
            Vec3 c = positions_[i];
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
