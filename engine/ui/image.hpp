// A UI image: a sprite by name tinted by a colour; it also catches touches (raycastTarget).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui_kind.hpp"

namespace engine {

class Registry;

class Image : public Component {
  public:
    static constexpr std::string_view kType = "Image";
    static constexpr std::uint8_t kKind = UiKindImage;
    using KindOf = Image;
    Image() { addKinds(kKind); }

    /// Where the sprite comes from: an image file, or a sprite atlas description (".json") that
    /// names it, relative to the asset root (as for SpriteRenderer).
    const std::string& image() const { return image_; }
    void setImage(std::string path) { image_ = std::move(path); }
    const std::string& sprite() const { return sprite_; }
    /// Traces `renderer` with the sprite.
    void setSprite(std::string name);
    Color color() const { return color_; }
    /// Traces `color`.
    void setColor(Color c);
    /// Whether touches on it stop here (and go to the control it belongs to).
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

  protected:
    /// Switching an image on or off traces `renderer`, like other things that draw sprites.
    void traceEnabled(bool on) override;

  private:
    friend void registerUi(Registry&);
    std::string image_;
    std::string sprite_;
    Color color_ = Color::white();
    bool raycastTarget_ = true;
};

}  // namespace engine
