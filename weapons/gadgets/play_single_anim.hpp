// A part that plays one clip forwards on a touch and backwards from its end on the next.
#pragma once

#include <string>

#include "engine/animation/animation.hpp"
#include "engine/core/engine.hpp"

namespace quindrel {

class PlaySingleAnim : public engine::ScriptComponent {
  public:
    /// Its tick looks at the frame's touches only: it sleeps through frames without one.
    PlaySingleAnim() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "PlaySingleAnim";

    std::string ImeAnimacije;

    virtual void myPlayAnimtion();
    virtual engine::Routine myWait();

    bool atEnd() const { return isOn; }
    bool locked() const { return !delay; }

  protected:
    void onStart() override;
    void onTick() override;

  private:
    engine::Ref<engine::Animation> anim;
    bool isOn = false;
    float animLenght = 0;
    bool delay = true;
};

}  // namespace quindrel
