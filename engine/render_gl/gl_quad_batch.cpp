/*
 * Gathers quads into runs of one GL state and either draws each run with a single indexed call or,
 * while planning, records every quad with its state and screen box. In both modes the caller
 * issues the same sequence of use, setMatrix, setClip, clear and add. While drawing, a change of
 * state first flushes the queue, so queued quads are drawn under the state they were added with.
 * While planning the queue stays empty and nothing reaches GL. A plan keeps matrices on the CPU
 * side only, so the sequence must be issued again after draw() for the uniforms to be uploaded.
 */
#include "engine/render_gl/gl_quad_batch.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// Pixels a quad's box reaches past its corners as the CPU computes them: the GPU's own
// transform and rasterisation round differently.
constexpr int kBoxMargin = 2;

// Rectangles that don't meet give a zero size, not a negative one, which glScissor would refuse: x
// 0..10 against x 20..25 gives x0 = 20, x1 = 10 and width 0.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

// The clip counts only when clipping is on, and the box is left out because it follows from the
// rest and the screen size. Corners are compared byte for byte, which works because GlVertex has
// no padding: seven floats and eight single bytes fill its 36 bytes.
bool PlannedQuad::sameLook(const PlannedQuad& o) const {
    return program == o.program && texture == o.texture && blend == o.blend &&
           clipped == o.clipped && (!clipped || clip == o.clip) && matrix == o.matrix &&
           projection == o.projection && std::memcmp(corners, o.corners, sizeof corners) == 0;
}

void GlPlan::clear() {
    quads.clear();
    segments.clear();
}

// NaN and infinite channels become 0. Alpha is clamped before it multiplies the others, so no
// channel ends up above it: red 1 at alpha 0.5 gives r = 128 and a = 128.
GlColor GlColor::premultiplied(Color c) {
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    float a = unit(c.a);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
    return {byte(unit(c.r) * a), byte(unit(c.g) * a), byte(unit(c.b) * a), byte(a)};
}

// Opacity is judged on the rounded byte, so an alpha of 0.999 (254.7, rounded to 255) still counts
// as opaque. When the plain program did not build, white quads fall back to the tinted one, still
// without blending.
GlQuadStyle styleFor(const GlPrograms& programs, GLuint tinted, bool opaqueTexels, GlColor color) {
    if (!opaqueTexels || !color.opaque()) return {tinted, GlBlend::Alpha};
    if (color.white() && programs.plain.id()) return {programs.plain.id(), GlBlend::Replace};
    return {tinted, GlBlend::Replace};
}

void makeQuad(GlVertex (&quad)[4], const Vec3 (&p)[4], Vec4 uv, GlColor color) {
    const float u[4] = {uv.x, uv.z, uv.z, uv.x};
    const float v[4] = {uv.y, uv.y, uv.w, uv.w};
    for (int i = 0; i < 4; ++i)
        quad[i] = {p[i].x, p[i].y, p[i].z, 0, 0, u[i], v[i], color.r, color.g, color.b, color.a};
}

// The index buffer never changes: each quad is two triangles, 0-1-2 and 0-2-3, over its four
// corners. The highest index is 4096 * 4 - 1 = 16383, well within 16 bits.
GlQuadBatch::GlQuadBatch() : vertices_(makeBuffer()), indices_(makeBuffer()) {
    std::vector<std::uint16_t> index(static_cast<std::size_t>(kMaxQuads) * 6);
    for (int q = 0; q < kMaxQuads; ++q) {
        auto v = static_cast<std::uint16_t>(q * 4);
        std::uint16_t* i = &index[static_cast<std::size_t>(q) * 6];
        i[0] = v;
        i[1] = static_cast<std::uint16_t>(v + 1);
        i[2] = static_cast<std::uint16_t>(v + 2);
        i[3] = v;
        i[4] = static_cast<std::uint16_t>(v + 2);
        i[5] = static_cast<std::uint16_t>(v + 3);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index.size() * sizeof(index[0])),
                 index.data(), GL_STATIC_DRAW);
    queued_.reserve(static_cast<std::size_t>(kMaxQuads) * 4);
}

// The flush must come before the fields change, since it draws the queue with whatever they hold.
void GlQuadBatch::use(GLuint program, GLuint texture, GlBlend blend) {
    if (program == program_ && texture == texture_ && blend == blend_) return;
    flush();
    program_ = program;
    texture_ = texture;
    blend_ = blend;
}

