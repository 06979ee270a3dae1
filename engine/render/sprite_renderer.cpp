/*
 * Tells atlas descriptions from image files by a case-sensitive ".json" ending.
 */
#include "engine/render/sprite_renderer.hpp"

namespace engine {

bool SpriteRenderer::usesAtlas() const {
    return image.ends_with(".json");
}

}  // namespace engine
