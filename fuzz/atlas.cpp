// Sprite atlas descriptions: each input is refused with a JsonError or is looked up by name.
#include <cstdint>
#include <string>

#include "engine/render/sprite_atlas.hpp"
#include "engine/scene/json_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        engine::SpriteAtlas atlas = engine::parseSpriteAtlas(text, "fuzz.json");
        for (const engine::SpriteFrame& frame : atlas.sprites)
            if (atlas.find(frame.name) == nullptr) __builtin_trap();
    } catch (const engine::JsonError&) {
    }
    return 0;
}
