// The base of components that draw something: their switch and sprite are traced as `renderer`.
#pragma once

#include <string>

#include "engine/core/component.hpp"

namespace engine {

class Renderer : public Component {
  public:
    /// The sprite shown, by name (empty for a renderer without sprites).
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string name);

  protected:
    void traceEnabled(bool on) override;

  private:
    std::string sprite_;
};

}  // namespace engine
