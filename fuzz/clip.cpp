// Animation clip files: each input is refused with an AnimationFileError or is played through.
#include <cstdint>
#include <string>

#include "engine/animation/clip_playback.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "fuzz/fuzz_world.hpp"

namespace {

// The objects the clip's curves name, so that binding finds them and applying moves them.
void buildTargets(engine::Engine& e, engine::GameObject& root, const engine::AnimationClip& clip) {
    // An empty path leaves the root itself as the target. Existing children are reused, so
    // "arm/hand" and "arm/foot" share one "arm".
    for (const engine::ClipCurve& curve : clip.curves) {
        engine::GameObject* at = &root;
        std::size_t from = 0;
        while (!curve.path.empty() && from <= curve.path.size()) {
            // For "arm/hand" the first slash is at 3, giving "arm" and from = 4; the next search
            // finds none, so substr runs to the end, gives "hand" and the loop stops.
            std::size_t slash = curve.path.find('/', from);
            std::string name = curve.path.substr(from, slash - from);
            engine::Ref<engine::GameObject> child = at->child(name);
            at = child ? &*child : &e.createObject(name, at);
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        if (!at->getComponent<engine::SpriteRenderer>()) at->addComponent<engine::SpriteRenderer>();
    }
}

}  // namespace

// Parsing comes before the engine is built, so a refused input costs little.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::AnimationClip clip;
    try {
        clip = engine::parseClip(text, "fuzz.json");
    } catch (const engine::AnimationFileError&) {
        return 0;
    }
    engine::Engine e;
    fuzz::prepare(e);
    engine::GameObject& root = e.createObject("player");
    buildTargets(e, root, clip);
    engine::ClipBinding binding;
    binding.bind(clip, root);
    engine::Playhead head;
    std::vector<std::uint32_t> crossed;
    // The steps stand still, go forwards and backwards, and end with a huge jump, all on one
    // playhead, so each starts where the last one stopped.
    for (double delta : {0.0, 0.1, 0.7, -0.3, 2.5, -5.0, 1e6}) {
        head.advance(delta, clip.length, clip.wrap, clip.events, crossed);
        binding.apply(clip, static_cast<float>(head.time));
        binding.apply(clip, static_cast<float>(head.time), 0.5f);
        // An event index outside the clip's list would be read out of bounds by a caller, so it
        // stops the fuzzer as a failure.
        for (std::uint32_t i : crossed)
            if (i >= clip.events.size()) __builtin_trap();
        crossed.clear();
    }
    return 0;
}
