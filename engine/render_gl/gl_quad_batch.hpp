// Streams quads to GL ES 2 in as few draws as the order allows: one draw per run of quads that
// share a program, a texture and a blend.
#pragma once

#include <vector>

#include "engine/math/math.hpp"
#include "engine/render_gl/gl_objects.hpp"

namespace engine {

/// How a quad's premultiplied colour meets what is already drawn.
enum class GlBlend : std::uint8_t {
    Alpha,     ///< covers by its alpha
    Additive,  ///< adds its light
    Replace,   ///< writes over (no blending)
};

/// A colour as vertices carry it: each channel clamped to 0..1, premultiplied by the alpha.
struct GlColor {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    static GlColor premultiplied(Color c);
    bool transparent() const { return (r | g | b | a) == 0; }
    bool opaque() const { return a == 255; }
    bool white() const { return (r & g & b & a) == 255; }
};

/// How a textured quad is best drawn: over what is there by its alpha, or, when its texels and
/// its colour are all opaque, written over it; when the colour is also white, without tinting.
struct GlQuadStyle {
    GLuint program;
    GlBlend blend;
};
GlQuadStyle styleFor(const GlPrograms& programs, GLuint tinted, bool opaqueTexels, GlColor color);
/// Sets u_matrix on `tinted` and on the plain program: the two styleFor chooses between.
void setQuadMatrix(const GlPrograms& programs, const GlProgram& tinted, const Mat4& matrix);

/// A quad with corners at `p` (bottom left, bottom right, top right, top left), texture
/// coordinates from uv.xy (bottom left) to uv.zw (top right), offsets zero.
void makeQuad(GlVertex (&quad)[4], const Vec3 (&p)[4], Vec4 uv, GlColor color);

class GlQuadBatch {
  public:
    /// The most quads one draw takes (16-bit indices); more make more draws.
    static constexpr int kMaxQuads = 4096;

    /// Makes the index and vertex buffers once. Needs a current GL ES 2 context.
    GlQuadBatch();

    /// The state of the quads added next; a change draws what is queued first. Program 0 (one
    /// that did not build) drops its quads. `normals`, when not 0, is bound to texture unit 1.
    void use(GLuint program, GLuint texture, GlBlend blend, GLuint normals = 0);
    void add(const GlVertex (&quad)[4]);
    /// Draws what is queued. Call before changing uniforms, targets or the scissor box.
    void flush();

    /// Draws issued since the last call (for tests and benchmarks).
    int takeDrawCount();

  private:
    GlHandle vertices_, indices_;
    std::vector<GlVertex> queued_;
    GLuint program_ = 0, texture_ = 0, normals_ = 0;
    GlBlend blend_ = GlBlend::Alpha;
    int draws_ = 0;
};

}  // namespace engine
