// The blur image effect of a camera: its settings; render_gl draws it.
#pragma once

#include <string_view>

#include "engine/core/component.hpp"

namespace engine {

/// Sits on an object with a Camera; switched on and off like any component (traced as `enabled`).
class CameraBlur : public Component {
  public:
    static constexpr std::string_view kType = "CameraBlur";

    int iterations = 2;  ///< blur passes, 1 to 4
    float blurSize = 3;  ///< spread of each pass in (downsampled) pixels, 0 to 10
    int downsample = 1;  ///< the image is halved this many times first, 0 to 2

    struct Settings {
        int iterations;
        float blurSize;
        int downsample;
        bool operator==(const Settings&) const = default;
    };
    /// The settings brought into their ranges, as the renderer will use them.
    Settings settings() const;

  protected:
    void onWake() override;
};

}  // namespace engine
