// Settings store costs: a durable write (SQLite, WAL, synchronous=FULL) and a read, per call;
// and a write while another program holds the store's write lock, which must cost a frame only
// the store's short busy wait.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/memory_settings.hpp"
#include "engine/storage/sqlite_settings.hpp"

namespace {

// The store lives in $QUINDREL_BENCH_DIR when set (to measure a particular disk), else in /tmp.
struct ScratchStore {
    std::filesystem::path dir;
    ScratchStore() {
        const char* base = std::getenv("QUINDREL_BENCH_DIR");
        std::string pattern =
            (std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
             "quindrel-bench-XXXXXX")
                .string();
        // mkdtemp replaces the trailing Xs in place, so the buffer must be writable, and
        // afterwards pattern holds the name of the new directory.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + pattern);
        dir = pattern;
    }
    ~ScratchStore() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_SqliteSetInt(benchmark::State& state) {
    // Declared first so that it is destroyed last: the store goes before its directory is removed.
    ScratchStore scratch;
    engine::Engine eng;
    engine::SqliteSettings store(eng, scratch.dir / "settings.db");
    int i = 0;
    // The value changes on each call, so no write repeats the one before it.
    for (auto _ : state) store.setInt("ammo", i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetInt)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_SqliteSetFloatManyKeys(benchmark::State& state) {
    ScratchStore scratch;
    engine::Engine eng;
    engine::SqliteSettings store(eng, scratch.dir / "settings.db");
    std::string keys[16];
    // Built ahead of the loop to keep string concatenation out of the timing.
    for (int k = 0; k < 16; ++k) keys[k] = "camo key " + std::to_string(k);
    int i = 0;
    for (auto _ : state) {
        // The mask cycles through the 16 keys and relies on that count being a power of two: i =
        // 17 writes 17 to key 1.
        store.setFloat(keys[i & 15], static_cast<float>(i));
        ++i;
    }
}
BENCHMARK(BM_SqliteSetFloatManyKeys)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_SqliteGetInt(benchmark::State& state) {
    ScratchStore scratch;
    engine::Engine eng;
    engine::SqliteSettings store(eng, scratch.dir / "settings.db");
    store.setInt("ammo", 1);
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("ammo"));
}
BENCHMARK(BM_SqliteGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SqliteSetIntWhileLocked(benchmark::State& state) {
    ScratchStore scratch;
    engine::Engine eng;
    engine::SqliteSettings store(eng, scratch.dir / "settings.db");
    store.setInt("ammo", 0);
    sqlite3* other = nullptr;
    sqlite3_open((scratch.dir / "settings.db").c_str(), &other);
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for its first write;
    // the open transaction then holds it through the loop.
    if (sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        state.SkipWithError("the store could not be locked");
    int i = 0;
    for (auto _ : state) store.setInt("ammo", i++);
    // Must be asked before the ROLLBACK: unsaved changes show that the timed writes were kept out
    // of the file.
    if (!store.hasUnsavedChanges()) state.SkipWithError("the lock did not hold");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}
// Wall time is measured because a thread sleeping on a lock uses hardly any CPU time.
BENCHMARK(BM_SqliteSetIntWhileLocked)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The same loop as the SQLite integer write but with no file behind it, as a baseline.
void BM_MemorySetInt(benchmark::State& state) {
    engine::Engine eng;
    engine::MemorySettings store(eng);
    int i = 0;
    for (auto _ : state) store.setInt("ammo", i++);
}
BENCHMARK(BM_MemorySetInt)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
