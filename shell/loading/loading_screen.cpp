/*
 * A static handle names the instance that show and hide act on, and its onTick takes the overlay
 * down, so a caller of show needs no matching hide.
 */
#include "shell/loading/loading_screen.hpp"

namespace quindrel {

engine::Ref<LoadingScreen> LoadingScreen::instance;

bool LoadingScreen::InstanceExists() {
    return static_cast<bool>(instance);
}

void LoadingScreen::show() {
    if (InstanceExists()) instance->setOverlay(true);
}

void LoadingScreen::hide() {
    if (InstanceExists()) instance->setOverlay(false);
}

void LoadingScreen::setOverlay(bool on) {
    // onTick asks for this in every idle frame, so an unchanged state is skipped.
    if (loadingScreenImage && loadingScreenImage->activeSelf() != on)
        loadingScreenImage->setActive(on);
}

void LoadingScreen::onWake() {
    setOverlay(true);
    if (InstanceExists()) {
        engine().destroy(gameObject());
        // Acts on the surviving instance, not on this copy.
        hide();
        return;
    }
    instance = refAs(this);
    setOverlay(false);
    engine().keepAcrossLoads(gameObject());
}

void LoadingScreen::onTick() {
    if (!engine().isLoadingScene()) hide();
}

}  // namespace quindrel
