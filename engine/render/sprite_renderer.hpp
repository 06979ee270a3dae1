// A sprite shown at its object's pose: which sprite, from which image or atlas, tint and order.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/renderer.hpp"
#include "engine/math/math.hpp"

namespace engine {

/// The sprite (by name: Renderer::sprite, traced when it changes) comes from `image`: an image
/// file, or a sprite atlas description (a ".json" file, see sprite_atlas.hpp) that names it.
class SpriteRenderer : public Renderer {
  public:
    static constexpr std::string_view kType = "SpriteRenderer";

    std::string image;  ///< asset path of the image file or atlas
    Color color = Color::white();
    int sortingOrder = 0;  ///< higher draws later, over lower
    bool flipX = false;
    bool flipY = false;

    /// Whether `image` names an atlas description rather than an image file.
    bool usesAtlas() const;
};

}  // namespace engine
