// Lights a designer places in a scene: a point light, or a spot light that shines along its
// object's +z. The renderer lights sprites by them; particles and UI are never lit.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace engine {

enum class LightKind : std::uint8_t { Point, Spot };

/// A light at its object's world position. It lights what lies within `range`, by
///   colour × intensity × (1 - distance / range) ^ falloff
/// and, for a spot, only within the cone of `spotAngle` about its object's +z, its edge
/// softened over the outer `spotSoftness` of the angle. A light in the sprites' plane grazes
/// them: set it a little in front (towards the camera, -z) to light their faces.
/// Switching it on or off and changes of its colour or intensity by code are traced as `light`.
class Light : public Component {
  public:
    static constexpr std::string_view kType = "Light";

    LightKind kind = LightKind::Point;
    float range = 5;            ///< world units (> 0)
    float falloff = 2;          ///< how fast it fades towards the range: 1 linear, 2 faster
    float spotAngle = 30;       ///< the cone's full angle, degrees (1 to 179; spot only)
    float spotSoftness = 0.2f;  ///< the share of the cone whose edge fades (0 to 1; spot only)

    Color color() const { return color_; }
    float intensity() const { return intensity_; }
    /// Traced when it changes.
    void setColor(Color c);
    /// Traced when it changes; a negative or non-finite value is taken as 0.
    void setIntensity(float value);
    /// Switches it on (setEnabled) at this intensity, in one trace line.
    void turnOn(float intensity);

  protected:
    void traceEnabled(bool on) override;

  private:
    void trace();

    Color color_ = Color::white();
    float intensity_ = 1;
};

}  // namespace engine
