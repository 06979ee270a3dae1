/*
 * Turns asset paths into uploaded textures and drawable sprites, and remembers failures as well as
 * successes, so a file is not tried again. On a miss in the maps, load takes the pixels from a
 * decode already under way or decodes them on the spot, then uploads them. Reading and decoding
 * may run on other threads; GL calls, warnings and the maps stay with the calling thread, which
 * needs a current context from construction on. For an atlas, resolve hands the entry down, so
 * that loading the image also records which sprites are opaque.
 */
#include "engine/render_gl/gl_texture_cache.hpp"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <future>
#include <vector>

#include "engine/core/file_reader.hpp"

namespace engine {

GlTextureCache::GlTextureCache(Engine& engine, GlWarnings& warnings)
    : engine_(engine),
      warnings_(warnings),
      white_(solid(255, 255, 255)),
      magenta_(solid(255, 0, 255)) {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
    // Marked missing itself, so a caller given this texel in place of a file can tell, as
    // normalMap and resolve do.
    magenta_.missing = true;
}

GlTexture GlTextureCache::solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    GlTexture t;
    t.name = makeClampedTexture();
    // One texel reads the same whatever the filter; the nearest is the cheapest to sample.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::uint8_t texel[4] = {r, g, b, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return t;
}

namespace {

// Whether every texel of `rect` (whole pixels inside the image, rows bottom first) has alpha 255.
bool opaqueRect(const stbi_uc* pixels, int width, int height, Vec4 rect) {
    const int x = static_cast<int>(rect.x), y = static_cast<int>(rect.y);
    const int w = static_cast<int>(rect.z), h = static_cast<int>(rect.w);
    // A rect with fractions does not survive the trip through int and is refused. The bounds are
    // tested as x > width - w because the sum x + w could overflow.
    if (Vec4(x, y, w, h) != rect || w <= 0 || h <= 0 || x < 0 || y < 0 || x > width - w ||
        y > height - h)
        return false;
    for (int row = y; row < y + h; ++row) {
        const stbi_uc* p = pixels + (static_cast<std::size_t>(row) * width + x) * 4 + 3;
        for (int i = 0; i < w; ++i, p += 4)
            if (*p != 255) return false;
    }
    return true;
}

bool isPowerOfTwo(int n) {
    // A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass that
    // test, hence n > 0.
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

const GlTexture& GlTextureCache::texture(std::string_view path) {
    return texture(path, nullptr);
}

// Failures are cached too, as entries marked missing, and swapped for the magenta texel on the way
// out. The atlas matters only on the call that loads the image. References stay valid as the map
// grows, since std::map does not move its entries.
const GlTexture& GlTextureCache::texture(std::string_view path, AtlasEntry* atlas) {
    auto it = textures_.find(path);
    if (it == textures_.end())
        it = textures_.emplace(std::string(path), load(std::string(path), atlas)).first;
    return it->second.missing ? magenta_ : it->second;
}

// Null means lit flat: no path, an image that is itself missing, or a map that failed or has the
// wrong size. Normal maps have a cache of their own because they are decoded differently, without
// premultiplying.
const GlTexture* GlTextureCache::normalMap(std::string_view path, const GlTexture& image) {
    if (path.empty() || image.missing) return nullptr;
    auto it = normalMaps_.find(path);
    if (it == normalMaps_.end()) {
        it = normalMaps_.emplace(std::string(path), load(std::string(path), nullptr, true)).first;
        const GlTexture& map = it->second;
        if (!map.missing && (map.width != image.width || map.height != image.height)) {
            warnings_.once("renderer: normal map '" + std::string(path) + "' is " +
                           std::to_string(map.width) + "x" + std::to_string(map.height) +
                           " pixels, not the size of its image; its sprites are lit flat");
            it->second = GlTexture{};
            it->second.missing = true;
        }
    }
    return it->second.missing ? nullptr : &it->second;
}

// Touches neither GL nor the caches nor the warnings, which is what lets prefetch run it on
// another thread. A failure comes back as text, with pixels left null, for load to log.
GlTextureCache::Decoded GlTextureCache::decode(const FileReader& reader, const std::string& path,
                                               const std::string& file, bool surface) {
    Decoded d;
    const std::string what = surface ? "normal map '" : "image '";
    const std::string fallback = surface ? "; its sprites are lit flat" : "; it shows as magenta";
    std::string encoded;
    try {
        encoded = reader.read(file, kMaxAssetFileBytes);
    } catch (const FileReadError& e) {
        d.failure = "renderer: " + what + path + "' cannot be read: " + e.what() + fallback;
        return d;
    }
    int w = 0, h = 0, channels = 0;
    // stb takes the length as an int, so a longer file is refused rather than cast. The final 4
    // asks for RGBA whatever the file holds, which the four-byte steps below count on.
    stbi_uc* pixels =
        encoded.size() > static_cast<std::size_t>(INT_MAX)
            ? nullptr
            : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()),
                                    static_cast<int>(encoded.size()), &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        d.failure = "renderer: " + what + path + "' cannot be read at " + file + " (" +
                    (why ? why : "unknown error") + ")" + fallback;
        return d;
    }
    d.pixels = {pixels, stbi_image_free};
    d.width = w;
    d.height = h;
    // Rows bottom first, as atlas rectangles count them; colours premultiplied, so that linear
    // filtering does not darken the edges of transparent shapes (a normal map's alpha is its
    // shininess: kept as it is). Done in place, without a second copy of the sheet.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(pixels + static_cast<std::size_t>(y) * row,
                         pixels + static_cast<std::size_t>(y + 1) * row,
                         pixels + static_cast<std::size_t>(h - 1 - y) * row);
    if (surface) {
        d.opaque = false;
        return d;
    }
    const std::size_t bytes = row * static_cast<std::size_t>(h);
    // Adding 127 before dividing rounds to the nearest: 200 at alpha 128 gives (25600 + 127) / 255
    // = 100, and at alpha 255 it stays 200. One alpha below 255 clears opaque for good.
    for (std::size_t i = 0; i < bytes; i += 4) {
        unsigned a = pixels[i + 3];
        d.opaque = d.opaque && a == 255;
        pixels[i] = static_cast<std::uint8_t>((pixels[i] * a + 127) / 255);
        pixels[i + 1] = static_cast<std::uint8_t>((pixels[i + 1] * a + 127) / 255);
        pixels[i + 2] = static_cast<std::uint8_t>((pixels[i + 2] * a + 127) / 255);
    }
    return d;
}

