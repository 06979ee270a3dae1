// Build lists: each input is refused with a SceneError or gives scenes that each name a file.
#include <cstdint>
#include <string>

#include "engine/scene/scene_loader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const engine::SceneInfo& scene : engine::parseBuildList(text, "build.json"))
            if (scene.file.empty()) __builtin_trap();
    } catch (const engine::SceneError&) {
    }
    return 0;
}
