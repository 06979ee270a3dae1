/*
 * Passes a button's scene index straight to the engine and polls the back key on every tick.
 */
#include "shell/loading/start_scene.hpp"

#include "engine/app/application.hpp"

namespace quindrel {

void StartScene::StartScrene(int count) {
    engine().loadScene(count);
}

void StartScene::onTick() {
    if (engine().input().backKeyDown()) engine().service<engine::Application>().quit();
}

}  // namespace quindrel
