// How the cost grows with the scene: N copies of the revolver's gun, a tap on the trigger every
// 30 frames; the heap allocations of a frame, counted here; a realistic 500-object load.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/app/headless_app.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/memory_settings.hpp"
#include "game/prepare_game.hpp"
#include "tests/support/allocation_counter.hpp"
#include "weapons/revolver/prebacaj.hpp"

void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

constexpr double kDt = 1.0 / 60;

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The revolver scene with `copies - 1` more copies of its gun (the "parts" and "muzzle flash"
// trees), each set beside the last, written where the engine can load it.
std::string writeCopies(int copies) {
    std::ifstream in(std::string(QUINDREL_ROOT) + "/game/scenes/revolver.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    nlohmann::json gun = nlohmann::json::array();
    for (const auto& o : scene["objects"])
        if (o.value("name", "") == "parts" || o.value("name", "") == "muzzle flash")
            gun.push_back(o);
    for (int i = 1; i < copies; ++i)
        for (nlohmann::json o : gun) {
            nlohmann::json at = o.value("position", nlohmann::json::array({0, 0, 0}));
            at[0] = at[0].get<double>() + 4.0 * (i % 32);
            at[1] = at[1].get<double>() + 6.0 * (i / 32 + 1);
            o["position"] = at;
            scene["objects"].push_back(o);
        }
    auto file = std::filesystem::temp_directory_path() /
                ("quindrel-copies-" + std::to_string(copies) + ".json");
    std::ofstream(file) << scene.dump();
    return file.string();
}

struct Copies {
    engine::Engine e;
    engine::Vec2 trigger{0, 0};
    int id = 0;
    double loadSeconds = 0;

    explicit Copies(int copies) {
        e.setAssetRoot(QUINDREL_ROOT);
        quindrel::prepareGame(e, QUINDREL_ROOT);
        e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
        engine::installHeadlessApp(e, {"/tmp", false});
        std::string file = writeCopies(copies);
        e.loadSceneFile(file);
        double t0 = cpuSeconds();
        e.frame(kDt);  // switch, wake, start
        loadSeconds = cpuSeconds() - t0;
        quindrel::Prebacaj::ammo = true;  // never runs dry
        auto at = engine::mainCamera(e)->worldToScreenPoint(
            e.findWithTag("ok")->getComponent<engine::Collider>()->worldCenter());
        trigger = {at.x, at.y};
        settle();
    }

    void settle() {
        for (int i = 0; i < 120; ++i) e.frame(kDt);
    }
    void tapFrame() {
        e.input().pointerDown(++id, trigger);
        e.frame(kDt);
        e.input().pointerUp(id, trigger);
    }
    long long objects() const {
        long long n = 0;
        auto count = [&](auto&& self, const engine::GameObject& g) -> void {
            ++n;
            for (const auto& c : g.children()) self(self, *c);
        };
        for (const auto& r : e.roots()) count(count, *r);
        return n;
    }
    long long components() const {
        long long n = 0;
        auto count = [&](auto&& self, const engine::GameObject& g) -> void {
            n += static_cast<long long>(g.components().size());
            for (const auto& c : g.children()) self(self, *c);
        };
        for (const auto& r : e.roots()) count(count, *r);
        return n;
    }
};

}  // namespace

// CPU a frame (30-frame cycles, a tap in the first), CPU of the tap frame alone, and the heap
// allocations of a tap frame and of a frame at rest (nothing touched, nothing moving).
static void BM_CopiesFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Copies s(n);
    double tapSeconds = 0, allSeconds = 0;
    long long cycles = 0;
    for (auto _ : state) {
        double t0 = cpuSeconds();
        s.tapFrame();
        double t1 = cpuSeconds();
        for (int f = 1; f < 30; ++f) s.e.frame(kDt);
        double t2 = cpuSeconds();
        tapSeconds += t1 - t0;
        allSeconds += t2 - t0;
        ++cycles;
    }
    s.settle();
    long long before = testsupport::heapAllocations.load();
    s.tapFrame();
    double tapAllocs = static_cast<double>(testsupport::heapAllocations.load() - before);
    s.settle();
    before = testsupport::heapAllocations.load();
    for (int f = 0; f < 60; ++f) s.e.frame(kDt);
    double restAllocs = static_cast<double>(testsupport::heapAllocations.load() - before) / 60;

    double perFrame = allSeconds / static_cast<double>(cycles * 30) * 1e6;
    double perTap = tapSeconds / static_cast<double>(cycles) * 1e6;
    state.counters["us_frame"] = perFrame;
    state.counters["us_frame_per_copy"] = perFrame / n;
    state.counters["us_tap"] = perTap;
    state.counters["us_tap_per_copy"] = perTap / n;
    state.counters["allocs_tap"] = tapAllocs;
    state.counters["allocs_rest"] = restAllocs;
}
BENCHMARK(BM_CopiesFrame)->RangeMultiplier(10)->Range(1, 10000)->Unit(benchmark::kMicrosecond);