// Starts one decode per image and returns without waiting for them; atlas files are read here, on
// the calling thread, to learn their image's path. The tasks hold the reader by reference, so it
// must outlive them.
void GlTextureCache::prefetch(const std::vector<std::string_view>& images) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    const FileReader& reader = fileReader(engine_);
    for (std::string_view image : images) {
        std::string_view path = image;
        AtlasEntry* atlas = nullptr;
        if (image.ends_with(".json")) {
            atlas = &atlasEntry(image);
            path = atlas->atlas.image;
        }
        // Skipping what is cached or already under way keeps a path from being in both decoding_
        // and textures_; settle relies on that to come to an end.
        if (path.empty() || !staysInside(path) || textures_.count(path) || decoding_.count(path))
            continue;
        std::string name(path);
        std::string file = engine_.assetPath(path);
        decoding_.emplace(name, Decoding{std::async(std::launch::async,
                                                    [&reader, name, file] {
                                                        return decode(reader, name, file, false);
                                                    }),
                                         atlas});
    }
#else
    (void)images;
#endif
}

void GlTextureCache::settle() {
    while (!decoding_.empty()) {
        auto it = decoding_.begin();
        // A copy, because load erases the entry that owns this key while the path is still in use.
        const std::string path = it->first;
        AtlasEntry* atlas = it->second.atlas;
        texture(path, atlas);  // takes it off the list
    }
}

