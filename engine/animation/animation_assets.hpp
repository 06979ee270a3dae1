// Clip and controller files, read once per engine and shared by every player that names them.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/core/engine.hpp"

namespace engine {

class AnimationAssets : public Service {
  public:
    explicit AnimationAssets(Engine& engine) : engine_(engine) {}

    /// The engine's instance, installed on first use.
    static AnimationAssets& of(Engine& engine);

    /// The clip in `file`, relative to the asset root. Throws AnimationFileError; a refused file
    /// is read again when asked for again.
    std::shared_ptr<const AnimationClip> clip(const std::string& file);
    /// The controller in `file`, with its states' clips. Throws AnimationFileError.
    std::shared_ptr<const AnimatorController> controller(const std::string& file);

  private:
    Engine& engine_;
    std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips_;
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
};

}  // namespace engine
