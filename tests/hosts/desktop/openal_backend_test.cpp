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

// Frames timed against the wall clock say something of the backend only where the code runs at
// its real speed: a sanitised build is several times slower, and its stalls are its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRealSpeed = false;
#else
constexpr bool kRealSpeed = true;
#endif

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
    EXPECT_EQ(al->stats().waitingFrames, 0) << "with nothing to play the device waits idle";
    const engine::OpenAlStats before = al->stats();
    play(0.5);
    e.frame(1.0 / 60);
    const engine::OpenAlStats& s = al->stats();
    EXPECT_EQ(s.lastOnsetAdvance, s.advances);
    // 800 frames of game time in buffers of at most bufferFrames, behind the lead of silence
    // the idle device starts with.
    const int buffer = al->settings().bufferFrames;
    EXPECT_EQ(s.buffersQueued - before.buffersQueued,
              (800 + buffer - 1) / buffer + al->leadFrames() / buffer);
    EXPECT_EQ(s.framesQueued - before.framesQueued, 800 + al->leadFrames());
    EXPECT_EQ(s.aheadFrames, al->leadFrames());
    EXPECT_EQ(s.framesDropped, 0);
    EXPECT_EQ(s.underruns, 0) << "an idle device is no device run dry";
    EXPECT_GE(s.waitingFrames, 800);
}

TEST_F(OpenAlBackendTest, AGameRunningAheadOfTheDeviceKeepsTheDelayShort) {
    // Frames as fast as the loop goes: game time runs far ahead of the device's real time.
    play(2.0);
    for (int i = 0; i < 60; ++i) {
        e.frame(1.0 / 60);
        ASSERT_LE(al->stats().aheadFrames, al->maxAheadFrames() + 800) << "frame " << i;
    }
    // Stale sound was dropped, never more than a frame's sound besides the limit kept.
    EXPECT_GT(al->stats().flushes, 0);
    EXPECT_EQ(al->stats().underruns, 0);
    EXPECT_LE(al->stats().waitingFrames, al->maxAheadFrames() + 2 * 800);
    // A sound started now still goes out at once, not behind stale sound.
    play(0.2);
    e.frame(1.0 / 60);
    EXPECT_EQ(al->stats().lastOnsetAdvance, al->stats().advances);
}

TEST_F(OpenAlBackendTest, RealTimeFramesPlayWithoutGapsAndShortDelays) {
    if (!kRealSpeed) GTEST_SKIP() << "timed against the wall clock: not in a sanitised build";
    // As the desktop host runs: 60 frames a second, each advancing by the real time it took.
    // The device takes a whole period at a time from the queue.
    using Clock = std::chrono::steady_clock;
    play(3.0);
    Clock::time_point last = Clock::now(), next = last;
    long long ahead = 0;
    for (int i = 0; i < 120; ++i) {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        Clock::time_point now = Clock::now();
        e.frame(std::min(0.1, std::chrono::duration<double>(now - last).count()));
        last = now;
        ahead += al->stats().aheadFrames;
    }
    // A busy machine may run it dry once or twice at first; each time the lead grows.
    EXPECT_LE(al->stats().underruns, 2)
        << al->stats().underruns << " underruns; device period " << al->devicePeriodFrames()
        << " frames, lead " << al->leadFrames();
    EXPECT_GE(al->leadFrames(), al->devicePeriodFrames());
    // A sound waits behind about the lead: 20 ms at most on average.
    EXPECT_LE(ahead / 120, 960);
}

TEST_F(OpenAlBackendTest, AGameALittleAheadGivesWayWithoutStopping) {
    if (!kRealSpeed) GTEST_SKIP() << "timed against the wall clock: not in a sanitised build";
    // Frames of 16.7 ms of game time every 8 ms: the desktop's firing benchmark without vsync.
    using Clock = std::chrono::steady_clock;
    play(3.0);
    Clock::time_point next = Clock::now();
    long long ahead = 0;
    for (int i = 0; i < 120; ++i) {
        next += std::chrono::milliseconds(8);
        std::this_thread::sleep_until(next);
        e.frame(1.0 / 60);
        if (i >= 10) ahead += al->stats().aheadFrames;
    }
    const engine::OpenAlStats& s = al->stats();
    EXPECT_GT(s.framesDropped, 0) << "the oldest of the frames' sound gave way";
    // A stall of the device's own thread on a busy machine may leave one flush or underrun.
    EXPECT_LE(s.flushes + s.underruns, 2)
        << s.flushes << " flushes, " << s.underruns << " underruns";
    EXPECT_LE(ahead / 110, al->maxAheadFrames() + 800 / 2 + al->settings().bufferFrames);
}

TEST_F(OpenAlBackendTest, ADeviceThatRanDryRestarts) {
    play(1.0);
    e.frame(1.0 / 60);
    const int lead = al->leadFrames();
    // Far longer than the queue (lead + one frame) and the device's own buffering.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    e.frame(1.0 / 60);
    EXPECT_EQ(al->stats().underruns, 1);
    EXPECT_GT(al->stats().waitingFrames, 0) << "playing again with the new frame queued";
    // Behind a lead one buffer longer than before, and no longer than twice the first.
    EXPECT_EQ(al->leadFrames(), lead + al->settings().bufferFrames);
    EXPECT_EQ(al->stats().aheadFrames, al->leadFrames());
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        e.frame(1.0 / 60);
    }
    EXPECT_EQ(al->leadFrames(), 2 * lead);
}

TEST_F(OpenAlBackendTest, TheDevicePeriodAskedForIsTheOneGot) {
    // OpenAL Soft reads its configuration once a process: the test runner names no file of its
    // own, so the backend's request is what the device took.
    if (std::getenv("ALSOFT_CONF")) GTEST_SKIP() << "ALSOFT_CONF names a configuration";
    EXPECT_EQ(al->devicePeriodFrames(), al->settings().devicePeriodFrames);
    EXPECT_EQ(std::getenv("ALSOFT_CONF"), nullptr) << "the request is not left behind";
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
        {{1000, 240, 2, 240, 2, 480}, "rate"},
        {{48000, 960, 2, 240, 2, 480}, "10 ms"},
        {{48000, 8, 2, 240, 2, 480}, "16 frames"},
        {{48000, 240, -1, 240, 2, 480}, "lead"},
        {{48000, 240, 2, 9600, 2, 480}, "device periods"},
        {{48000, 240, 2, 240, 1, 480}, "device periods"},
        {{48000, 240, 2, 240, 2, 100}, "maxAheadFrames"},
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
