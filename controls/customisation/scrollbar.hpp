// The menu list's scroll position, restored from the value the scene loader kept.
#pragma once

#include "engine/core/engine.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/scrollbar.hpp"

namespace quindrel {

/// The game's own component, not the engine's scroll bar control (registered "UiScrollbar").
class Scrollbar : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "Scrollbar";

    engine::Ref<engine::Scrollbar> ScrllBar;
    engine::Ref<engine::ScrollRect> ScrllRect;

  protected:
    void onStart() override;
};

}  // namespace quindrel
