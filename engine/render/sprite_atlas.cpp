#include "engine/render/sprite_atlas.hpp"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace engine {

namespace {

using nlohmann::json;

[[noreturn]] void refuse(std::string_view path, const std::string& where, const std::string& what) {
    throw std::runtime_error(std::string(path) + ": " + where + ": " + what);
}

template <int N>
void readNumbers(const json& j, float* out, std::string_view path, const std::string& where,
                 bool positiveSize) {
    if (!j.is_array() || j.size() != N)
        refuse(path, where, "expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number() || !std::isfinite(j[i].get<double>()))
            refuse(path, where, "expected an array of " + std::to_string(N) + " numbers");
        out[i] = j[i].get<float>();
    }
    if (positiveSize && (out[2] < 0 || out[3] < 0))
        refuse(path, where, "width and height must not be negative");
}

}  // namespace

const SpriteFrame* SpriteAtlas::find(std::string_view name) const {
    for (const SpriteFrame& f : sprites)
        if (f.name == name) return &f;
    return nullptr;
}

SpriteAtlas parseSpriteAtlas(std::string_view text, std::string_view path) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) refuse(path, "/", "not valid JSON");
    if (!doc.is_object()) refuse(path, "/", "expected an object with \"image\" and \"sprites\"");
    SpriteAtlas atlas;
    auto image = doc.find("image");
    if (image == doc.end() || !image->is_string() || image->get<std::string>().empty())
        refuse(path, "/image", "expected the image file name (string)");
    std::string folder(path.substr(
        0, path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1));
    atlas.image = folder + image->get<std::string>();
    if (auto ppu = doc.find("pixelsPerUnit"); ppu != doc.end()) {
        if (!ppu->is_number() || !(ppu->get<double>() > 0))
            refuse(path, "/pixelsPerUnit", "expected a positive number");
        atlas.pixelsPerUnit = ppu->get<float>();
    }
    auto sprites = doc.find("sprites");
    if (sprites == doc.end() || !sprites->is_object())
        refuse(path, "/sprites", "expected an object of sprites by name");
    for (auto it = sprites->begin(); it != sprites->end(); ++it) {
        std::string where = "/sprites/" + it.key();
        if (!it->is_object()) refuse(path, where, "expected {\"rect\": [x, y, w, h]}");
        SpriteFrame frame;
        frame.name = it.key();
        auto rect = it->find("rect");
        if (rect == it->end()) refuse(path, where + "/rect", "missing");
        readNumbers<4>(*rect, &frame.rect.x, path, where + "/rect", true);
        if (auto pivot = it->find("pivot"); pivot != it->end())
            readNumbers<2>(*pivot, &frame.pivot.x, path, where + "/pivot", false);
        atlas.sprites.push_back(std::move(frame));
    }
    return atlas;
}

SpriteAtlas loadSpriteAtlas(Engine& engine, std::string_view path) {
    std::ifstream in(engine.assetPath(path), std::ios::binary);
    if (!in) {
        engine.log("sprite atlas '" + std::string(path) + "' not found at " +
                       engine.assetPath(path) + "; its sprites will not show",
                   LogLevel::Warning);
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return parseSpriteAtlas(text.str(), path);
    } catch (const std::exception& e) {
        engine.log(std::string("sprite atlas refused: ") + e.what() + "; its sprites will not show",
                   LogLevel::Warning);
        return {};
    }
}

}  // namespace engine
