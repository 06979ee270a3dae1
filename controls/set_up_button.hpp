// Binds a gun scene's on-screen controls to the revolver, the zoom and the options menu.
#pragma once

#include "engine/core/engine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"

namespace quindrel {

class Prebacaj;
class CameraIn;
class MenuScript;

class SetUpButton : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "SetUpButton";

    /// Back to the first scene of the app.
    virtual void Exit();

  protected:
    void onStart() override;

  private:
    engine::Ref<engine::Button> buttonFire;
    engine::Ref<engine::Button> buttonReload;
    engine::Ref<engine::Button> buttonZoom;
    engine::Ref<Prebacaj> prebacaj;
    engine::Ref<CameraIn> cameraZoom;
    engine::Ref<MenuScript> menuScript;
    engine::Ref<engine::Toggle> buttonAmmo;
    engine::Ref<engine::Slider> buttonSlowMotion;
    engine::Ref<engine::Toggle> buttonSmokeEffect;
    engine::Ref<engine::Toggle> buttonVibration;
    engine::Ref<engine::Toggle> buttonShake;
    engine::Ref<engine::Toggle> buttonScreenRotation;
    engine::Ref<engine::Button> bOptions;
    engine::Ref<engine::Button> bBack;
};

}  // namespace quindrel
