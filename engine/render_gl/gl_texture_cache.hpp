// Images and sprite atlases for the renderer, each file read and uploaded once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"
#include "engine/render/sprite_atlas.hpp"
#include "engine/render_gl/gl_objects.hpp"
#include "engine/render_gl/gl_warnings.hpp"

namespace engine {

/// An uploaded image: premultiplied RGBA, its first row the image's bottom (as atlas rects
/// count), so texture coordinates are x / width and y / height.
struct GlTexture {
    GlHandle name;
    int width = 1;
    int height = 1;
    bool missing = false;  ///< the file could not be used: this is the magenta stand-in
    bool opaque = false;   ///< every texel fully opaque
    GLuint id() const { return name.id(); }
};

/// A sprite ready to draw: its texture, its corner texture coordinates (bottom left, top right),
/// its size in pixels and its pivot (a fraction of the size).
struct GlSprite {
    const GlTexture* texture = nullptr;
    Vec4 uv{0, 0, 1, 1};
    Vec2 sizePx{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    bool opaque = false;  ///< every texel of the sprite fully opaque: it may be drawn unblended
};

class GlTextureCache {
  public:
    /// Pixels per unit and pivot of a plain image file used as a sprite.
    static constexpr float kImagePixelsPerUnit = 100;

    GlTextureCache(Engine& engine, GlWarnings& warnings);

    /// The image at asset path `path`; a file that cannot be read (or is too large for the
    /// device) is reported once and stands in as one magenta texel. An image whose sides are
    /// powers of two is mipmapped (trilinear filtering when drawn smaller than its pixels).
    const GlTexture& texture(std::string_view path);
    /// The atlas at asset path `path` (an empty one when the file is missing or broken).
    const SpriteAtlas& atlas(std::string_view path);
    const GlTexture& white() const { return white_; }
    const GlTexture& magenta() const { return magenta_; }

    /// The sprite `name` of `image` (an atlas ".json", or an image file whose whole picture is the
    /// sprite, whatever the name). False, after one warning, when the atlas has no such sprite;
    /// false, silently, when `image` is empty or its atlas could not be read (already reported).
    bool resolve(std::string_view image, std::string_view name, GlSprite& out);

  private:
    // An atlas and, once its image is loaded through it, which of its sprites are opaque.
    struct AtlasEntry {
        SpriteAtlas atlas;
        std::vector<bool> opaque;  // by sprite; empty when not known
    };

    AtlasEntry& atlasEntry(std::string_view path);
    // The image at `path`, loaded on first use; `atlas`, when given, learns its opaque sprites.
    const GlTexture& texture(std::string_view path, AtlasEntry* atlas);
    GlTexture load(const std::string& path, AtlasEntry* atlas);
    static GlTexture solid(std::uint8_t r, std::uint8_t g, std::uint8_t b);

    Engine& engine_;
    GlWarnings& warnings_;
    GlTexture white_, magenta_;
    GLint maxSize_ = 2048;
    std::map<std::string, GlTexture, std::less<>> textures_;
    std::map<std::string, AtlasEntry, std::less<>> atlases_;
};

}  // namespace engine
