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

// Lit sprites: the place in the lights' frame (x right, y up, z towards the viewer, which is
// world -z) and the picture's right and up in world x, y.
constexpr const char* kLitVertex = R"(
attribute vec3 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
attribute vec4 a_frame;
uniform mat4 u_matrix;
varying vec2 v_uv;
varying vec4 v_color;
varying vec3 v_place;
varying vec4 v_frame;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_place = vec3(a_position.xy, -a_position.z);
    v_frame = a_frame;
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

// The lights, in the frame above. Each point or spot light i sits at u_lightPlace[i].xyz,
// reaches 1 / u_lightPlace[i].w, brings u_lightColor[i].rgb (intensity included) and fades by
// the power u_lightColor[i].a; a spot shines along u_lightAim[i].xyz, out to the cosine
// u_lightAim[i].w, its edge fading over 1 / u_lightEdge[i] of that cosine (a point light: -2
// and 1, everywhere).
constexpr const char* kLights = R"(
uniform int u_lightCount;
uniform vec4 u_lightPlace[4];
uniform vec4 u_lightColor[4];
uniform vec4 u_lightAim[4];
uniform float u_lightEdge[4];
// What a light brings to `at`, and the way to it. (WebGL 1 indexes uniform arrays by loop
// indices only: the loops pass the light's values in.)
vec3 lightAt(vec3 at, vec4 place, vec4 color, vec4 aim, float edge, out vec3 toLight) {
    vec3 d = place.xyz - at;
    float dist = length(d);
    toLight = d / max(dist, 1e-4);
    float t = 1.0 - dist * place.w;
    float fade = t > 0.0 ? pow(t, color.a) : 0.0;
    float cone = clamp((dot(-toLight, aim.xyz) - aim.w) * edge, 0.0, 1.0);
    return color.rgb * (fade * cone);
}
)";

// A flat sprite faces the viewer: each light counts by how squarely it meets the face. Lit at
// its corners (the renderer cuts a lit sprite into cells small enough for the light to change
// smoothly between them), it fills as cheaply as a tinted one. u_base is what the room gives
// a face turned to the viewer.
constexpr const char* kLitFlatVertex = R"(
attribute vec3 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform mat4 u_matrix;
uniform vec3 u_base;
varying vec2 v_uv;
varying vec4 v_color;
varying vec3 v_light;
void main() {
    vec3 at = vec3(a_position.xy, -a_position.z);
    vec3 light = u_base;
    for (int i = 0; i < 4; ++i) {
        if (i >= u_lightCount) break;
        vec3 l;
        light += lightAt(at, u_lightPlace[i], u_lightColor[i], u_lightAim[i], u_lightEdge[i], l) *
                 max(l.z, 0.0);
    }
    v_uv = a_uv;
    v_color = a_color;
    v_light = light;
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

constexpr const char* kLitFlatFragment = R"(
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
varying vec3 v_light;
void main() {
    vec4 base = texture2D(u_texture, v_uv) * v_color;
    gl_FragColor = vec4(base.rgb * v_light, base.a);
}
)";

// A sprite with a normal map: diffuse light by the texel's normal, and a highlight where a light
// mirrors towards the viewer, as sharp and as strong as the texel is shiny (the map's alpha).
// u_roomHalf is the way halfway between the room light and the viewer.
constexpr const char* kLitFragment = R"(
uniform sampler2D u_texture;
uniform sampler2D u_normals;
uniform vec3 u_ambient;
uniform vec3 u_roomToLight;
uniform vec3 u_roomHalf;
uniform vec3 u_roomColor;
varying vec2 v_uv;
varying vec4 v_color;
varying vec3 v_place;
varying vec4 v_frame;
// x to the power p, nearly (Schlick's form): a division instead of an exponential.
float highlight(float x, float p) {
    return x / (p - p * x + x);
}
void main() {
    vec4 base = texture2D(u_texture, v_uv) * v_color;
    vec4 map = texture2D(u_normals, v_uv);
    vec3 t = map.xyz * 2.0 - 1.0;
    vec3 n = normalize(vec3(v_frame.xy * t.x + v_frame.zw * t.y, t.z));
    float shine = map.a;
    float power = 6.0 + 70.0 * shine;
    vec3 light = u_ambient + u_roomColor * max(dot(n, u_roomToLight), 0.0);
    vec3 gloss = u_roomColor * highlight(max(dot(n, u_roomHalf), 0.0), power);
    for (int i = 0; i < 4; ++i) {
        if (i >= u_lightCount) break;
        vec3 l;
        vec3 c = lightAt(v_place, u_lightPlace[i], u_lightColor[i], u_lightAim[i], u_lightEdge[i],
                         l);
        light += c * max(dot(n, l), 0.0);
        gloss += c * highlight(max(dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0), power);
    }
    gl_FragColor = vec4(base.rgb * light + gloss * (shine * base.a), base.a);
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

GLuint compile(GLenum kind, const char* prelude, const char* source, bool fragment,
               std::string& error) {
    GLuint shader = glCreateShader(kind);
    if (!shader) {
        error = "no shader object (is a GL ES 2 context current?)";
        return 0;
    }
    const char* parts[3] = {fragment ? kPrecision : "", prelude, source};
    glShaderSource(shader, 3, parts, nullptr);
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

// The preludes go before each shader's own text (the lit programs' shared lights).
GlProgram link(const char* name, const char* vertex, const char* fragment,
               const std::function<void(const std::string&)>& report,
               const char* vertexPrelude = "", const char* fragmentPrelude = "") {
    GlProgram out;
    std::string error;
    GLuint vs = compile(GL_VERTEX_SHADER, vertexPrelude, vertex, false, error);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentPrelude, fragment, true, error) : 0;
    GLuint program = fs ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, AttrPosition, "a_position");
        glBindAttribLocation(program, AttrOffset, "a_offset");
        glBindAttribLocation(program, AttrUv, "a_uv");
        glBindAttribLocation(program, AttrColor, "a_color");
        glBindAttribLocation(program, AttrFrame, "a_frame");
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
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) {
        report(std::string("renderer: the ") + name + " program does not build, so " + name +
               " will not show: " + error);
        return out;
    }
    out.name = GlHandle(program, deleteProgram);
    out.matrix = glGetUniformLocation(program, "u_matrix");
    out.projection = glGetUniformLocation(program, "u_projection");
    out.step = glGetUniformLocation(program, "u_step");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    glUniform1i(glGetUniformLocation(program, "u_normals"), 1);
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

GlPrograms buildPrograms(const std::function<void(const std::string&)>& report) {
    GlPrograms p;
    p.tinted = link("tinted", kQuadVertex, kTintedFragment, report);
    p.plain = link("plain", kQuadVertex, kPlainFragment, report);
    p.particle = link("particle", kParticleVertex, kTintedFragment, report);
    p.blur = link("blur", kBlurVertex, kBlurFragment, report);
    p.lit = link("lit", kLitVertex, kLitFragment, report, "", kLights);
    p.litFlat = link("flat lit", kLitFlatVertex, kLitFlatFragment, report, kLights);
    // Every program is built: the compiler's own tables (Mesa keeps its built-in functions for the
    // context's life, several MiB) can go.
    glReleaseShaderCompiler();
    return p;
}

}  // namespace engine
