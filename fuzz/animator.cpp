// Animator controller files: each input is refused with an AnimationFileError or drives an
// animator.
#include "engine/animation/animator.hpp"

#include <cstdint>
#include <memory>
#include <string>

#include "engine/animation/animation_assets.hpp"
#include "fuzz/fuzz_world.hpp"

// The engine is prepared before parsing because the loader resolves clip names through it while
// the file is read. Only AnimationFileError counts as a refusal; another exception escapes and
// libFuzzer reports it as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Engine e;
    fuzz::prepare(e);
    // States name the game's clip files; a name that is no clip file is refused like any error.
    engine::ClipLoader loader = [&e](const std::string& file) {
        return engine::AnimationAssets::of(e).clip(file);
    };
    std::shared_ptr<const engine::AnimatorController> controller;
    try {
        controller = std::make_shared<const engine::AnimatorController>(
            engine::parseController(text, "fuzz.json", loader));
    } catch (const engine::AnimationFileError&) {
        return 0;
    }
    engine::Animator& animator = e.createObject("animated").addComponent<engine::Animator>();
    animator.setController(controller);
    fuzz::run(e, 2);
    // Parameters are changed one after another and keep their new values, so later ones are tried
    // on top of the earlier changes. Two frames after each change let the animator update with it.
    for (const engine::AnimatorParameter& p : controller->parameters) {
        switch (p.type) {
            case engine::ParameterType::Int:
                animator.setInteger(p.name, p.intValue + 1);
                break;
            case engine::ParameterType::Float:
                animator.setFloat(p.name, p.floatValue + 1);
                break;
            case engine::ParameterType::Bool:
                animator.setBool(p.name, !p.boolValue);
                break;
            case engine::ParameterType::Trigger:
                animator.setTrigger(p.name);
                break;
        }
        fuzz::run(e, 2);
    }
    // The cap of four layers bounds the frames a large input can cost: four layers of three states
    // make 12 plays and 24 frames. Transitions alone might not reach every state, so each is
    // entered by name.
    for (std::size_t layer = 0; layer < controller->layers.size() && layer < 4; ++layer)
        for (const engine::AnimatorState& s : controller->layers[layer].states) {
            animator.play(s.name, static_cast<int>(layer), 0.5f);
            fuzz::run(e, 2);
        }
    return 0;
}