// CPU a frame at rest (settled, nothing touched), per copy.
static void BM_CopiesRest(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Copies s(n);
    long long frames = 0;
    double t0 = cpuSeconds();
    for (auto _ : state) {
        s.e.frame(kDt);
        ++frames;
    }
    double perFrame = (cpuSeconds() - t0) / static_cast<double>(frames) * 1e6;
    state.counters["us_frame"] = perFrame;
    state.counters["us_frame_per_copy"] = perFrame / n;
}
BENCHMARK(BM_CopiesRest)->RangeMultiplier(10)->Range(1, 10000)->Unit(benchmark::kMicrosecond);

// Loading and waking the scene of N copies (file read, build, wake, start: the first frame).
static void BM_CopiesLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double seconds = 0;
    long long loads = 0;
    for (auto _ : state) {
        Copies s(n);
        seconds += s.loadSeconds;
        ++loads;
    }
    double ms = seconds / static_cast<double>(loads) * 1e3;
    state.counters["ms_load"] = ms;
    state.counters["us_load_per_copy"] = ms * 1e3 / n;
}
BENCHMARK(BM_CopiesLoad)
    ->RangeMultiplier(10)
    ->Range(1, 10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A scene file of N sibling objects read and built (and its objects freed): linear in N.
static void BM_SiblingsLoad(benchmark::State& state) {
    const long long n = state.range(0);
    auto file = std::filesystem::temp_directory_path() /
                ("quindrel-siblings-" + std::to_string(n) + ".json");
    {
        std::ofstream out(file);
        out << "{\"objects\": [";
        for (long long i = 0; i < n; ++i) out << (i ? ", " : "") << "{\"name\": \"o\"}";
        out << "]}";
    }
    engine::Engine e;
    quindrel::prepareGame(e, QUINDREL_ROOT);
    double seconds = 0;
    long long loads = 0;
    for (auto _ : state) {
        double t0 = cpuSeconds();
        auto roots = engine::buildScene(e, e.service<engine::Registry>(), file.string());
        benchmark::DoNotOptimize(roots.data());
        roots.clear();
        seconds += cpuSeconds() - t0;
        ++loads;
    }
    std::filesystem::remove(file);
    state.counters["s_load"] = seconds / static_cast<double>(loads);
    state.counters["us_per_object"] = seconds / static_cast<double>(loads * n) * 1e6;
}
BENCHMARK(BM_SiblingsLoad)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A realistic 500-object scene: the revolver scene with as many more guns as make it 500 objects.
static void BM_RealisticLoad500(benchmark::State& state) {
    int copies = 1;
    {
        Copies one(1);
        Copies two(2);
        long long base = one.objects(), per = two.objects() - base;
        copies = 1 + static_cast<int>((500 - base + per / 2) / per);
    }
    double seconds = 0;
    long long loads = 0, objects = 0, components = 0;
    for (auto _ : state) {
        Copies s(copies);
        seconds += s.loadSeconds;
        ++loads;
        objects = s.objects();
        components = s.components();
    }
    state.counters["ms_load"] = seconds / static_cast<double>(loads) * 1e3;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["components"] = static_cast<double>(components);
}
BENCHMARK(BM_RealisticLoad500)->Iterations(10)->Unit(benchmark::kMillisecond);
