/*
 * Restores and records an object's sprite choice. At start the nine keys are built from the
 * object's name, and the index stored under the selected key is shown if it is valid. A later
 * choice takes the same route through key() and show(), and is stored only after both succeed.
 */
#include "controls/customisation/save_camo.hpp"

#include "engine/render/sprite_renderer.hpp"
#include "engine/storage/settings.hpp"
#include "engine/ui/image.hpp"

namespace quindrel {

void SaveCamo::onStart() {
    // An object named "gun" with brojPuske 2 uses the key "gun2", so renaming the object loses
    // sight of its stored choice.
    for (std::size_t i = 0; i < ImePuske.size(); ++i)
        ImePuske[i] = gameObject().name() + std::to_string(i);
    std::string k = key();
    auto& settings = engine().service<engine::Settings>();
    if (k.empty() || !settings.hasKey(k)) return;
    // A value stored as another type reads as -1: out of range, so the scene's sprite stays.
    int stored = settings.getInt(k, -1);
    if (show(stored)) broj = stored;
}

void SaveCamo::SaveCamo_(int index) {
    std::string k = key();
    // Showing comes before storing, so an index that cannot be shown never replaces a good one.
    if (k.empty() || !show(index)) return;
    engine().service<engine::Settings>().setInt(k, index);
}

std::string SaveCamo::key() {
    if (brojPuske >= 0 && brojPuske < static_cast<int>(ImePuske.size()))
        return ImePuske[static_cast<std::size_t>(brojPuske)];
    engine().log(
        describe() + ": brojPuske " + std::to_string(brojPuske) + " is not 0 to 8; nothing is kept",
        engine::LogLevel::Warning);
    return {};
}

bool SaveCamo::show(int index) {
    if (index < 0 || index >= static_cast<int>(sprites.size())) {
        engine().log(describe() + ": sprite " + std::to_string(index) + " is not one of its " +
                         std::to_string(sprites.size()) + " sprites; the sprite stays",
                     engine::LogLevel::Warning);
        return false;
    }
    const std::string& name = sprites[static_cast<std::size_t>(index)];
    // The sprite renderer wins when the object has both.
    if (auto renderer = gameObject().getComponent<engine::SpriteRenderer>()) {
        renderer->setSprite(name);
    } else if (auto image = gameObject().getComponent<engine::Image>()) {
        image->setSprite(name);
    } else {
        engine().log(describe() + ": no sprite renderer or image to show " + name +
                         " on; add one to the object",
                     engine::LogLevel::Warning);
        return false;
    }
    return true;
}

}  // namespace quindrel
