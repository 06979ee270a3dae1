// Sprite atlases: one image holding many named sprites, described by a small JSON file.
//
//   {"image": "camo.png",            (relative to the atlas file's folder)
//    "normals": "camo_normals.png",  (optional, as "image": its surface, for lighting)
//    "pixelsPerUnit": 100,           (optional, default 100)
//    "sprites": {"camo 1": {"rect": [x, y, width, height], "pivot": [0.5, 0.5]}, ...}}
//
// Rectangles are in pixels from the image's bottom left; the pivot (optional, default the
// centre) is a fraction of the rectangle.
//
// The normal map has the image's size and layout. Its RGB is each texel's surface normal as
// 0.5 + 0.5 * n: x to the sprite's right, y up the sprite, z towards the viewer; its alpha is
// the texel's shininess (0 matt, 1 polished metal). Without one, sprites are lit flat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"

namespace engine {

struct SpriteFrame {
    std::string name;
    Vec4 rect{0, 0, 0, 0};  ///< x, y, width, height
    Vec2 pivot{0.5f, 0.5f};
};

struct SpriteAtlas {
    std::string image;    ///< the image, relative to the asset root
    std::string normals;  ///< its normal map, relative to the asset root; empty when none
    float pixelsPerUnit = 100;
    std::vector<SpriteFrame> sprites;  ///< by name

    /// The sprite of that name, or nullptr.
    const SpriteFrame* find(std::string_view name) const;
};

/// Reads the text of an atlas description found at asset path `path`. Throws JsonError naming the
/// file, the entry and what was expected.
SpriteAtlas parseSpriteAtlas(std::string_view text, const std::string& path);

/// The atlas at asset path `path`; a missing or broken file gives one warning and an empty atlas.
SpriteAtlas loadSpriteAtlas(Engine& engine, std::string_view path);

}  // namespace engine
