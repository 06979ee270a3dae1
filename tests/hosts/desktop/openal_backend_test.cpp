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

// Waits (up to a second) until the feeding thread has mixed every frame handed to it.
engine::OpenAlStats settled(const OpenAlBackend& al) {
    engine::OpenAlStats s = al.stats();
    for (int i = 0; i < 1000 && s.mix.framesApplied < s.mix.framesPosted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s = al.stats();
    }
    return s;
}

TEST_F(OpenAlBackendTest, ASoundStartedInAFrameIsMixedWithinTheQueuedSound) {
    e.frame(1.0 / 60);
    EXPECT_EQ(settled(*al).mix.lastSoundFrame, 0) << "silence is no sound";
    play(0.5);
    e.frame(1.0 / 60);
    const engine::OpenAlStats s = settled(*al);
    EXPECT_EQ(s.mix.lastSoundFrame, s.mix.framesPosted);
    // It waited behind no more than the queue kept and the hold.
    EXPECT_LE(s.mix.lastSoundAhead, al->queuedFrames() + al->settings().holdFrames);
    EXPECT_GT(s.framesQueued, 0);
    EXPECT_TRUE(mixer->playing({0, 1})) << "the game's own voice goes on in game time";
}

TEST_F(OpenAlBackendTest, AGameRunningAheadOfTheDeviceKeepsTheDelayShort) {
    // Frames as fast as the loop goes: game time runs far ahead of the device's real time.
    play(2.0);
    for (int i = 0; i < 60; ++i) e.frame(1.0 / 60);
    play(0.2);
    e.frame(1.0 / 60);
    const engine::OpenAlStats s = settled(*al);
    // A sound started now still goes out behind the queue, not behind the game's lead.
    EXPECT_EQ(s.mix.lastSoundFrame, s.mix.framesPosted);
    EXPECT_LE(s.mix.aheadMost, al->queuedFrames() + al->settings().holdFrames);
}

TEST_F(OpenAlBackendTest, ASlowGameFrameKeepsTheDeviceFed) {
    if (!kRealSpeed) GTEST_SKIP() << "timed against the wall clock: not in a sanitised build";
    // Frames of 40 ms, more than twice the sound kept queued: the feeding thread mixes on.
    play(3.0);
    for (int i = 0; i < 25; ++i) {
        e.frame(0.04);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    const engine::OpenAlStats s = settled(*al);
    EXPECT_EQ(s.underruns, 0) << "device period " << al->devicePeriodFrames() << " frames, "
                              << al->queuedFrames() << " frames kept queued";
    EXPECT_GE(s.mix.framesMixed, 48000 * 9 / 10) << "a second of sound went out";
    EXPECT_LE(s.mix.aheadTotal / std::max(1LL, s.mix.framesApplied),
              al->queuedFrames() + al->settings().holdFrames);
}

TEST_F(OpenAlBackendTest, TheDevicePeriodAskedForIsTheOneGot) {
    // OpenAL Soft reads its configuration once a process: the test runner names no file of its
    // own, so the backend's request is what the device took.
    if (std::getenv("ALSOFT_CONF")) GTEST_SKIP() << "ALSOFT_CONF names a configuration";
    EXPECT_EQ(al->devicePeriodFrames(), al->settings().devicePeriodFrames);
    EXPECT_EQ(std::getenv("ALSOFT_CONF"), nullptr) << "the request is not left behind";
    EXPECT_GT(al->queuedFrames(), al->devicePeriodFrames()) << "a buffer beyond the period";
}

TEST_F(OpenAlBackendTest, APausedDeviceMixesNothingAndGoesOnWhereItWas) {
    play(2.0);
    e.frame(1.0 / 60);
    settled(*al);
    al->setPaused(true);
    EXPECT_TRUE(al->paused());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long long mixedAtPause = al->stats().mix.framesMixed;
    // No frame while the app is away, for longer than the queue lasts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(al->stats().mix.framesMixed, mixedAtPause) << "the voices wait where they are";
    EXPECT_EQ(al->stats().waitingFrames, 0) << "nothing left queued";
    al->setPaused(false);
    e.frame(1.0 / 60);
    const engine::OpenAlStats s = settled(*al);
    EXPECT_EQ(s.underruns, 0) << "a pause is no device run dry";
    for (int i = 0; i < 100 && al->stats().mix.framesMixed == mixedAtPause; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(al->stats().mix.framesMixed, mixedAtPause) << "mixing again";
}

TEST(OpenAlBackendSettings, OutOfRangeSettingsAreRefused) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    struct Case {
        OpenAlSettings settings;
        const char* says;
    } cases[] = {
        {{1000, 240, 3, 240, 2, 120}, "rate"},
        {{48000, 960, 3, 240, 2, 120}, "10 ms"},
        {{48000, 8, 3, 240, 2, 120}, "16 frames"},
        {{48000, 240, 0, 240, 2, 120}, "queue"},
        {{48000, 240, 9, 240, 2, 120}, "queue"},
        {{48000, 240, 3, 9600, 2, 120}, "device periods"},
        {{48000, 240, 3, 240, 1, 120}, "device periods"},
        {{48000, 240, 3, 240, 2, -1}, "hold"},
    };
    for (const Case& c : cases) {
        try {
            OpenAlBackend backend(c.settings);
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const std::exception& ex) {
            EXPECT_NE(std::string(ex.what()).find(c.says), std::string::npos) << ex.what();
        }
    }
}

}  // namespace
