/*
 * Reads clips and controllers on request and keeps them in two maps, keyed by full path. A
 * controller's clips are fetched through clip() too, so controllers and direct callers share one
 * copy. A file enters its map after it has been parsed, so one that throws leaves no entry behind.
 */
#include "engine/animation/animation_assets.hpp"

#include "engine/core/file_reader.hpp"

namespace engine {

namespace {

// The full path of a clip or controller file; refused when it would leave the asset folder.
std::string animationFile(const Engine& engine, const std::string& file) {
    if (!staysInside(file)) throw AnimationFileError(file + ": /: outside the asset folder");
    return engine.assetPath(file);
}

}  // namespace

AnimationAssets& AnimationAssets::of(Engine& engine) {
    if (AnimationAssets* a = engine.findService<AnimationAssets>()) return *a;
    return engine.setService(std::make_unique<AnimationAssets>(engine));
}

std::shared_ptr<const AnimationClip> AnimationAssets::clip(const std::string& file) {
    std::string full = animationFile(engine_, file);
    if (auto it = clips_.find(full); it != clips_.end()) return it->second;
    auto clip = std::make_shared<const AnimationClip>(readClipFile(engine_, file, full));
    clips_.emplace(std::move(full), clip);
    return clip;
}

std::shared_ptr<const AnimatorController> AnimationAssets::controller(const std::string& file) {
    std::string full = animationFile(engine_, file);
    if (auto it = controllers_.find(full); it != controllers_.end()) return it->second;
    // Parsing calls back into clip(), which may add to clips_ but does not touch controllers_.
    auto loaded = std::make_shared<const AnimatorController>(parseController(
        readTextFile(engine_, file, full), file, [this](const std::string& f) { return clip(f); }));
    controllers_.emplace(std::move(full), loaded);
    return loaded;
}

}  // namespace engine
