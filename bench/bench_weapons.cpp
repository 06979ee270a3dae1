// The frame cost of the busiest stretches of the other guns: the launcher's shot from the touch
// through the flight and the explosion, and the two-barrel gun's two ejects with their fresh
// cartridges. Only those frames are timed; the rest of each cycle resets the gun.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>

#include "engine/app/headless_app.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/memory_settings.hpp"
#include "game/prepare_game.hpp"
#include "weapons/launcher/launcher.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace {

constexpr double kDt = 1.0 / 60;

/// This thread's CPU time in seconds: the figure the frame budget is set in.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Scene {
    engine::Engine e;
    int id = 0;

    explicit Scene(int index) {
        e.setAssetRoot(QUINDREL_ROOT);
        quindrel::prepareGame(e, QUINDREL_ROOT);
        e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
        engine::installHeadlessApp(e, {"/tmp", false});
        e.loadScene(index);
        frames(60);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(kDt);
    }
    /// A touch that begins on the collider of the object at `path` (main camera) and ends in
    /// the next frame; one frame.
    void tap(const std::string& path) {
        auto at = engine::mainCamera(e)->worldToScreenPoint(
            e.find(path)->getComponent<engine::Collider>()->worldCenter());
        e.input().pointerDown(++id, {at.x, at.y});
        e.frame(kDt);
        e.input().pointerUp(id, {at.x, at.y});
    }
    int traced(const std::string& what) const {
        int n = 0;
        for (const auto& line : e.trace().lines()) n += line.find(what) != std::string::npos;
        return n;
    }
};

/// Runs `busy` and reports the CPU time it took as the iteration's time.
template <class F>
void timed(benchmark::State& state, double& total, F busy) {
    const double from = cpuSeconds();
    busy();
    const double seconds = cpuSeconds() - from;
    total += seconds;
    state.SetIterationTime(seconds);
}

void perFrame(benchmark::State& state, double total, int frames) {
    state.counters["us_per_frame"] =
        total / (static_cast<double>(state.iterations()) * frames) * 1e6;
}

}  // namespace

// Timed: the fire touch, the 0.8 s flight, the impact and 0.4 s of explosion (73 frames).
static void BM_LauncherFlightAndExplosion(benchmark::State& state) {
    Scene s(3);
    auto& launcher = *s.e.find("launcher gun/receiver")->getComponent<quindrel::Launcher>();
    double total = 0;
    auto cycle = [&] {
        launcher.TestAnimClone();
        s.frames(30);
        timed(state, total, [&] {
            s.tap("launcher gun/receiver");
            s.frames(72);
        });
        s.frames(120);  // the smoke clears, the ammunition comes back
    };
    for (auto _ : state) cycle();
    s.e.trace().setRecording(true);
    cycle();
    if (s.traced("\"clip\":\"ammo fire\"") != 1 || s.traced("explosion/debris") != 1)
        state.SkipWithError("a cycle did not hold exactly one shot and one explosion");
    perFrame(state, total, 73);
}
BENCHMARK(BM_LauncherFlightAndExplosion)->UseManualTime();

// Timed: both cartridges taken out, counted off and their fresh ones brought in (70 frames).
static void BM_TwoBarrelEject(benchmark::State& state) {
    Scene s(4);
    double total = 0;
    auto cycle = [&] {
        s.tap("parts");
        s.frames(49);
        timed(state, total, [&] {
            s.tap("parts/hinge/bullet1");
            s.frames(1);
            s.tap("parts/hinge/bullet2");
            s.frames(67);
        });
        s.tap("parts");
        s.frames(59);
    };
    for (auto _ : state) cycle();
    s.e.trace().setRecording(true);
    cycle();
    if (s.traced("\"clip\":\"bullet1 eject\"") != 1 ||
        s.traced("\"clip\":\"bullet2 eject\"") != 1 || s.traced("\"clip\":\"cev close\"") != 1 ||
        quindrel::Prebacaj::countt != 2)
        state.SkipWithError("a cycle did not open, take out both, load both and close");
    perFrame(state, total, 70);
}
BENCHMARK(BM_TwoBarrelEject)->UseManualTime();
