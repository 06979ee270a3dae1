// Mixing cost: 16 playing sources into one 10 ms block at 48 kHz (target: <= 50 us a block), and
// the game thread's share where the device mixes on its own thread: moving them on by 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/audio/headless_audio.hpp"

namespace {

std::shared_ptr<engine::AudioClip> tone(int rate, int channels, double seconds) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->sampleRate = rate;
    clip->channels = channels;
    auto frames = static_cast<std::size_t>(rate * seconds);
    clip->samples.resize(frames * channels);
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = 0.3f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    return clip;
}

// Half mono, half stereo; rates and pitches that all need resampling, like shots in slow motion.
void startSixteen(engine::AudioMixer& mixer) {
    static auto mono = tone(44100, 1, 2.0);
    static auto stereo = tone(22050, 2, 2.0);
    static int owners[16];
    for (int i = 0; i < 16; ++i)
        mixer.start({.clip = i % 2 ? mono : stereo,
                     .owner = &owners[i],
                     .volume = 0.8f,
                     .pitch = 0.5f + 0.07f * static_cast<float>(i),
                     .loop = true});
}

void BM_Mix16Sources(benchmark::State& state) {
    engine::Engine e;
    engine::AudioMixer& mixer = engine::installHeadlessAudio(e);
    startSixteen(mixer);
    std::vector<float> block(2 * 480);
    for (auto _ : state) {
        mixer.mix(block.data(), 480);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.counters["voices"] = mixer.playingVoices();
    state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(BM_Mix16Sources)->Unit(benchmark::kMicrosecond);

void BM_Skip16Sources(benchmark::State& state) {
    engine::Engine e;
    engine::AudioMixer& mixer = engine::installHeadlessAudio(e);
    startSixteen(mixer);
    for (auto _ : state) {
        mixer.skip(480);
        benchmark::ClobberMemory();
    }
    state.counters["voices"] = mixer.playingVoices();
    state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(BM_Skip16Sources)->Unit(benchmark::kMicrosecond);

}  // namespace
