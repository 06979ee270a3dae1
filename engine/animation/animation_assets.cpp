#include "engine/animation/animation_assets.hpp"

namespace engine {

AnimationAssets& AnimationAssets::of(Engine& engine) {
    if (AnimationAssets* a = engine.findService<AnimationAssets>()) return *a;
    return engine.setService(std::make_unique<AnimationAssets>(engine));
}

std::shared_ptr<const AnimationClip> AnimationAssets::clip(const std::string& file) {
    std::string full = engine_.assetPath(file);
    if (auto it = clips_.find(full); it != clips_.end()) return it->second;
    auto clip = std::make_shared<const AnimationClip>(readClipFile(engine_, file, full));
    clips_.emplace(std::move(full), clip);
    return clip;
}

std::shared_ptr<const AnimatorController> AnimationAssets::controller(const std::string& file) {
    std::string full = engine_.assetPath(file);
    if (auto it = controllers_.find(full); it != controllers_.end()) return it->second;
    auto loaded = std::make_shared<const AnimatorController>(parseController(
        readTextFile(engine_, file, full), file, [this](const std::string& f) { return clip(f); }));
    controllers_.emplace(std::move(full), loaded);
    return loaded;
}

}  // namespace engine
