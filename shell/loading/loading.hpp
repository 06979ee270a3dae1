// The loading overlay's spinner: turns its object 100 degrees a second about the world's back axis.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class Loading : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "Loading";

  protected:
    void onTick() override;
};

}  // namespace quindrel
