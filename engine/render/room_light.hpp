// The room's light: one directional light and the ambient light that fills the shadows.
#pragma once

#include <string_view>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace engine {

/// One a scene: the renderer uses the first enabled one it finds. A sprite facing the camera
/// is lit by ambient + colour × intensity × (its facing towards the light); a scene without a
/// room light and without lights draws its sprites unlit, as they are.
class RoomLight : public Component {
  public:
    static constexpr std::string_view kType = "RoomLight";

    /// The way the light travels, in world space (the camera looks along +z): (1, -1, 1) comes
    /// from the upper left, from the viewer's side. Never zero (refused in scene files).
    Vec3 direction{1, -1, 1};
    Color color = Color::white();
    float intensity = 0.5f;  ///< >= 0
    Color ambient{0.5f, 0.5f, 0.5f, 1};
};

}  // namespace engine
