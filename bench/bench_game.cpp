// The revolver scene's frame cost while it fires (a tap on the trigger every 30 frames) and at
// rest (nothing touched, nothing moving).
#include <benchmark/benchmark.h>

#include "engine/app/headless_app.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/memory_settings.hpp"
#include "game/prepare_game.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace {

struct RevolverScene {
    engine::Engine e;
    engine::Vec2 trigger{0, 0};

    RevolverScene() {
        e.setAssetRoot(QUINDREL_ROOT);
        quindrel::prepareGame(e, QUINDREL_ROOT);
        e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
        engine::installHeadlessApp(e, {"/tmp", false});
        e.loadScene(1);
        e.frame(1.0 / 60);
        quindrel::Prebacaj::ammo = true;  // never runs dry
        auto at = engine::mainCamera(e)->worldToScreenPoint(
            e.findWithTag("ok")->getComponent<engine::Collider>()->worldCenter());
        trigger = {at.x, at.y};
        for (int i = 0; i < 60; ++i) e.frame(1.0 / 60);
    }
};

}  // namespace

// One shot's 30 frames (touch, cocking, fall, fire clip, flash, smoke), per frame.
static void BM_RevolverFrameWhileFiring(benchmark::State& state) {
    RevolverScene s;
    int id = 0;
    for (auto _ : state) {
        s.e.input().pointerDown(++id, s.trigger);
        s.e.frame(1.0 / 60);
        s.e.input().pointerUp(id, s.trigger);
        for (int f = 1; f < 30; ++f) s.e.frame(1.0 / 60);
    }
    // One more cycle, traced: it must hold exactly one shot, or the figure is not of shots.
    s.e.trace().setRecording(true);
    s.e.input().pointerDown(++id, s.trigger);
    s.e.frame(1.0 / 60);
    s.e.input().pointerUp(id, s.trigger);
    for (int f = 1; f < 30; ++f) s.e.frame(1.0 / 60);
    int shots = 0;
    for (const auto& line : s.e.trace().lines())
        shots += line.find("\"event\":\"clip\"") != std::string::npos &&
                 line.find("rev fire") != std::string::npos;
    if (shots != 1) state.SkipWithError("a cycle did not fire exactly one shot");
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 30 / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RevolverFrameWhileFiring);

// The scene settled after its opening, untouched: what every idle frame costs.
static void BM_RevolverFrameAtRest(benchmark::State& state) {
    RevolverScene s;
    for (int f = 0; f < 240; ++f) s.e.frame(1.0 / 60);
    for (auto _ : state) s.e.frame(1.0 / 60);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RevolverFrameAtRest);
