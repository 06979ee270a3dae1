/*
 * onStart finds the scroll bar once by its tag, and myLoadLevel reads its value when a scene is
 * chosen.
 */
#include "shell/loading/start_scene_cs.hpp"

#include "engine/storage/settings.hpp"
#include "shell/loading/loading_screen.hpp"

namespace quindrel {

void StartSceneCS::onStart() {
    ScrllBarGm = engine().findWithTag("scrollbar ui");
    // A missing object or one without a Scrollbar leaves ScrllBar empty.
    if (ScrllBarGm) ScrllBar = ScrllBarGm->getComponent<engine::Scrollbar>();
}

void StartSceneCS::myLoadLevel(int count) {
    LoadingScreen::show();
    engine().loadScene(count);
    if (ScrllBar) engine().service<engine::Settings>().setFloat("ScrollBar", ScrllBar->value());
}

}  // namespace quindrel
