/*
 * Raises the overlay before asking for the scene with build index 0.
 */
#include "shell/loading/exit.hpp"

#include "shell/loading/loading_screen.hpp"

namespace quindrel {

void exit::MainMenu() {
    LoadingScreen::show();
    engine().loadScene(0);
}

}  // namespace quindrel
