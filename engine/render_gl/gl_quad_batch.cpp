#include "engine/render_gl/gl_quad_batch.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace engine {

GlColor GlColor::premultiplied(Color c) {
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    float a = unit(c.a);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
    return {byte(unit(c.r) * a), byte(unit(c.g) * a), byte(unit(c.b) * a), byte(a)};
}

GlQuadStyle styleFor(const GlPrograms& programs, GLuint tinted, bool opaqueTexels, GlColor color) {
    if (!opaqueTexels || !color.opaque()) return {tinted, GlBlend::Alpha};
    if (color.white() && programs.plain.id()) return {programs.plain.id(), GlBlend::Replace};
    return {tinted, GlBlend::Replace};
}

void setQuadMatrix(const GlPrograms& programs, const GlProgram& tinted, const Mat4& matrix) {
    for (const GlProgram* p : {&tinted, &programs.plain}) {
        if (!p->id()) continue;
        glUseProgram(p->id());
        glUniformMatrix4fv(p->matrix, 1, GL_FALSE, &matrix[0][0]);
    }
}

void makeQuad(GlVertex (&quad)[4], const Vec3 (&p)[4], Vec4 uv, GlColor color) {
    const float u[4] = {uv.x, uv.z, uv.z, uv.x};
    const float v[4] = {uv.y, uv.y, uv.w, uv.w};
    for (int i = 0; i < 4; ++i)
        quad[i] = {p[i].x, p[i].y, p[i].z, 0, 0, u[i], v[i], color.r, color.g, color.b, color.a};
}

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

void GlQuadBatch::use(GLuint program, GLuint texture, GlBlend blend, GLuint normals) {
    if (program == program_ && texture == texture_ && blend == blend_ && normals == normals_)
        return;
    flush();
    program_ = program;
    texture_ = texture;
    blend_ = blend;
    normals_ = normals;
}

void GlQuadBatch::add(const GlVertex (&quad)[4]) {
    if (!program_) return;
    if (queued_.size() >= static_cast<std::size_t>(kMaxQuads) * 4) flush();
    queued_.insert(queued_.end(), quad, quad + 4);
}

void GlQuadBatch::flush() {
    if (queued_.empty()) return;
    glUseProgram(program_);
    if (normals_) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, normals_);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    switch (blend_) {
        case GlBlend::Alpha:
            glEnable(GL_BLEND);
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
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(AttrPosition);
    glEnableVertexAttribArray(AttrOffset);
    glEnableVertexAttribArray(AttrUv);
    glEnableVertexAttribArray(AttrColor);
    glEnableVertexAttribArray(AttrFrame);
    glVertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, x)));
    glVertexAttribPointer(AttrOffset, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, ox)));
    glVertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, u)));
    glVertexAttribPointer(AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          at(offsetof(GlVertex, r)));
    glVertexAttribPointer(AttrFrame, 4, GL_BYTE, GL_TRUE, stride, at(offsetof(GlVertex, tx)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(queued_.size() / 4 * 6), GL_UNSIGNED_SHORT,
                   nullptr);
    ++draws_;
    queued_.clear();
}

int GlQuadBatch::takeDrawCount() {
    int n = draws_;
    draws_ = 0;
    return n;
}

}  // namespace engine
