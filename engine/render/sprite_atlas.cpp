/*
 * Reads a sprite atlas from JSON: the image, an optional normal map and scale, and a named
 * rectangle for each sprite. Parsing throws on the first fault, naming its place in the file;
 * loading turns a path outside the asset folder, a read failure or a JSON error into a warning and
 * returns a default atlas, so callers need no error handling for these.
 */
#include "engine/render/sprite_atlas.hpp"

#include <filesystem>

#include "engine/core/file_reader.hpp"
#include "engine/scene/json_reader.hpp"

namespace engine {

namespace {

// out must have room for N floats in a row. positiveSize looks at the third and fourth, so it goes
// only with an N of at least 4.
template <int N>
void readNumbers(const JsonNode& n, float* out, bool positiveSize) {
    std::string expected = "expected an array of " + std::to_string(N) + " numbers";
    if (!n.json().is_array() || n.size() != N) n.fail(expected);
    for (std::size_t i = 0; i < N; ++i) {
        if (!n.json()[i].is_number()) n.fail(expected);
        out[i] = static_cast<float>(n.at(i).number());
    }
    if (positiveSize && (out[2] < 0 || out[3] < 0)) n.fail("width and height must not be negative");
}

}  // namespace

// The result points into sprites, so it lasts only while that vector is unchanged.
const SpriteFrame* SpriteAtlas::find(std::string_view name) const {
    for (const SpriteFrame& f : sprites)
        if (f.name == name) return &f;
    return nullptr;
}

SpriteAtlas parseSpriteAtlas(std::string_view text, const std::string& path) {
    nlohmann::json doc = parseJson(text, path);
    JsonNode root(doc, path);
    if (!doc.is_object()) root.fail("expected an object with \"image\" and \"sprites\"");
    SpriteAtlas atlas;
    // has comes first: operator[] on a missing key would insert a null into doc.
    if (!root.has("image") || !doc["image"].is_string() || doc["image"].get<std::string>().empty())
        root.place("image").fail("expected the image file name (string)");
    // Names inside the atlas are relative to its own folder: for ui/icons.json, image icons.png
    // becomes ui/icons.png, and a path without a slash adds nothing.
    std::size_t slash = path.find_last_of('/');
    const std::string folder = path.substr(0, slash == std::string::npos ? 0 : slash + 1);
    atlas.image = folder + doc["image"].get<std::string>();
    if (root.has("normals")) {
        if (!doc["normals"].is_string() || doc["normals"].get<std::string>().empty())
            root.place("normals").fail("expected the normal map's file name (string)");
        atlas.normals = folder + doc["normals"].get<std::string>();
    }
    if (root.has("pixelsPerUnit")) {
        JsonNode ppu = root.at("pixelsPerUnit");
        if (!ppu.json().is_number() || !(ppu.number() > 0)) ppu.fail("expected a positive number");
        atlas.pixelsPerUnit = static_cast<float>(ppu.number());
    }
    if (!root.has("sprites") || !doc["sprites"].is_object())
        root.place("sprites").fail("expected an object of sprites by name");
    JsonNode sprites = root.at("sprites");
    for (auto it = doc["sprites"].begin(); it != doc["sprites"].end(); ++it) {
        JsonNode sprite = sprites.at(it.key());
        if (!it->is_object()) sprite.fail("expected {\"rect\": [x, y, w, h]}");
        SpriteFrame frame;
        frame.name = it.key();
        if (!sprite.has("rect")) sprite.place("rect").fail("missing");
        readNumbers<4>(sprite.at("rect"), &frame.rect.x, true);
        // A sprite without a pivot keeps SpriteFrame's default.
        if (sprite.has("pivot")) readNumbers<2>(sprite.at("pivot"), &frame.pivot.x, false);
        atlas.sprites.push_back(std::move(frame));
    }
    return atlas;
}

SpriteAtlas loadSpriteAtlas(Engine& engine, std::string_view path) {
    std::string file(path);
    if (!staysInside(path)) {
        engine.log(
            "sprite atlas '" + file + "' is outside the asset folder; its sprites will not show",
            LogLevel::Warning);
        return {};
    }
    std::string full = engine.assetPath(path);
    std::string text;
    try {
        text = readFile(engine, full);
    } catch (const FileReadError& e) {
        engine.log(
            "sprite atlas '" + file + "' not found: " + e.what() + "; its sprites will not show",
            LogLevel::Warning);
        return {};
    }
    try {
        // Parsed under the asset path, not the full one, so that the image path stays relative to
        // the asset folder.
        return parseSpriteAtlas(text, file);
    } catch (const JsonError& e) {
        engine.log(std::string("sprite atlas refused: ") + e.what() + "; its sprites will not show",
                   LogLevel::Warning);
        return {};
    }
}

}  // namespace engine
