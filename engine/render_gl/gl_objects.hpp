// Owning handles of GL ES 2 objects, the vertex the renderer streams, and its shader programs.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

/// One GL object name, deleted with its handle (textures, buffers, framebuffers, programs).
class GlHandle {
  public:
    using Deleter = void (*)(GLuint);

    GlHandle() = default;
    GlHandle(GLuint id, Deleter deleter) : id_(id), deleter_(deleter) {}
    ~GlHandle() { reset(); }
    GlHandle(GlHandle&& other) noexcept : id_(other.id_), deleter_(other.deleter_) {
        other.id_ = 0;
    }
    GlHandle& operator=(GlHandle&& other) noexcept;
    GlHandle(const GlHandle&) = delete;
    GlHandle& operator=(const GlHandle&) = delete;

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset();

  private:
    GLuint id_ = 0;
    Deleter deleter_ = nullptr;
};

GlHandle makeTexture();
GlHandle makeBuffer();
GlHandle makeFramebuffer();

/// A 2D texture set up for any size: linear filtering, clamped at the edges, no mipmaps (which
/// GL ES 2 refuses on sizes that are not powers of two). Left bound to unit 0.
GlHandle makeClampedTexture();

/// What every quad corner carries. Programs read the attributes they need: sprites and UI the
/// position, texture coordinate and colour; particles also the offset, in camera space, of the
/// corner from the particle's centre; lit sprites also the world directions (x, y) of their
/// picture's right (tx, ty) and up (bx, by), for their normal maps. Colours are premultiplied
/// by their alpha.
struct GlVertex {
    float x, y, z;
    float ox, oy;
    float u, v;
    std::uint8_t r, g, b, a;
    std::int8_t tx = 0, ty = 0, bx = 0, by = 0;  ///< -127..127 for -1..1
};
static_assert(sizeof(GlVertex) == 36, "GlVertex is streamed as 36 bytes");

/// Attribute locations, bound by name before linking so that every program shares them.
enum GlAttribute : GLuint {
    AttrPosition = 0,
    AttrOffset = 1,
    AttrUv = 2,
    AttrColor = 3,
    AttrFrame = 4,
};

/// A linked program and the locations of its uniforms (-1 where it has none).
struct GlProgram {
    GlHandle name;
    GLint matrix = -1;      ///< u_matrix: to clip space (sprites: view-projection; UI: pixels)
    GLint projection = -1;  ///< u_projection (particles; u_matrix is then the view)
    GLint step = -1;        ///< u_step (blur: the texture offset from one tap to the next)
    GLuint id() const { return name.id(); }
};

/// The programs: tinted quads (world sprites, UI images and text), opaque untinted quads (the
/// same, without blending), camera-facing particles, one pass of a separable blur, and world
/// sprites lit by the scene's lights: with a normal map (`lit`, its map on texture unit 1) and
/// flat (`litFlat`). The quad programs take world or screen space alike: u_matrix is set for
/// each pass.
struct GlPrograms {
    GlProgram tinted, plain, particle, blur, lit, litFlat;
};

/// The most point and spot lights the lit programs add up in one frame.
inline constexpr int kMaxLights = 4;

/// Compiles and links the programs; a program that fails is left empty (id 0) and `report` is
/// called once with what the compiler said. Needs a current GL ES 2 context.
GlPrograms buildPrograms(const std::function<void(const std::string&)>& report);

}  // namespace engine
