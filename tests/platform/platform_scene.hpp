// Test fixture: the platform components in two small scenes of their own build list, headless,
// with the recording bridge, a memory store and a data folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/application.hpp"
#include "engine/app/headless_app.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/memory_settings.hpp"
#include "game/prepare_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/trace_query.hpp"

namespace platformtest {

constexpr int kMenu = 0;
constexpr int kGun = 1;

struct PlatformScene {
    testsupport::TempDir data{"quindrel-platform"};
    engine::Engine e;

    explicit PlatformScene(bool onDevice = false) {
        e.setAssetRoot(QUINDREL_ROOT);
        quindrel::prepareGame(e, QUINDREL_ROOT);
        e.setBuildList(engine::readBuildList(std::string(QUINDREL_ROOT) +
                                             "/tests/platform/fixtures/build.json"));
        e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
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
    /// The `args` of every traced Android call, as JSON text, in order.
    std::vector<std::string> androidCalls() const {
        std::vector<std::string> out;
        for (const std::string& line : testsupport::eventLines(e.trace().lines(), "android")) {
            auto j = nlohmann::json::parse(line);
            out.push_back(j["call"].get<std::string>() + " " + j["args"].dump());
        }
        return out;
    }
    std::vector<std::string> events(const std::string& event) const {
        return testsupport::eventLines(e.trace().lines(), event);
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const std::string& line : testsupport::eventLines(e.trace().lines(), "log"))
            out.push_back(nlohmann::json::parse(line)["text"].get<std::string>());
        return out;
    }
};

}  // namespace platformtest