void GlQuadBatch::add(const GlVertex (&quad)[4]) {
    if (!program_) return;
    if (planning_) {
        record(quad);
        return;
    }
    // A full queue is drawn under the same state, because the index buffer covers no more than
    // kMaxQuads quads.
    if (queued_.size() >= static_cast<std::size_t>(kMaxQuads) * 4) flush();
    queued_.insert(queued_.end(), quad, quad + 4);
}

void GlQuadBatch::flush() {
    if (queued_.empty()) return;
    applyScissor();
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    switch (blend_) {
        case GlBlend::Alpha:
            glEnable(GL_BLEND);
            // The source factor is one because colours already carry their alpha; GL_SRC_ALPHA
            // would apply it twice and darken soft edges.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case GlBlend::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            break;
        case GlBlend::Replace:
            glDisable(GL_BLEND);
            break;
    }
    // New storage for every run: the driver need not wait for draws that still read the old.
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(queued_.size() * sizeof(GlVertex)),
                 queued_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.id());
    const auto stride = static_cast<GLsizei>(sizeof(GlVertex));
    // With an array buffer bound, GL reads the pointer argument as a byte offset into that buffer.
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(AttrPosition);
    glEnableVertexAttribArray(AttrOffset);
    glEnableVertexAttribArray(AttrUv);
    glEnableVertexAttribArray(AttrColor);
    glVertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, x)));
    glVertexAttribPointer(AttrOffset, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, ox)));
    glVertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, u)));
    glVertexAttribPointer(AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          at(offsetof(GlVertex, r)));
    // Four vertices become six indices, so 3 quads queue 12 vertices and draw 18 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(queued_.size() / 4 * 6), GL_UNSIGNED_SHORT,
                   nullptr);
    ++draws_;
    queued_.clear();
}

