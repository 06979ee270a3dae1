// Streams quads to GL ES 2 in as few draws as the order allows: one draw per run of quads that
// share a program, a texture and a blend. A batch that plans draws nothing and records instead
// every quad with what decides its pixels and the pixels it may touch.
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

/// A rectangle of whole pixels, from the framebuffer's bottom left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

/// One planned quad (or clear): everything that decides its pixels, and the box it may touch.
struct PlannedQuad {
    GLuint program = 0, texture = 0;  ///< both 0: a clear to the first corner's colour
    GlBlend blend = GlBlend::Replace;
    bool clipped = false;
    PixelRect clip;
    Mat4 matrix{1.0f}, projection{1.0f};
    GlVertex corners[4]{};
    PixelRect box;  ///< inside the screen; not part of what decides the pixels
    bool sameLook(const PlannedQuad& other) const;
};

/// A frame's planned quads in segments (a camera's sprites, an emitter, a canvas), each under a
/// key that lines it up with the same segment of another frame.
struct GlPlan {
    struct Segment {
        const void* key;
        std::size_t first, count;
    };
    std::vector<PlannedQuad> quads;
    std::vector<Segment> segments;
    int width = 0, height = 0;
    void clear();
};

/// How a textured quad is best drawn: over what is there by its alpha, or, when its texels and
/// its colour are all opaque, written over it; when the colour is also white, without tinting.
struct GlQuadStyle {
    GLuint program;
    GlBlend blend;
};
GlQuadStyle styleFor(const GlPrograms& programs, GLuint tinted, bool opaqueTexels, GlColor color);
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
    /// that did not build) drops its quads.
    void use(GLuint program, GLuint texture, GlBlend blend);
    void add(const GlVertex (&quad)[4]);
    /// Draws what is queued. Call before changing uniforms other than through the batch, or
    /// the target.
    void flush();
    /// Clears to an opaque `color` what the clip and the frame's box let through.
    void clear(Color color);

    /// u_matrix of `program` (to clip space; with `projection`, u_matrix is the view and
    /// u_projection follows it, as for particles).
    void setMatrix(const GlProgram& program, const Mat4& matrix, const Mat4* projection = nullptr);
    /// u_matrix on `tinted` and on the plain program: the two styleFor chooses between.
    void setQuadMatrix(const GlPrograms& programs, const GlProgram& tinted, const Mat4& matrix);
    /// The scissor box of what follows (a scroll view's clipping); nullptr: none.
    void setClip(const PixelRect* clip);

    /// Records from here on, on a `width` x `height` screen, and draws nothing, until draw().
    void plan(int width, int height);
    /// Draws again; only inside `frameBox` (the part of the frame drawn anew) when given.
    void draw(const PixelRect* frameBox);
    bool planning() const { return planning_; }
    /// A new segment of the plan (nothing while drawing).
    void beginSegment(const void* key);
    GlPlan& planned() { return plan_; }
    /// Forgets the GL state it set: another hand set it (the start of a frame).
    void forgetState();

    /// Draws issued since the last call (for tests and benchmarks).
    int takeDrawCount();

  private:
    struct Matrices {
        GLuint program;
        Mat4 matrix, projection;
        bool projected;
    };

    void record(const GlVertex (&quad)[4]);
    PixelRect boxOf(const PlannedQuad& q, const Matrices* m) const;
    void applyScissor();

    GlHandle vertices_, indices_;
    std::vector<GlVertex> queued_;
    GLuint program_ = 0, texture_ = 0;
    GlBlend blend_ = GlBlend::Alpha;
    int draws_ = 0;
    std::vector<Matrices> matrices_;
    bool clipped_ = false;
    PixelRect clip_;
    const PixelRect* frameBox_ = nullptr;
    // The scissor box GL has: -1 unknown, 0 off, 1 on at appliedBox_.
    int scissorApplied_ = -1;
    PixelRect appliedBox_;
    bool planning_ = false;
    GlPlan plan_;
};

}  // namespace engine
