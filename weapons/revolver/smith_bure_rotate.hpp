// Sets the cylinder animator's integer parameters "PosCount" and "rulet" for the scenes.
#pragma once

#include "engine/animation/animator.hpp"
#include "engine/core/engine.hpp"

namespace quindrel {

class SmithBureRotate : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "SmithBureRotate";

    virtual void RotateWhell(int broj);
    virtual void RotateWhellRulet(int broj1);

  protected:
    void onStart() override;

  private:
    engine::Ref<engine::Animator> animtor;
};

}  // namespace quindrel
