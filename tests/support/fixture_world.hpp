// Test fixture: the game's components in small scenes of a test folder's own build list, headless,
// with the recording bridge, a memory store and a data folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/headless_app.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/memory_settings.hpp"
#include "game/prepare_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/trace_query.hpp"

namespace testsupport {

struct FixtureWorld {
    TempDir data{"quindrel-fixture"};
    engine::Engine e;
    engine::Settings* settings = nullptr;

    /// `buildList`: relative to the repository root. `onDevice`: the app answers it runs on a
    /// phone.
    explicit FixtureWorld(const std::string& buildList, bool onDevice = false) {
        e.setAssetRoot(QUINDREL_ROOT);
        quindrel::prepareGame(e, QUINDREL_ROOT);
        e.setBuildList(engine::readBuildList(std::string(QUINDREL_ROOT) + "/" + buildList));
        settings = &e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
        engine::installHeadlessApp(e, {data.path.string(), onDevice});
        e.trace().setRecording(true);
    }

    void run(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            e.frame(1.0 / 60.0);
            ASSERT_EQ(e.sceneError(), "");
        }
    }
    void load(int index) {
        e.loadScene(index);
        run();
    }
    /// The trace lines of one event, parsed.
    std::vector<nlohmann::json> events(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (const std::string& line : eventLines(e.trace().lines(), event))
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const auto& j : events("log")) out.push_back(j["text"].get<std::string>());
        return out;
    }
    template <class T>
    engine::Ref<T> component(const std::string& path) {
        return e.find(path)->getComponent<T>();
    }
};

}  // namespace testsupport
