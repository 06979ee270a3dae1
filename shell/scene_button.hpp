// Opens a scene by build index when its button is clicked (the main menu's gun list).
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class SceneButton : public engine::ScriptComponent {
public:
    static constexpr std::string_view kType = "SceneButton";

    int buildIndex = 0;

    /// Loads the scene at `buildIndex`.
    virtual void Open();

protected:
    void onStart() override;
};

}  // namespace quindrel
