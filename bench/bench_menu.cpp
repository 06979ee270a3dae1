// The main menu with a list of 50 guns: loading it (budget: 5 ms headless), the first time and
// again (as a player comes back to it), and a tap on an entry.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/app/headless_app.hpp"
#include "engine/storage/memory_settings.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/prepare_game.hpp"

namespace {

struct Menu {
    engine::Engine e;

    explicit Menu(bool loaded = true) {
        e.setAssetRoot(QUINDREL_ROOT);
        auto list = quindrel::prepareGame(e, QUINDREL_ROOT);
        while (list.size() < 51) list.push_back(list[1 + list.size() % 2]);
        e.setBuildList(list);
        e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
        engine::installHeadlessApp(e, {"/tmp", false});
        if (loaded) load();
    }
    void load() {
        e.loadScene(0);
        e.frame(1.0 / 60);
    }
};

}  // namespace

// The frame that loads the menu in a game that has not loaded it yet: reads its file, builds it,
// makes the 50 entries, wakes it.
static void BM_MenuFirstLoadWith50Guns(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<Menu>(false);
        state.ResumeTiming();
        m->load();
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
}
// A fixed count: each iteration prepares a whole game first, outside the timing.
BENCHMARK(BM_MenuFirstLoadWith50Guns)->Unit(benchmark::kMillisecond)->Iterations(40);

// The frame that switches to the menu again (from the menu: its old objects go too).
static void BM_MenuLoadWith50Guns(benchmark::State& state) {
    Menu m;
    for (auto _ : state) m.load();
}
BENCHMARK(BM_MenuLoadWith50Guns)->Unit(benchmark::kMillisecond);

// A press and a release on the first entry: the UI hit test of both frames and the click; the
// gun scene it asks for is loaded, and the menu again, outside the timing.
static void BM_MenuTapOnEntry(benchmark::State& state) {
    Menu m;
    m.e.frame(1.0 / 60);
    engine::Rect r = m.e.find("Canvas/list/viewport/content/revolver")
                         ->getComponent<engine::RectTransform>()
                         ->screenRect();
    engine::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
    int id = 0;
    for (auto _ : state) {
        m.e.input().pointerDown(++id, at);
        m.e.frame(1.0 / 60);
        m.e.input().pointerUp(id, at);
        m.e.frame(1.0 / 60);
        state.PauseTiming();
        if (!m.e.isLoadingScene()) {
            state.SkipWithError("the tap did not open the gun");
            break;
        }
        m.e.frame(1.0 / 60);
        m.load();
        m.e.frame(1.0 / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuTapOnEntry)->Unit(benchmark::kMicrosecond);
