// The OpenAL backend on OpenAL Soft's null device (ALSOFT_DRIVERS=null: a real device that
// discards the sound and plays at real time).
#include "engine/audio/openal_backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using engine::OpenAlBackend;
using engine::OpenAlSettings;

class OpenAlBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Read by OpenAL Soft when it first starts; CTest sets it too.
        setenv("ALSOFT_DRIVERS", "null", 0);
        try {
            mixer = &e.setService(
                std::make_unique<engine::AudioMixer>(e, std::make_unique<OpenAlBackend>()));
        } catch (const std::runtime_error& ex) {
            GTEST_SKIP() << "no OpenAL device, not even the null one: " << ex.what();
        }
        al = engine::openAlBackend(e);
        ASSERT_NE(al, nullptr);
    }

    void play(double seconds) {
        auto clip = std::make_shared<engine::AudioClip>(engine::AudioClip{
            "tone", 48000, 1, std::vector<float>(static_cast<std::size_t>(seconds * 48000), 0.5f)});
        engine::VoiceStart start;
        start.clip = clip;
        mixer->start(start);
    }

    engine::Engine e;
    engine::AudioMixer* mixer = nullptr;
    OpenAlBackend* al = nullptr;
};

TEST_F(OpenAlBackendTest, ASoundStartedInAFrameIsQueuedInThatFrame) {
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_EQ(al->stats().lastOnsetAdvance, 0) << "silence has no onset";
    const engine::OpenAlStats before = al->stats();
    play(0.5);
    e.frame(1.0 / 60);
    const engine::OpenAlStats& s = al->stats();
    EXPECT_EQ(s.lastOnsetAdvance, s.advances);
    // 800 frames of game time in buffers of at most 480 frames (10 ms at 48 kHz), behind a lead
    // of silence when the queue had to start again.
    const bool restarted = s.flushes != before.flushes || s.underruns != before.underruns;
    const int lead = restarted ? al->leadFrames() : 0;
    EXPECT_EQ(s.buffersQueued - before.buffersQueued, 2 + lead / al->settings().bufferFrames);
    EXPECT_EQ(s.framesQueued - before.framesQueued, 800 + lead);
    EXPECT_EQ(s.framesDropped, 0);
    EXPECT_GE(s.waitingFrames, 800);
}

TEST_F(OpenAlBackendTest, AGameRunningAheadOfTheDeviceKeepsTheQueueShort) {
    // Frames as fast as the loop goes: game time runs far ahead of the device's real time.
    for (int i = 0; i < 60; ++i) {
        e.frame(1.0 / 60);
        EXPECT_LE(al->stats().waitingFrames, al->maxWaitingFrames() + 800);
    }
    EXPECT_GT(al->stats().flushes, 0);
    EXPECT_EQ(al->stats().framesDropped, 0);
    // A sound started now still goes out at once, not behind stale sound.
    play(0.2);
    e.frame(1.0 / 60);
    EXPECT_EQ(al->stats().lastOnsetAdvance, al->stats().advances);
}

TEST_F(OpenAlBackendTest, RealTimeFramesPlayWithoutGaps) {
    // As the desktop host runs: 60 frames a second, each advancing by the real time it took.
    // The device takes a whole period (often longer than a frame) at a time from the queue.
    using Clock = std::chrono::steady_clock;
    play(3.0);
    Clock::time_point last = Clock::now(), next = last;
    for (int i = 0; i < 120; ++i) {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        Clock::time_point now = Clock::now();
        e.frame(std::min(0.1, std::chrono::duration<double>(now - last).count()));
        last = now;
    }
    EXPECT_LE(al->stats().underruns + al->stats().flushes, 1)
        << al->stats().underruns << " underruns, " << al->stats().flushes
        << " flushes; device period " << al->devicePeriodFrames() << " frames, lead "
        << al->leadFrames();
    EXPECT_GE(al->leadFrames(), al->devicePeriodFrames());
}

TEST_F(OpenAlBackendTest, ADeviceThatRanDryRestarts) {
    e.frame(1.0 / 60);
    // Far longer than the queue (lead + one frame) and the device's own buffering.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    e.frame(1.0 / 60);
    EXPECT_EQ(al->stats().underruns, 1);
    EXPECT_GT(al->stats().waitingFrames, 0) << "playing again with the new frame queued";
}

TEST_F(OpenAlBackendTest, APausedDeviceGoesQuietAndStartsAgainWithoutRunningDry) {
    play(2.0);
    e.frame(1.0 / 60);
    ASSERT_GT(al->stats().waitingFrames, 0);
    al->setPaused(true);
    EXPECT_TRUE(al->paused());
    // No frame while the app is away, for longer than the queue lasts.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    al->setPaused(false);
    e.frame(1.0 / 60);
    EXPECT_EQ(al->stats().underruns, 0);
    EXPECT_GT(al->stats().waitingFrames, 0) << "playing again from the lead of silence";
}

TEST(OpenAlBackendSettings, OutOfRangeSettingsAreRefused) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    struct Case {
        OpenAlSettings settings;
        const char* says;
    } cases[] = {
        {{1000, 480, 1, 1440}, "rate"},
        {{48000, 960, 1, 1440}, "10 ms"},
        {{48000, 8, 1, 1440}, "16 frames"},
        {{48000, 480, -1, 1440}, "lead"},
        {{48000, 480, 1, 100}, "maxWaitingFrames"},
    };
    for (const Case& c : cases) {
        try {
            OpenAlBackend backend(c.settings);
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const std::runtime_error& ex) {
            EXPECT_NE(std::string(ex.what()).find(c.says), std::string::npos) << ex.what();
        }
    }
}

}  // namespace
