// The engine core's costs: frame tick dispatch, routine resume and start, scene load and wake.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.hpp"
#include "engine/scene/scene_loader.hpp"

using namespace engine;

namespace {

class Ticker : public ScriptComponent {
  public:
    static constexpr std::string_view kType = "Ticker";
    int ticks = 0;
    float value = 0;

  protected:
    void onTick() override { ++ticks; }
};

Routine loopForever(long long& resumes) {
    for (;;) {
        ++resumes;
        co_await nextFrame();
    }
}

Routine oneStep(int& n) {
    ++n;
    co_return;
}

}  // namespace

// Frame tick dispatch per ticking component: one frame over 1,000 components, per component.
static void BM_TickDispatch(benchmark::State& state) {
    Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n / 10; ++i) {
        GameObject& o = e.createObject(std::to_string(i));
        for (int k = 0; k < 10; ++k) o.addComponent<Ticker>();
    }
    e.frame(1.0 / 60);
    for (auto _ : state) e.frame(1.0 / 60);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n) / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickDispatch)->Arg(1000);

// Routine resume: 1,000 routines waiting one frame, resumed by one frame, per routine.
static void BM_RoutineResume(benchmark::State& state) {
    Engine e;
    auto& host = e.createObject("host").addComponent<Ticker>();
    host.setEnabled(false);  // keep the tick out of the figure
    e.frame(1.0 / 60);
    long long resumes = 0;
    const int n = 1000;
    for (int i = 0; i < n; ++i) host.startRoutine(loopForever(resumes));
    e.frame(1.0 / 60);
    for (auto _ : state) e.frame(1.0 / 60);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n) / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume);

// Routine start with its first step (the routine ends in that step).
static void BM_RoutineStart(benchmark::State& state) {
    Engine e;
    auto& host = e.createObject("host").addComponent<Ticker>();
    e.frame(1.0 / 60);
    int n = 0;
    for (auto _ : state) host.startRoutine(oneStep(n));
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_RoutineStart);

// A 500-object scene file loaded and woken (one frame: switch, wake, start, tick).
static void BM_SceneLoad500(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "quindrel-bench-scene";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "big.json");
        out << "{\"objects\": [";
        for (int i = 0; i < 50; ++i) {
            out << (i ? "," : "") << "{\"name\": \"group" << i << "\", \"position\": [" << i
                << ", 0, 0], \"children\": [";
            for (int k = 0; k < 9; ++k)
                out << (k ? "," : "") << "{\"name\": \"item" << k << "\", \"tag\": \"t" << k
                    << "\", \"rotation\": [0, 0, " << k * 10
                    << "], \"components\": [{\"type\": \"Ticker\", \"value\": 1.5}]}";
            out << "]}";
        }
        out << "]}";
    }
    Engine e;
    e.setAssetRoot(dir.string());
    auto& reg = e.setService(std::make_unique<Registry>());
    reg.add<Ticker>().field("value", &Ticker::value);
    installSceneLoader(e);
    e.setBuildList({{"big", "big.json"}});
    for (auto _ : state) {
        e.loadScene(0);
        e.frame(1.0 / 60);
        if (!e.sceneError().empty()) state.SkipWithError(e.sceneError().c_str());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SceneLoad500)->Unit(benchmark::kMillisecond);
