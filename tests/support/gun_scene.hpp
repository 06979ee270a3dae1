// Test fixture: a game scene from game/scenes run headless, with an input script and the trace.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/headless_app.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/memory_settings.hpp"
#include "game/prepare_game.hpp"
#include "hosts/common/host_world.hpp"
#include "hosts/common/input_script.hpp"

namespace gametest {

using nlohmann::json;

/// Build indices of the game's scenes.
constexpr int kMenu = 0;
constexpr int kRevolver = 1;   // six rounds, a hammer, a turning trigger
constexpr int kSnub = 2;       // five rounds, no hammer, a sliding trigger
constexpr int kLauncher = 3;   // loaded and fired by touch; a pump moves its body
constexpr int kTwoBarrel = 4;  // two cartridges taken out and put back by touch
constexpr int kCarbine = 5;    // a gun light and a loading gate
constexpr int kHunter = 6;     // a sliding stock that comes out at the start
constexpr int kPistol = 7;     // a slide that locks back after the last round, a magazine
constexpr int kPump = 8;       // a pump that chambers each shell, a loading port

class GunScene {
  public:
    using StoreFactory = std::function<std::unique_ptr<engine::Settings>(engine::Engine&)>;

    /// Loads scene `index` (none when negative: the test loads a file) with `script` (input script
    /// text) and a settings store (memory unless `store` makes another); settings() may be preset
    /// before the first frame.
    explicit GunScene(int index, const std::string& script = "", StoreFactory store = nullptr) {
        e.setAssetRoot(QUINDREL_ROOT);
        quindrel::prepareGame(e, QUINDREL_ROOT);
        settings_ = &e.setService<engine::Settings>(
            store ? store(e) : std::make_unique<engine::MemorySettings>(e));
        engine::installHeadlessApp(e, {::testing::TempDir(), false});
        e.trace().setRecording(true);
        if (!script.empty()) {
            player_ = std::make_unique<host::InputPlayer>(
                host::parseInputScriptText(script, "script"), "script", host::scriptWorld());
            player_->attach(e);
        }
        if (index >= 0) e.loadScene(index);
    }

    engine::Settings& settings() { return *settings_; }

    /// A copy of the build's scene `index` changed by `edit` (a designer's odd values), written
    /// to a temporary file; returns its absolute path for loadSceneFile.
    static std::string editedScene(int index, const std::function<void(json&)>& edit) {
        auto list = engine::readBuildList(std::string(QUINDREL_ROOT) + "/game/scenes/build.json");
        std::ifstream in(std::string(QUINDREL_ROOT) + "/" +
                         list.at(static_cast<std::size_t>(index)).file);
        json doc = json::parse(in);
        edit(doc);
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        auto path = std::filesystem::path(::testing::TempDir()) /
                    ("edited-" + std::to_string(index) + "-" + test + ".json");
        std::ofstream(path) << doc.dump();
        return path.string();
    }
    /// The object at `path` (names joined by '/') of a scene document's objects.
    static json& objectIn(json& doc, const std::string& path) {
        json* list = &doc["objects"];
        json* found = nullptr;
        std::size_t from = 0;
        while (from <= path.size()) {
            std::size_t slash = path.find('/', from);
            std::string name =
                path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            found = nullptr;
            for (json& o : *list)
                if (o.value("name", "") == name) found = &o;
            if (!found) throw std::runtime_error("no object '" + path + "' in the scene");
            if (slash == std::string::npos) break;
            list = &(*found)["children"];
            from = slash + 1;
        }
        return *found;
    }
    /// The component of `type` on a scene document's object.
    static json& componentIn(json& object, const std::string& type) {
        for (json& c : object["components"])
            if (c.value("type", "") == type) return c;
        throw std::runtime_error("no component " + type);
    }

    /// Steps frames at 1/60 s; fails the test on a refused scene or script command.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            e.frame(1.0 / 60.0);
            ASSERT_EQ(e.sceneError(), "");
            if (player_) {
                ASSERT_EQ(player_->error(), "");
            }
        }
    }
    /// Runs until frame `frame` (inclusive).
    void runTo(long long frame) { run(static_cast<int>(frame - e.frameCount())); }

    /// Trace lines of an event, optionally about one object, parsed.
    std::vector<json> events(const std::string& event, const std::string& object = "") const {
        std::vector<json> out;
        for (const auto& line : e.trace().lines()) {
            json j = json::parse(line);
            if (j["event"] != event) continue;
            if (!object.empty() && (!j["object"].is_string() || j["object"] != object)) continue;
            out.push_back(std::move(j));
        }
        return out;
    }
    /// Frames of the events matching, in order.
    std::vector<long long> frames(const std::string& event, const std::string& object = "",
                                  const std::string& key = "", const json& value = nullptr) const {
        std::vector<long long> out;
        for (const auto& j : events(event, object))
            if (key.empty() || j[key] == value) out.push_back(j["frame"].get<long long>());
        return out;
    }
    /// Shots fired: frames in which a fire clip (" fire") began to play.
    std::vector<long long> shots() const {
        std::vector<long long> out;
        for (const auto& j : events("clip", "parts")) {
            const std::string clip = j["clip"].get<std::string>();
            if (j["action"] == "play" && clip.size() > 5 && clip.ends_with(" fire"))
                out.push_back(j["frame"].get<long long>());
        }
        return out;
    }
    std::string label(const std::string& path = "Canvas/status/Text") const {
        auto texts = events("text", path);
        return texts.empty() ? std::string() : texts.back()["text"].get<std::string>();
    }
    bool errorsLogged() const {
        for (const auto& j : events("log"))
            if (j["level"] != "info") return true;
        return false;
    }
    std::string logs() const {
        std::string out;
        for (const auto& j : events("log")) out += j["text"].get<std::string>() + "\n";
        return out;
    }

    engine::Engine e;

  private:
    engine::Settings* settings_ = nullptr;
    std::unique_ptr<host::InputPlayer> player_;
};

}  // namespace gametest
