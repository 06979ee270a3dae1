// The device's side of the mix: changes posted by the game thread, taken and mixed by another.
#include "engine/audio/device_mixer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace engine;

namespace {

constexpr int kRate = 48000;

// A clip that plays one value all through, looping: the mix's value says which voices play,
// wherever they are in their clips.
std::shared_ptr<const AudioClip> level(float value) {
    return std::make_shared<AudioClip>(AudioClip{"level", kRate, 1, std::vector<float>(64, value)});
}

VoiceCommand startCommand(VoiceId id, std::shared_ptr<const AudioClip> clip, bool loop = true) {
    VoiceCommand c{VoiceCommand::Kind::start, id, {}};
    c.voice.clip = std::move(clip);
    c.voice.loop = loop;
    return c;
}

std::vector<float> mixed(DeviceMixer& m, int frames, int waiting = 0) {
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    m.mix(out.data(), frames, waiting);
    return out;
}

}  // namespace

TEST(DeviceMixer, ChangesPostedOnOneThreadAreMixedOnAnotherNoneLostOrDoubledInOrder) {
    DeviceMixer device({.rate = kRate, .voices = 64, .holdFrames = 0});
    VoicePool reference(64, kRate);
    std::atomic<bool> mixing{true};
    std::thread mixer([&] {
        std::vector<float> block(2 * 64);
        while (mixing) device.mix(block.data(), 64, 0);
    });
    // Each frame starts one voice and stops or turns down another: stops that came before their
    // start, or a change made twice, would leave another sum.
    long long commands = 0;
    constexpr int kFrames = 3000;
    std::vector<int> owners(64);
    for (int f = 0; f < kFrames; ++f) {
        const std::uint32_t slot = static_cast<std::uint32_t>(f % 64);
        const VoiceId id{slot, reference.nextGeneration(slot)};
        VoiceCommand start = startCommand(id, level(1.0f / static_cast<float>(1 + f % 7)));
        start.voice.owner = &owners[slot];
        std::vector<VoiceCommand> frame{start};
        if (f % 3 == 0) {
            frame.push_back({VoiceCommand::Kind::stop,
                             {static_cast<std::uint32_t>((f * 7) % 64),
                              reference.nextGeneration((f * 7) % 64) - 1},
                             {}});
        } else {
            VoiceCommand down{VoiceCommand::Kind::ownerParams, {}, {}};
            down.voice.owner = &owners[(f * 5) % 64];
            down.voice.volume = 0.5f;
            frame.push_back(down);
        }
        for (const VoiceCommand& c : frame) {
            reference.apply(c);
            device.post(c);
            ++commands;
        }
        device.endFrame(f * 800LL);
        if (f % 100 == 0) std::this_thread::yield();
    }
    for (int i = 0; i < 10000 && device.stats().framesApplied < kFrames; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mixing = false;
    mixer.join();

    const DeviceMixerStats s = device.stats();
    EXPECT_EQ(s.framesPosted, kFrames);
    EXPECT_EQ(s.framesApplied, kFrames);
    EXPECT_EQ(s.commandsApplied, commands);
    std::vector<float> want(2 * 64);
    reference.mix(want.data(), 64);
    const std::vector<float> got = mixed(device, 64);
    EXPECT_NEAR(got[0], want[0], 1e-4);
    EXPECT_NEAR(got[127], want[127], 1e-4);
    EXPECT_GT(want[0], 1.0f) << "many voices still play";
}

TEST(DeviceMixer, AFrameKeepsItsDistanceInGameTimeUpToTheHold) {
    struct Case {
        int hold;
        long long secondStamp;
        int secondAt;  // where the second frame's sound begins in the block
    } cases[] = {
        {960, 480, 480},  // a frame later in game time: a frame later in the mix
        {100, 480, 100},  // no longer than the hold after the block began
        {960, -480, 0},   // behind the frame before: at once, never back in time
        {0, 480, 0},      // no hold: as soon as it is seen
    };
    for (const Case& c : cases) {
        DeviceMixer device({.rate = kRate, .voices = 8, .holdFrames = c.hold});
        device.post(startCommand({0, 1}, level(0.25f)));
        device.endFrame(0);
        device.post(startCommand({1, 1}, level(0.5f)));
        device.endFrame(c.secondStamp);
        // Both frames are taken by one block, as after a stall of the mixing thread.
        const std::vector<float> out = mixed(device, 1024);
        int firstBoth = -1;
        for (int i = 0; i < 1024 && firstBoth < 0; ++i)
            if (out[2 * i] > 0.5f) firstBoth = i;
        EXPECT_EQ(firstBoth, c.secondAt) << "hold " << c.hold << ", stamp " << c.secondStamp;
        EXPECT_FLOAT_EQ(out[0], c.secondAt == 0 ? 0.75f : 0.25f);
        EXPECT_EQ(device.stats().framesApplied, 2);
    }
}

TEST(DeviceMixer, FiguresSayHowMuchSoundAFramesSoundWaitedBehind) {
    DeviceMixer device({.rate = kRate, .voices = 8, .holdFrames = 0});
    mixed(device, 240, 0);
    EXPECT_EQ(device.stats().lastSoundFrame, 0) << "nothing started yet";
    VoiceCommand muted = startCommand({0, 1}, level(1));
    muted.voice.mute = true;
    device.post(muted);
    device.endFrame(0);
    mixed(device, 240, 480);
    EXPECT_EQ(device.stats().lastSoundFrame, 0) << "a muted start is heard by nobody";
    device.post(startCommand({1, 1}, level(1)));
    const long long frame = device.endFrame(240);
    mixed(device, 240, 480);
    const DeviceMixerStats s = device.stats();
    EXPECT_EQ(s.lastSoundFrame, frame);
    EXPECT_EQ(s.lastSoundAhead, 480);
    EXPECT_EQ(s.aheadMost, 480);
    EXPECT_EQ(s.framesApplied, 2);
    EXPECT_EQ(s.framesMixed, 720);
}

TEST(DeviceMixer, SettingsOutOfRangeAreRefused) {
    EXPECT_THROW(DeviceMixer({.rate = 100, .voices = 8, .holdFrames = 0}), std::invalid_argument);
    EXPECT_THROW(DeviceMixer({.rate = kRate, .voices = 0, .holdFrames = 0}), std::invalid_argument);
    EXPECT_THROW(DeviceMixer({.rate = kRate, .voices = 8, .holdFrames = -1}),
                 std::invalid_argument);
}

TEST(DeviceMixer, AStartInASlotBeyondThePoolStartsNothing) {
    DeviceMixer device({.rate = kRate, .voices = 4, .holdFrames = 0});
    device.post(startCommand({4, 1}, level(1)));
    device.post(startCommand({0, 1}, level(0.5f)));
    device.endFrame(0);
    EXPECT_FLOAT_EQ(mixed(device, 16)[0], 0.5f);
}

TEST(DeviceMixer, ABacklogOfFramesIsMadeAtOnceNotAHoldApart) {
    // The mixing thread held up for a second: sixty frames wait. All but the newest are stale
    // and go out at once; the newest keeps its distance from the one before, up to the hold.
    DeviceMixer device({.rate = kRate, .voices = 64, .holdFrames = 120});
    for (int f = 0; f < 60; ++f) {
        device.post(startCommand({static_cast<std::uint32_t>(f), 1}, level(0.01f)));
        device.endFrame(f * 800LL);
    }
    const std::vector<float> out = mixed(device, 240);
    EXPECT_NEAR(out[0], 0.59f, 1e-4);
    EXPECT_NEAR(out[2 * 120], 0.60f, 1e-4);
    EXPECT_EQ(device.stats().framesApplied, 60);
}

TEST(VoicePool, SkippingMovesVoicesOnExactlyAsMixingDoes) {
    // The game's voices are skipped where a device mixes its own copy: each must end in the
    // frame it would have ended in when mixed, or a script asking whether it plays would see
    // another game.
    auto clip = std::make_shared<AudioClip>(AudioClip{"c", 44100, 2, std::vector<float>(2 * 1001)});
    for (const float pitch : {0.37f, 1.0f, 1.7f, 3.1f}) {
        for (const bool loop : {false, true}) {
            VoicePool mixedPool(4, kRate), skippedPool(4, kRate);
            VoiceStart start;
            start.clip = clip;
            start.pitch = pitch;
            start.loop = loop;
            mixedPool.startAt({0, 1}, start);
            skippedPool.startAt({0, 1}, start);
            std::vector<float> block(2 * 800);
            for (int f = 0; f < 12; ++f) {
                mixedPool.mix(block.data(), 800);
                skippedPool.skip(800);
                ASSERT_EQ(skippedPool.playing({0, 1}), mixedPool.playing({0, 1}))
                    << "pitch " << pitch << " loop " << loop << " block " << f;
                ASSERT_EQ(skippedPool.time({0, 1}), mixedPool.time({0, 1}));
            }
        }
    }
}

TEST(VoicePool, ANewVoiceTakesTheFreeSlotUsedLongestAgo) {
    // A device a little behind the game may still play a voice the game has just ended.
    VoicePool pool(4, kRate);
    const auto start = [&] {
        const std::uint32_t slot = pool.freeSlot();
        VoiceStart s;
        s.clip = level(0.1f);
        s.loop = true;
        pool.startAt({slot, pool.nextGeneration(slot)}, s);
        return VoiceId{slot, pool.nextGeneration(slot) - 1};
    };
    const VoiceId a = start(), b = start();
    start();
    pool.stop(a);
    EXPECT_EQ(start().slot, 3u) << "a slot never used before the one just freed";
    pool.stop(b);
    EXPECT_EQ(start().slot, a.slot) << "of two free slots, the one used longer ago";
    EXPECT_EQ(start().slot, b.slot);
    EXPECT_EQ(pool.freeSlot(), 2u) << "all play: the oldest voice's slot";
}
