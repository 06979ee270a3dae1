#include "shell/register_shell.hpp"

#include "shell/scene_button.hpp"

namespace quindrel {

void registerShell(engine::Registry& r) {
    r.add<SceneButton>().field("buildIndex", &SceneButton::buildIndex).op("Open", &SceneButton::Open);
}

}  // namespace quindrel