void GlQuadBatch::clear(Color color) {
    if (planning_) {
        PlannedQuad q;
        // Alpha is forced to 1 so that premultiplying leaves the colour undimmed. Program and
        // texture stay 0, which marks the entry as a clear.
        const GlColor c = GlColor::premultiplied({color.r, color.g, color.b, 1});
        q.corners[0].r = c.r;
        q.corners[0].g = c.g;
        q.corners[0].b = c.b;
        q.clipped = clipped_;
        q.clip = clip_;
        const PixelRect screen{0, 0, plan_.width, plan_.height};
        q.box = clipped_ ? intersect(clip_, screen) : screen;
        plan_.quads.push_back(q);
        ++plan_.segments.back().count;
        return;
    }
    // Quads added before the clear must reach GL first, or they would be drawn on top of it.
    flush();
    applyScissor();
    // A clear under a scissor box is drawn as a quad, whose colour is rounded to bytes otherwise
    // than a whole clear's: a colour that is whole bytes already comes out the same either way.
    auto byte = [](float v) {
        return std::round((std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f) * 255.0f) / 255.0f;
    };
    glClearColor(byte(color.r), byte(color.g), byte(color.b), 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlQuadBatch::setMatrix(const GlProgram& program, const Mat4& matrix, const Mat4* projection) {
    if (!program.id()) return;
    // Queued quads may use this program and belong to its old matrix, so they go out before the
    // uniform changes.
    flush();
    auto it = std::find_if(matrices_.begin(), matrices_.end(),
                           [&](const Matrices& m) { return m.program == program.id(); });
    if (it == matrices_.end())
        it = matrices_.insert(matrices_.end(), {program.id(), {}, {}, false});
    it->matrix = matrix;
    it->projected = projection != nullptr;
    it->projection = projection ? *projection : Mat4(1.0f);
    if (planning_) return;
    glUseProgram(program.id());
    glUniformMatrix4fv(program.matrix, 1, GL_FALSE, &matrix[0][0]);
    if (projection) glUniformMatrix4fv(program.projection, 1, GL_FALSE, &(*projection)[0][0]);
}

void GlQuadBatch::setQuadMatrix(const GlPrograms& programs, const GlProgram& tinted,
                                const Mat4& matrix) {
    setMatrix(tinted, matrix);
    setMatrix(programs.plain, matrix);
}

void GlQuadBatch::setClip(const PixelRect* clip) {
    // Setting the clip already in force keeps the current run going.
    if (clipped_ == (clip != nullptr) && (!clip || *clip == clip_)) return;
    flush();
    clipped_ = clip != nullptr;
    clip_ = clip ? *clip : PixelRect{};
}

void GlQuadBatch::plan(int width, int height) {
    flush();
    planning_ = true;
    plan_.clear();
    plan_.width = width;
    plan_.height = height;
    // Recording adds to the last segment, so one has to exist before the first quad or clear; this
    // one has a null key.
    beginSegment(nullptr);
}

// The box is kept by pointer and read at each later flush or clear, so it must outlive the
// drawing, until draw() is called again.
void GlQuadBatch::draw(const PixelRect* frameBox) {
    flush();
    planning_ = false;
    frameBox_ = frameBox;
}

void GlQuadBatch::beginSegment(const void* key) {
    if (planning_) plan_.segments.push_back({key, plan_.quads.size(), 0});
}

void GlQuadBatch::forgetState() {
    // Matches neither on nor off, so the next applyScissor() issues its GL calls whatever the box.
    scissorApplied_ = -1;
}

// Runs just before each draw or clear, so clip changes with nothing drawn between them cost no GL
// calls. A clip and a frame box together let through only their overlap, which may be empty.
void GlQuadBatch::applyScissor() {
    const bool on = clipped_ || frameBox_;
    PixelRect box;
    if (clipped_ && frameBox_)
        box = intersect(clip_, *frameBox_);
    else if (on)
        box = clipped_ ? clip_ : *frameBox_;
    if (scissorApplied_ == (on ? 1 : 0) && (!on || box == appliedBox_)) return;
    scissorApplied_ = on ? 1 : 0;
    appliedBox_ = box;
    if (!on) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

void GlQuadBatch::record(const GlVertex (&quad)[4]) {
    PlannedQuad q;
    q.program = program_;
    q.texture = texture_;
    q.blend = blend_;
    q.clipped = clipped_;
    q.clip = clip_;
    std::memcpy(q.corners, quad, sizeof q.corners);
    auto m = std::find_if(matrices_.begin(), matrices_.end(),
                          [&](const Matrices& x) { return x.program == program_; });
    const Matrices* found = m == matrices_.end() ? nullptr : &*m;
    if (found) {
        q.matrix = found->matrix;
        q.projection = found->projection;
    }
    q.box = boxOf(q, found);
    plan_.quads.push_back(q);
    ++plan_.segments.back().count;
}

// The pixels the quad may touch: its corners through its program's matrices, the viewport being
// the plan's screen. A program whose matrices the batch was not told of (its quads already in
// clip space, or unknown) may touch the whole screen.
PixelRect GlQuadBatch::boxOf(const PlannedQuad& q, const Matrices* m) const {
    const PixelRect screen{0, 0, plan_.width, plan_.height};
    PixelRect box = screen;
    if (m) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        bool finite = true;
        for (const GlVertex& v : q.corners) {
            Vec4 p = m->matrix * Vec4(v.x, v.y, v.z, 1);
            // The corner offset is added after the view matrix, so it stays parallel to the screen
            // however the camera turns.
            if (m->projected) p = m->projection * (p + Vec4(v.ox, v.oy, 0, 0));
            // A corner at or behind the camera has no usable screen position, so the quad keeps
            // the whole screen as its box. The negated test also catches a NaN w.
            if (!(p.w > 1e-6f) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
                finite = false;
                break;
            }
            // From -1..1 to pixels: on an 800 pixel wide screen, corners at -0.5 and 0.5 land on
            // 200 and 600, and the margin makes the box start at 198 with width 404.
            const float px = (p.x / p.w * 0.5f + 0.5f) * static_cast<float>(plan_.width);
            const float py = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(plan_.height);
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px);
            y1 = std::max(y1, py);
        }
        if (finite) {
            // Converting a float beyond int's range is undefined, so far-off corners are clamped
            // first, with room left for the margin and the subtraction.
            auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
            const int bx = whole(std::floor(x0)) - kBoxMargin;
            const int by = whole(std::floor(y0)) - kBoxMargin;
            box = intersect({bx, by, whole(std::ceil(x1)) + kBoxMargin - bx,
                             whole(std::ceil(y1)) + kBoxMargin - by},
                            screen);
        }
    }
    return q.clipped ? intersect(box, q.clip) : box;
}

// Counts glDrawElements calls only; clears and planned quads add nothing.
int GlQuadBatch::takeDrawCount() {
    int n = draws_;
    draws_ = 0;
    return n;
}

}  // namespace engine
