/*
 * Holds the shader sources, turns them into linked programs, and creates the GL objects that
 * GlHandle owns. buildPrograms() runs link() once per program; link() compiles both stages, fixes
 * the attribute locations, links, and looks up the uniforms. Errors travel back as text from the
 * stage that failed and are reported once per program, leaving an empty GlProgram instead of
 * stopping the rest. Each handle carries the function that deletes its kind of object, so handles
 * must be destroyed or reset while the GL context is current.
 */
#include "engine/render_gl/gl_objects.hpp"

#include <vector>

namespace engine {

namespace {

// Fragment shaders read texture coordinates in high precision where the device has it: medium
// precision (10 bits) cannot address every texel of an image 1080 pixels wide.
constexpr const char* kPrecision = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
)";

// Attribute names here must match those bound in link(); a renamed one would get a location the
// vertex streaming does not feed.
constexpr const char* kQuadVertex = R"(
attribute vec3 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform mat4 u_matrix;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

// The centre goes through the view, the corner is added in camera space: the quad faces the
// camera whatever its turn.
constexpr const char* kParticleVertex = R"(
attribute vec3 a_position;
attribute vec2 a_offset;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform mat4 u_matrix;
uniform mat4 u_projection;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    vec4 p = u_matrix * vec4(a_position, 1.0);
    p.xy += a_offset;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_projection * p;
}
)";

// Texel and colour are both premultiplied, so their product is as well. For a glyph texel, whose
// four channels all hold the coverage, this gives the text colour scaled by coverage.
constexpr const char* kTintedFragment = R"(
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

// Opaque, untinted sprites and images: the texture as it is. Drawn without blending, this is the
// cheapest fill a software GL has, and the background fills the whole screen.
constexpr const char* kPlainFragment = R"(
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv);
}
)";

// Positions are already in clip space and there is no u_matrix, so this program's matrix location
// stays -1.
constexpr const char* kBlurVertex = R"(
attribute vec3 a_position;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

// Seven taps of a Gaussian along u_step; the weights add up to 1.
constexpr const char* kBlurFragment = R"(
uniform sampler2D u_texture;
uniform vec2 u_step;
varying vec2 v_uv;
void main() {
    vec4 c = texture2D(u_texture, v_uv) * 0.324;
    c += (texture2D(u_texture, v_uv + u_step) + texture2D(u_texture, v_uv - u_step)) * 0.232;
    c += (texture2D(u_texture, v_uv + 2.0 * u_step) +
          texture2D(u_texture, v_uv - 2.0 * u_step)) * 0.0855;
    c += (texture2D(u_texture, v_uv + 3.0 * u_step) +
          texture2D(u_texture, v_uv - 3.0 * u_step)) * 0.0205;
    gl_FragColor = c;
}
)";

// The plural GL delete calls take a count and an array, so these wrappers give them the one-name
// signature GlHandle::Deleter needs.
void deleteTexture(GLuint id) {
    glDeleteTextures(1, &id);
}
void deleteBuffer(GLuint id) {
    glDeleteBuffers(1, &id);
}
void deleteFramebuffer(GLuint id) {
    glDeleteFramebuffers(1, &id);
}
void deleteProgram(GLuint id) {
    glDeleteProgram(id);
}

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating zero, so 1 also means an empty log.
    if (length <= 1) return "(no message)";
    std::vector<char> text(static_cast<std::size_t>(length));
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

// Returns 0 on failure, with the reason in `error` and no shader object left behind; on success
// the caller owns the shader.
GLuint compile(GLenum kind, const char* source, bool fragment, std::string& error) {
    GLuint shader = glCreateShader(kind);
    if (!shader) {
        error = "no shader object (is a GL ES 2 context current?)";
        return 0;
    }
    // GL joins the two strings into one source. Only fragment shaders get the precision block,
    // because GLSL ES gives them no default precision for floats, while vertex shaders have one.
    const char* parts[2] = {fragment ? kPrecision : "", source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error =
            std::string(fragment ? "fragment" : "vertex") + " shader: " + infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Each step runs only if the one before gave a nonzero name, so `error` holds the first failure
// and later steps cannot overwrite it.
GlProgram link(const char* name, const char* vertex, const char* fragment,
               const std::function<void(const std::string&)>& report) {
    GlProgram out;
    std::string error;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, false, error);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, true, error) : 0;
    GLuint program = fs ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Locations take effect at link time, so binding must come before glLinkProgram. Names a
        // shader does not declare, such as a_offset in the quad shader, are ignored.
        glBindAttribLocation(program, AttrPosition, "a_position");
        glBindAttribLocation(program, AttrOffset, "a_offset");
        glBindAttribLocation(program, AttrUv, "a_uv");
        glBindAttribLocation(program, AttrColor, "a_color");
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            error = "link: " + infoLog(program, true);
            glDeleteProgram(program);
            program = 0;
        }
    } else if (fs) {
        error = "no program object";
    }
    // An attached shader is only marked for deletion and lives until its program goes, so this is
    // right after success and failure alike.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) {
        report(std::string("renderer: the ") + name + " program does not build, so " + name +
               " will not show: " + error);
        return out;
    }
    out.name = GlHandle(program, deleteProgram);
    // A uniform the program lacks gives -1, which glUniform calls silently ignore.
    out.matrix = glGetUniformLocation(program, "u_matrix");
    out.projection = glGetUniformLocation(program, "u_projection");
    out.step = glGetUniformLocation(program, "u_step");
    // glUniform1i writes to the program in use, so it must be current first. The sampler value is
    // kept by the program, and unit 0 is where GlQuadBatch::flush() binds its texture.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    glUseProgram(0);
    return out;
}

}  // namespace

GlHandle& GlHandle::operator=(GlHandle&& other) noexcept {
    // Without this test, moving a handle onto itself would delete the object and then lose its
    // name.
    if (this != &other) {
        reset();
        id_ = other.id_;
        deleter_ = other.deleter_;
        // The source gives up the name, so just one handle deletes it.
        other.id_ = 0;
    }
    return *this;
}

void GlHandle::reset() {
    if (id_ && deleter_) deleter_(id_);
    // Clearing the name makes a second reset(), or the destructor after it, do nothing.
    id_ = 0;
}

GlHandle makeTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return GlHandle(id, deleteTexture);
}

GlHandle makeBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return GlHandle(id, deleteBuffer);
}

GlHandle makeFramebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return GlHandle(id, deleteFramebuffer);
}

GlHandle makeClampedTexture() {
    GlHandle t = makeTexture();
    // Parameters go to the texture bound on the active unit, so selecting and binding come first;
    // this displaces whatever unit 0 held.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.id());
    // The default minifying filter expects mipmaps, and a texture without them would be incomplete
    // and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Programs are independent: when one fails, the others are still built. Tinted and particle share
// a fragment shader, so an error in it is reported for both.
GlPrograms buildPrograms(const std::function<void(const std::string&)>& report) {
    GlPrograms p;
    p.tinted = link("tinted", kQuadVertex, kTintedFragment, report);
    p.plain = link("plain", kQuadVertex, kPlainFragment, report);
    p.particle = link("particle", kParticleVertex, kTintedFragment, report);
    p.blur = link("blur", kBlurVertex, kBlurFragment, report);
    return p;
}

}  // namespace engine
