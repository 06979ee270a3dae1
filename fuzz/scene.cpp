// Scene files with templates and overrides: each input is refused with a SceneError or runs.
#include <cstdint>
#include <string>

#include "engine/scene/scene_loader.hpp"
#include "fuzz/fuzz_world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Engine e;
    fuzz::prepare(e);
    // The engine's own loader path, fed from memory: a refusal lands in sceneError(), a scene runs.
    e.setSceneBuilder([&text](engine::Engine& eng, const std::string& file) {
        return engine::buildSceneFromText(eng, eng.service<engine::Registry>(), text, file,
                                          "game/scenes");
    });
    e.loadSceneFile("fuzz.json");
    fuzz::run(e, 4);
    return 0;
}
