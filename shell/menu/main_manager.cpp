/*
 * Decides what the back key means in the menu and asks the questions that lead out of the app. One
 * key press has one effect: an open dialog keeps it, then the information panel, then the
 * customisation panel, and only with all of them closed does the exit question appear. Every
 * question goes through the shared dialog, and acts only on a "Yes".
 */
#include "shell/menu/main_manager.hpp"

#include <string>

#include "engine/animation/animator.hpp"
#include "engine/app/application.hpp"
#include "shell/dialog/shared_manager.hpp"
#include "shell/rate/morerate.hpp"

namespace quindrel {

void MainManager::onTick() {
    if (!engine().input().backKeyDown()) return;
    auto dialog = SharedManager::PopUpPanel();
    // An open dialog handles the key in its own tick; asking on top of it would make its Show
    // throw.
    if (dialog && dialog->gameObject().activeSelf()) return;
    // The back key closes what is open over the list before it asks to quit, topmost first.
    if (infopanel)
        if (auto anim = infopanel->getComponent<engine::Animator>();
            anim && anim->currentState(0) == "ShowInfo") {
            anim->setBool("Show", false);
            return;
        }
    if (customPanel && customPanel->Showing()) {
        // A panel already sliding out is not hidden again, yet it still uses up the key, so a
        // quick second press does not bring the exit question.
        if (customPanel->CurrentShowState() != ShowState::HideAnimation)
            customPanel->Hide(true, {});
        return;
    }
    // The answer comes in a later frame, so the callback holds the engine and not this component.
    engine::Engine* e = &engine();
    dialog->ShowAsConfirmation("Confirm Exit?", "Do you want to quit the game?", [e](bool yes) {
        if (yes) e->service<engine::Application>().quit();
    });
}

void MainManager::RateApp() {
    engine::Engine* e = &engine();
    SharedManager::PopUpPanel()->ShowAsConfirmation("Rate us", "Rate our game on store?",
                                                    [e](bool yes) {
                                                        if (yes) morerate::rated(*e, "");
                                                    });
}

void MainManager::MoreApps() {
    engine::Engine* e = &engine();
    SharedManager::PopUpPanel()->ShowAsConfirmation(
        "More Games", "Check our other games on store?", [e](bool yes) {
            if (yes)
                e->service<engine::Application>().openUrl(std::string("market://search?q=pub:") +
                                                          QUINDREL_MORE_GAMES_PUBLISHER);
        });
}

}  // namespace quindrel
