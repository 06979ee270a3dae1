// Test fixture: the shell's components in small scenes of their own build list, headless, with a
// memory store that outlives a run when the test hands one in.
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
#include "tests/support/trace_query.hpp"

namespace shelltest {

constexpr int kMenu = 0;
constexpr int kGun = 1;
constexpr int kPlain = 2;

struct ShellScene {
    engine::Engine e;
    engine::Settings* settings = nullptr;

    ShellScene() {
        e.setAssetRoot(QUINDREL_ROOT);
        quindrel::prepareGame(e, QUINDREL_ROOT);
        e.setBuildList(
            engine::readBuildList(std::string(QUINDREL_ROOT) + "/tests/shell/fixtures/build.json"));
        settings = &e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
        engine::installHeadlessApp(e, {::testing::TempDir(), false});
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
    std::vector<nlohmann::json> events(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (const std::string& line : testsupport::eventLines(e.trace().lines(), event))
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
    template <class T>
    engine::Ref<T> component(const std::string& path) {
        return e.find(path)->getComponent<T>();
    }
};

}  // namespace shelltest
