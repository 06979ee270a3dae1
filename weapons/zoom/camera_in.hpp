// The camera zoom: moves and resizes the orthographic main camera between its start view and a
// zoomed one, on the zoom button or a touch seen through the options camera.
#pragma once

#include <limits>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/text.hpp"

namespace quindrel {

class CameraIn : public engine::ScriptComponent {
  public:
    /// Its tick looks at the frame's touches only: it sleeps through frames without one.
    CameraIn() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "CameraIn";

    float zoomedSize = 0;
    /// Three times the length of a transition, in seconds.
    float duration = 0;
    engine::Vec3 endPos{0, 0, 0};
    /// endPos while the screen is wider than it is high (unset, not a number: endPos).
    engine::Vec3 landscapeEndPos{std::numeric_limits<float>::quiet_NaN()};
    /// An object put away while zoomed in on a screen wider than it is high (the round
    /// indicators' camera, whose strip would lie over the zoomed action; the count still shows).
    engine::Ref<engine::GameObject> landscapeHides;

    virtual void mZoom();
    virtual engine::Routine zoom();

    bool zoomed() const { return isZoomed; }
    bool locked() const { return disableM; }

  protected:
    void onStart() override;
    void onTick() override;

  private:
    engine::Routine DisableClick();

    engine::Ref<engine::Camera> CamButtons;
    bool isZoomed = false;
    engine::Ref<engine::Camera> mCamera;
    float normalSize = 0;
    engine::Vec3 startPos{0};
    engine::Vec3 zoomedPos{0};  // the endPos of the screen's orientation when the zoom began
    bool hidden = false;        // landscapeHides is put away for this zoom
    engine::Ref<engine::Text> text;
    bool disableM = false;
};

}  // namespace quindrel
