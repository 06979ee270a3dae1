// Puts its object under a part of the gun when it wakes, so an added piece moves with the part.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class MountOn : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "MountOn";

    engine::Ref<engine::GameObject>
        part;  ///< the new parent; the object's pose becomes local to it

  protected:
    void onWake() override;
};

}  // namespace quindrel
