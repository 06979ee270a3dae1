// Keeps an object from sinking below the bottom edge of the main camera's view.
#pragma once

#include <string_view>

#include "engine/core/component.hpp"

namespace engine {

/// Each frame keeps its object's height at least `offset` world units above the bottom edge of
/// the main (orthographic, unturned) camera's view: where the scene put it while that is in view,
/// raised to the edge while it is not. A floor's collider so stays in view on a wide screen as
/// on a tall one, and follows the camera's zoom. Without a main camera, or with a perspective
/// one, the object stays where it is.
class ViewBottom : public Component {
  public:
    static constexpr std::string_view kType = "ViewBottom";

    ViewBottom() { setPhases(PhaseAdvance); }

    float offset = 0;

  protected:
    void onAdvance(double dt) override;

  private:
    bool placed_ = false;
    float home_ = 0;  // the height the scene gave it
};

}  // namespace engine
