// The mixer's promise that mixing allocates nothing, checked by counting every heap allocation
// of this test binary through replaced global allocation functions.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/device_mixer.hpp"
#include "engine/audio/headless_audio.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace engine;

// The count covers the whole process, so each measured stretch holds only mixing or frame
// stepping, with clips, voices and buffers made beforehand.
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
        // Looping falls on i = 0, 3, 6, 9, 12 and 15, which gives the 6 voices expected after 2 s.
        // The slowest voice that does not loop is i = 1 at pitch 0.6, and its 0.1 s clip lasts
        // about 0.17 s.
        mixer.start({.clip = i % 2 ? mono : stereo,
                     .owner = &s,
                     .pitch = 0.5f + 0.1f * i,
                     .loop = i % 3 == 0});
    }
    std::vector<float> block(2 * 480);
    // This mix runs before the count is read, so anything set up on first use stays out of it.
    mixer.mix(block.data(), 480);

    long long before = testsupport::heapAllocations.load();
    for (int i = 0; i < 200; ++i) mixer.mix(block.data(), 480);  // 2 s: the short ones end
    EXPECT_EQ(testsupport::heapAllocations.load() - before, 0);
    EXPECT_EQ(mixer.playingVoices(), 6) << "the looping ones are left";

    e.frame(1.0 / 60.0);  // the engine settles its new objects into the frame order
    // The count is read afresh, since the frame above may allocate.
    before = testsupport::heapAllocations.load();
    for (int i = 0; i < 60; ++i) e.frame(1.0 / 60.0);
    EXPECT_EQ(testsupport::heapAllocations.load() - before, 0)
        << "frames that mix into the headless device";
}

TEST(AudioAllocation, HandingFramesToTheDeviceAndMixingThemAllocatesNothing) {
    DeviceMixer device({.rate = 48000, .voices = 16, .holdFrames = 0});
    auto clip =
        std::make_shared<AudioClip>(AudioClip{"mono", 48000, 1, std::vector<float>(4800, 0.1f)});
    std::vector<float> block(2 * 240);
    const auto round = [&](int i) {
        VoiceCommand start{VoiceCommand::Kind::start, {static_cast<std::uint32_t>(i % 16), 1}, {}};
        // Copying the shared pointer raises a reference count and takes nothing from the heap.
        start.voice.clip = clip;
        device.post(start);
        // The stop aims eight slots away from the start: round 0 starts slot 0 and stops slot 8,
        // round 8 does the reverse.
        device.post({VoiceCommand::Kind::stop, {static_cast<std::uint32_t>((i + 8) % 16), 1}, {}});
        device.endFrame(i * 800LL);
        device.mix(block.data(), 240, 0);
    };
    for (int i = 0; i < 4; ++i) round(i);  // the queues grow to a frame's changes
    const long long before = testsupport::heapAllocations.load();
    for (int i = 4; i < 200; ++i) round(i);
    EXPECT_EQ(testsupport::heapAllocations.load() - before, 0);
}
