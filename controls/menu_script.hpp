// The options menu: opens and closes with its clips, hides the "ToOff" objects and holds the
// input block while open; switches the main camera's blur on request.
#pragma once

#include <vector>

#include "engine/animation/animation.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"

namespace quindrel {

class MenuScript : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "MenuScript";

    virtual void ShowHideMenu();
    virtual void BlurOn();
    virtual void BlurOff();

    bool open() const { return isOn; }

  protected:
    void onStart() override;

  private:
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Animation> anim;
    std::vector<engine::Ref<engine::GameObject>> gms;
    bool isOn = false;
};

}  // namespace quindrel
