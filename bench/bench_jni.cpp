// One bridge call with a string argument through JNI: a toast on the player activity, and a static
// string round trip for the bridge's own share of it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/app/jni_bridge.hpp"
#include "tests/engine/app_jni/test_jvm.hpp"

namespace {

struct Host {
    std::unique_ptr<engine::JniBridge> bridge;
    engine::JavaObject activity;
    Host() {
        jnitest::vm(false);  // without -Xcheck:jni, as a phone runs it
        jnitest::callStatic("com/quindrel/test/Calls", "quiet", "()V");
        jnitest::callStatic("com/quindrel/test/RecordingPlayerActivity", "launch",
                            "()Lcom/quindrel/test/RecordingPlayerActivity;");
        bridge = std::make_unique<engine::JniBridge>(jnitest::vm());
        activity = bridge->hostActivity();
    }
};

Host& host() {
    static Host h;
    return h;
}

void BM_ToastThroughJni(benchmark::State& state) {
    Host& h = host();
    for (auto _ : state) h.bridge->call(h.activity, "makeToast", {"Saved ✓"});
}
BENCHMARK(BM_ToastThroughJni)->Unit(benchmark::kMicrosecond);

void BM_StaticStringRoundTrip(benchmark::State& state) {
    Host& h = host();
    engine::JavaClass echo = h.bridge->findClass("com.quindrel.test.Echo");
    for (auto _ : state)
        benchmark::DoNotOptimize(h.bridge->callStatic<std::string>(echo, "echo", {"Saved ✓"}));
}
BENCHMARK(BM_StaticStringRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
