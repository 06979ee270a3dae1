// The mixer's promise that mixing allocates nothing, checked by counting every heap allocation
// of this test binary through replaced global allocation functions.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/headless_audio.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace engine;

TEST(AudioAllocation, MixingSixteenVoicesAllocatesNothing) {
    Engine e;
    AudioMixer& mixer = installHeadlessAudio(e);
    auto mono =
        std::make_shared<AudioClip>(AudioClip{"mono", 44100, 1, std::vector<float>(4410, 0.1f)});
    auto stereo = std::make_shared<AudioClip>(
        AudioClip{"stereo", 22050, 2, std::vector<float>(2 * 2205, 0.1f)});
    auto& obj = e.createObject("sounds");
    for (int i = 0; i < 16; ++i) {
        auto& s = obj.addComponent<AudioSource>();
        mixer.start({.clip = i % 2 ? mono : stereo,
                     .owner = &s,
                     .pitch = 0.5f + 0.1f * i,
                     .loop = i % 3 == 0});
    }
    std::vector<float> block(2 * 480);
    mixer.mix(block.data(), 480);

    long long before = testsupport::heapAllocations.load();
    for (int i = 0; i < 200; ++i) mixer.mix(block.data(), 480);  // 2 s: the short ones end
    EXPECT_EQ(testsupport::heapAllocations.load() - before, 0);
    EXPECT_EQ(mixer.playingVoices(), 6) << "the looping ones are left";

    e.frame(1.0 / 60.0);  // the engine settles its new objects into the frame order
    before = testsupport::heapAllocations.load();
    for (int i = 0; i < 60; ++i) e.frame(1.0 / 60.0);
    EXPECT_EQ(testsupport::heapAllocations.load() - before, 0)
        << "frames that mix into the headless device";
}
