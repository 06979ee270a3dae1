// A preview of a one-of choice: shows the chosen object and hides the others beside it.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

/// For the menu, whose stored arrangements show only from the next load: the same buttons call
/// this on the preview, so the player sees the choice at once.
class ShowOnly : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "ShowOnly";

    /// Activates `gm` and deactivates every other child of its parent.
    virtual void Show(engine::GameObject& gm);
};

}  // namespace quindrel
