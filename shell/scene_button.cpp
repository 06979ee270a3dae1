/*
 * Hooks Open to the button's click at start, so each click loads the scene at `buildIndex`.
 */
#include "shell/scene_button.hpp"

#include "engine/ui/button.hpp"

namespace quindrel {

void SceneButton::onStart() {
    engine::Ref<SceneButton> self = refAs(this);
    gameObject().getComponent<engine::Button>()->onClick().addListener([self] { self->Open(); });
}

void SceneButton::Open() {
    engine().loadScene(buildIndex);
}

}  // namespace quindrel
