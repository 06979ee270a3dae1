/*
 * Ties each loading component to the names by which its field and operations are reached.
 */
#include "shell/loading/register_loading.hpp"

#include "shell/loading/exit.hpp"
#include "shell/loading/loading.hpp"
#include "shell/loading/loading_screen.hpp"
#include "shell/loading/start_scene.hpp"
#include "shell/loading/start_scene_cs.hpp"

namespace quindrel {

void registerLoading(engine::Registry& r) {
    // The registered name is spelled like the method, StartScrene, and whatever calls it must use
    // that spelling.
    r.add<StartScene>().op("StartScrene", &StartScene::StartScrene);
    r.add<StartSceneCS>().op("myLoadLevel", &StartSceneCS::myLoadLevel);
    r.add<LoadingScreen>().field("loadingScreenImage", &LoadingScreen::loadingScreenImage);
    r.add<Loading>();
    r.add<exit>().op("MainMenu", &exit::MainMenu);
    r.add<exitDialog>();
}

}  // namespace quindrel