GlTexture GlTextureCache::load(const std::string& path, AtlasEntry* atlas, bool surface) {
    GlTexture missing;
    missing.missing = true;
    const std::string what = surface ? "normal map '" : "image '";
    const std::string fallback = surface ? "; its sprites are lit flat" : "; it shows as magenta";
    if (!staysInside(path)) {
        warnings_.once("renderer: " + what + path + "' is outside the asset folder" + fallback);
        return missing;
    }
    Decoded d;
    if (auto it = decoding_.find(path); it != decoding_.end()) {
        // Moved out and erased before get, which blocks until the decode is done, so the path is
        // off the list even if the task threw.
        std::future<Decoded> pending = std::move(it->second.decoded);
        decoding_.erase(it);
        d = pending.get();
    } else {
        d = decode(fileReader(engine_), path, engine_.assetPath(path), surface);
    }
    if (!d.pixels) {
        warnings_.once(d.failure);
        return missing;
    }
    const int w = d.width, h = d.height;
    const stbi_uc* pixels = d.pixels.get();
    if (w > maxSize_ || h > maxSize_) {
        warnings_.once("renderer: " + what + path + "' is " + std::to_string(w) + "x" +
                       std::to_string(h) + " pixels, more than this device's " +
                       std::to_string(maxSize_) + fallback);
        return missing;
    }
    // Must run while the decoded pixels are still held. The flags follow the order of the atlas's
    // sprites, which is how resolve indexes them.
    if (atlas) {
        atlas->opaque.clear();
        for (const SpriteFrame& frame : atlas->atlas.sprites)
            atlas->opaque.push_back(opaqueRect(pixels, w, h, frame.rect));
    }
    GlTexture t;
    t.name = makeClampedTexture();
    t.width = w;
    t.height = h;
    t.opaque = d.opaque;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        warnings_.once("renderer: no memory for " + what + path + "'" + fallback);
        return missing;
    }
    // A sheet whose sides are powers of two (the only ones GL ES 2 and WebGL 1 mipmap) gets its
    // smaller levels: drawn at a fraction of its pixels, it is filtered, not thinned out into
    // flickering edges. Without memory for them it is drawn from its own pixels.
    if (isPowerOfTwo(w) && isPowerOfTwo(h) && w * h > 1) {
        glGenerateMipmap(GL_TEXTURE_2D);
        // The mipmap filter is set only once the levels exist: a texture filtered that way without
        // them is incomplete and samples as black.
        if (glGetError() == GL_NO_ERROR)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    return t;
}

const SpriteAtlas& GlTextureCache::atlas(std::string_view path) {
    return atlasEntry(path).atlas;
}

GlTextureCache::AtlasEntry& GlTextureCache::atlasEntry(std::string_view path) {
    auto it = atlases_.find(path);
    if (it == atlases_.end())
        it = atlases_.emplace(std::string(path), AtlasEntry{loadSpriteAtlas(engine_, path), {}})
                 .first;
    return it->second;
}

bool GlTextureCache::resolve(std::string_view image, std::string_view name, GlSprite& out) {
    if (image.empty()) return false;
    if (!image.ends_with(".json")) {
        const GlTexture& t = texture(image);
        out.texture = &t;
        out.uv = Vec4(0, 0, 1, 1);
        // A missing image has no size of its own, so it takes 100 pixels at 100 per unit: a
        // magenta square one unit wide.
        out.sizePx = t.missing ? Vec2(kImagePixelsPerUnit) : Vec2(t.width, t.height);
        out.pivot = Vec2(0.5f);
        out.pixelsPerUnit = kImagePixelsPerUnit;
        out.opaque = t.opaque;
        out.normals = {};
        return true;
    }
    AtlasEntry& entry = atlasEntry(image);
    const SpriteAtlas& a = entry.atlas;
    // An atlas that could not be read has no image; loading it said so already.
    if (a.image.empty()) return false;
    const SpriteFrame* frame = a.find(name);
    if (!frame) {
        warnings_.once("renderer: sprite '" + std::string(name) + "' is not in atlas '" +
                       std::string(image) + "'; it does not show");
        return false;
    }
    const GlTexture& t = texture(a.image, &entry);
    out.texture = &t;
    out.sizePx = Vec2(frame->rect.z, frame->rect.w);
    out.pivot = frame->pivot;
    out.pixelsPerUnit = a.pixelsPerUnit;
    out.normals = a.normals;
    // find points into the sprites vector, so the distance from its start is the index. The size
    // test covers an empty flag list, left when the image was first loaded without this entry.
    const auto index = static_cast<std::size_t>(frame - a.sprites.data());
    out.opaque = !t.missing && index < entry.opaque.size() && entry.opaque[index];
    if (t.missing) {
        out.uv = Vec4(0, 0, 1, 1);
        return true;
    }
    // Half a texel in from the rect's edges, so linear filtering takes nothing of a neighbour.
    float inset = frame->rect.z > 1 && frame->rect.w > 1 ? 0.5f : 0.0f;
    float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
    // A 32x32 rect at (64, 32) in a 256x128 sheet gives u from 64.5 / 256 to 95.5 / 256 and v from
    // 32.5 / 128 to 63.5 / 128. A side of one pixel would shrink to nothing, so there the inset is
    // 0.
    out.uv = Vec4((frame->rect.x + inset) / w, (frame->rect.y + inset) / h,
                  (frame->rect.x + frame->rect.z - inset) / w,
                  (frame->rect.y + frame->rect.w - inset) / h);
    return true;
}

}  // namespace engine
