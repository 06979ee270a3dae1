/*
 * Plays sounds through an engine with a headless mixer and judges them by the samples that come
 * out, then checks WAV and Ogg decoding directly. A playback test writes a clip into a temporary
 * asset root, points a source at it, steps the engine at 60 frames a second and reads the recorded
 * stereo mix at chosen times. Clips of one constant value make the sum tell how many voices sound
 * at a moment, while ramps tell which place in the clip was played. Warnings are counted in a log
 * that gathers text for the whole test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <sstream>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/headless_audio.hpp"
#include "engine/audio/register_audio.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/engine/audio/wav_writer.hpp"
#include "tests/support/probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;
using namespace audiotest;
namespace fs = std::filesystem;

namespace {

// At 60 engine frames a second this gives 48000 / 60 = 800 samples per channel for a frame, a
// whole number, so starts and stops made between frames fall on exact sample positions.
constexpr int kRate = 48000;
constexpr double kDt = 1.0 / 60.0;
const fs::path kFixtures = fs::path(QUINDREL_ROOT) / "tests/engine/audio/fixtures";

// A ramp from 0.5 to 1: never silent, and each place in it has its own value.
float ramp(double position, long long frames) {
    // The position may be fractional. Because the ramp is a straight line, a value interpolated
    // linearly between two samples lies on it too, so resampled output can be compared with this
    // same formula.
    return 0.5f + 0.5f * static_cast<float>(position / frames);
}
std::vector<float> rampClip(long long frames) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (long long i = 0; i < frames; ++i) s[i] = ramp(static_cast<double>(i), frames);
    return s;
}

// Gives a test its own engine, asset folder and log, with helpers to make clips and sources and to
// read back the mix.
struct Audio : ::testing::Test {
    Engine e;
    testsupport::TempDir dir{"quindrel-audio"};
    std::filesystem::path root = dir.path;
    std::ostringstream log;

    void SetUp() override {
        e.setAssetRoot(root.string());
        e.setLogOutput(&log);
        // Keeping the whole mix lets a test run first and look at any moment afterwards. A test
        // that needs other settings installs the headless audio again before it makes its sources.
        installHeadlessAudio(e, {.keepEverything = true});
    }

    void clipFile(const std::string& name, const std::vector<float>& samples,
                  WavFormat format = {}) {
        writeFile(root / name, makeWav(format, samples));
    }
    AudioSource& source(const std::string& name, const std::string& clip) {
        auto& s = e.createObject(name).addComponent<AudioSource>();
        s.setClip(clip);
        return s;
    }
    // Rounding matters because a quotient such as 0.1 / kDt may come out just under 6, and cutting
    // it off would lose a whole engine frame.
    void run(double seconds) { enginetest::step(e, static_cast<int>(std::lround(seconds / kDt))); }
    // The mix is interleaved left, right, so c must be 0 or 1. The result is a copy of what has
    // been mixed so far and does not grow with later frames.
    std::vector<float> channel(int c) {
        std::vector<float> all = headlessAudio(e).samples(), out;
        for (std::size_t i = c; i < all.size(); i += 2) out.push_back(all[i]);
        return out;
    }
    std::vector<float> left() { return channel(0); }
    // The sample at `seconds` into the mix.
    static float at(const std::vector<float>& s, double seconds) {
        auto i = static_cast<std::size_t>(seconds * kRate);
        // Past the end the result is NaN, which equals no expected value, so a test that ran too
        // few frames fails instead of reading silence.
        return i < s.size() ? s[i] : NAN;
    }
    // The log is not cleared between calls, so this is the total since SetUp. Callers that want
    // the warnings of one step compare two counts.
    int warnings() const {
        std::string text = log.str();
        int n = 0;
        for (std::size_t p = text.find("[warning]"); p != std::string::npos;
             p = text.find("[warning]", p + 1))
            ++n;
        return n;
    }
};

}  // namespace

// The clip lasts 0.5 s, so the first one-shot covers 0 to 0.5 s and the second 0.25 to 0.75 s.
// Between 0.25 and 0.5 s both sound, and 0.25 + 0.25 gives the 0.5 read at 0.4 s.
TEST_F(Audio, OneShotsOverlapAndSum) {
    clipFile("dc.wav", constant(kRate / 2, 0.25f));
    AudioSource& s = source("fire", "dc.wav");
    s.playOneShot();
    run(0.25);
    s.playOneShot();
    run(0.25);
    EXPECT_TRUE(s.isPlaying()) << "the first one-shot ended, the second has 0.25 s to go";
    run(0.25);
    EXPECT_FALSE(s.isPlaying());
    // Extends the mix to 0.85 s so that there is a sample to read at 0.8 s.
    run(0.1);

    std::vector<float> l = left(), r = channel(1);
    EXPECT_FLOAT_EQ(at(l, 0.1), 0.25f);
    EXPECT_FLOAT_EQ(at(l, 0.4), 0.5f);
    EXPECT_FLOAT_EQ(at(l, 0.6), 0.25f);
    EXPECT_FLOAT_EQ(at(l, 0.8), 0.0f);
    EXPECT_EQ(l, r) << "a mono clip plays on both sides";
}

struct PitchCase {
    int clipRate;
    float pitch;
    double seconds;  // about how long it should sound
};

class PitchResamples : public Audio, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchResamples, LengthAndPlaceFollowPitchAndRate) {
    const PitchCase p = GetParam();
    // Integer division drops a half frame at 22050 Hz: 5512 frames, not 5512.5. The tolerance on
    // the length in seconds below leaves room for this.
    const long long frames = p.clipRate / 4;  // 0.25 s at pitch 1
    clipFile("ramp.wav", rampClip(frames), {.rate = p.clipRate});
    AudioSource& s = source("src", "ramp.wav");
    s.setPitch(p.pitch);
    s.play();
    int playedFrames = 0;
    // The limit of 600 engine frames, 10 s of game time, keeps a sound that does not end from
    // hanging the test.
    while (s.isPlaying() && playedFrames < 600) {
        enginetest::step(e);
        ++playedFrames;
    }
    run(0.1);

    // Output frame k plays the clip at k * step; the sound lasts while that is inside the clip.
    const double step = static_cast<double>(p.pitch) * p.clipRate / kRate;
    // The count of k from 0 with k * step < frames is frames / step rounded up. At 22050 Hz and
    // pitch 0.5 the step is 0.2296875, and 5512 / 0.2296875 = 23997.8 gives 23998. The small
    // subtraction keeps rounding error on an exact quotient from adding a frame.
    const auto expected = static_cast<long long>(std::ceil(frames / step - 1e-9));
    std::vector<float> l = left();
    // Counting samples that are not zero measures the length because the ramp starts at 0.5.
    long long sounding = std::count_if(l.begin(), l.end(), [](float v) { return v != 0; });
    EXPECT_EQ(sounding, expected);
    EXPECT_NEAR(static_cast<double>(sounding) / kRate, p.seconds, 1e-4);
    // Rounds up to whole engine frames of 800 samples, since isPlaying is asked once per frame:
    // 6000 samples are 7.5 frames and count as 8.
    EXPECT_EQ(playedFrames, (expected + kRate / 60 - 1) / (kRate / 60))
        << "isPlaying ends with the sound, in game time";
    for (double part : {0.25, 0.5, 0.75}) {
        // At pitch 2 and 48000 Hz, half of 0.125 s is k = 3000, which reads the clip at 6000 of
        // 12000 frames, where the ramp is 0.75.
        auto k = static_cast<std::size_t>(part * p.seconds * kRate);
        EXPECT_NEAR(l[k], ramp(static_cast<double>(k) * step, frames), 1e-5) << "at " << part;
    }
}

// The cases separate pitch from rate conversion: pitch alone up and down, rate alone at 24000 Hz,
// and both together at 22050 Hz, where the step is no simple fraction.
INSTANTIATE_TEST_SUITE_P(Audio, PitchResamples,
                         ::testing::Values(PitchCase{48000, 1.0f, 0.25},
                                           PitchCase{48000, 0.5f, 0.5},
                                           PitchCase{48000, 2.0f, 0.125},
                                           PitchCase{24000, 1.0f, 0.25},
                                           PitchCase{22050, 0.5f, 0.5}));

TEST_F(Audio, StopEndsOwnSoundAndOneShotsAtOnce) {
    clipFile("dc.wav", constant(kRate, 0.25f));
    AudioSource& s = source("src", "dc.wav");
    s.play();
    s.playOneShot();
    run(0.1);
    EXPECT_NEAR(s.time(), 0.1, 1e-9);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0);
    run(0.2);

    std::vector<float> l = left();
    EXPECT_FLOAT_EQ(at(l, 0.05), 0.5f);
    // The stop came after 0.1 s of mixing, so sample 4800 must already be silent: neither voice
    // gets a last block.
    EXPECT_TRUE(std::all_of(l.begin() + kRate / 10, l.end(), [](float v) { return v == 0; }))
        << "silent after the stop";
}

// The one-shot covers 0 to 0.5 s, and the restarted sound 0.25 to 0.75 s. Had the second play
// added a voice, 0.3 s would read 0.75 instead of 0.5.
TEST_F(Audio, PlayRestartsOwnSoundOnly) {
    clipFile("dc.wav", constant(kRate / 2, 0.25f));
    AudioSource& s = source("src", "dc.wav");
    s.playOneShot();
    s.play();
    run(0.25);
    s.play();  // restarts: one own voice, not two
    run(0.6);
    std::vector<float> l = left();
    EXPECT_FLOAT_EQ(at(l, 0.1), 0.5f);
    EXPECT_FLOAT_EQ(at(l, 0.3), 0.5f) << "the restarted sound and the one-shot";
    EXPECT_FLOAT_EQ(at(l, 0.6), 0.25f) << "the one-shot ended, the restarted one goes on";
    EXPECT_FLOAT_EQ(at(l, 0.8), 0.0f);
}

TEST_F(Audio, LoopRepeatsUntilTurnedOff) {
    const long long frames = kRate / 10;
    clipFile("ramp.wav", rampClip(frames));
    AudioSource& s = source("src", "ramp.wav");
    s.setLoop(true);
    s.play();
    run(0.35);
    EXPECT_TRUE(s.isPlaying());
    // The clip lasts 0.1 s, so 0.35 s is three full rounds and 0.05 s into the fourth. The time is
    // the place in the clip, not the time since play.
    EXPECT_NEAR(s.time(), 0.05, 1e-9);
    s.setLoop(false);  // the current round ends the sound
    run(0.1);
    EXPECT_FALSE(s.isPlaying());

    std::vector<float> l = left();
    // Places near the start, middle and end of four rounds are compared, so a sample lost or
    // repeated where one round joins the next would shift the later ones.
    for (long long k : {10LL, frames / 2, frames - 2})
        for (int round = 0; round < 4; ++round)
            EXPECT_FLOAT_EQ(l[round * frames + k], ramp(static_cast<double>(k), frames)) << round;
    // Turning the loop off during the fourth round lets that round finish: sample 19199 still
    // sounds and 19200 is silent.
    EXPECT_NE(l[4 * frames - 1], 0.0f);
    EXPECT_EQ(l[4 * frames], 0.0f);
}

TEST_F(Audio, VolumeMuteAndOneShotScaleApplyLive) {
    clipFile("one.wav", constant(kRate, 1.0f));
    AudioSource& s = source("src", "one.wav");
    s.setVolume(0.5f);
    s.play();
    run(0.1);
    s.playOneShot(0.5f);
    run(0.1);
    // The new volume reaches the voices already playing: the own sound goes to 1 and the one-shot,
    // which keeps its scale of 0.5, to 0.5, hence 1.5 in the next stretch.
    s.setVolume(2.0f);
    EXPECT_EQ(s.volume(), 1.0f) << "clamped";
    run(0.1);
    s.setMute(true);
    run(0.1);
    EXPECT_TRUE(s.isPlaying()) << "muted sound goes on in silence";
    s.setMute(false);
    // Mute is lifted first, so silence in the last stretch comes from the volume alone.
    s.setVolume(0.0f);
    s.setVolume(NAN);
    EXPECT_EQ(s.volume(), 0.0f) << "a value that is not a number is ignored";
    run(0.1);

    std::vector<float> l = left();
    EXPECT_FLOAT_EQ(at(l, 0.05), 0.5f);
    EXPECT_FLOAT_EQ(at(l, 0.15), 0.75f) << "0.5 + 0.5 * 0.5";
    EXPECT_FLOAT_EQ(at(l, 0.25), 1.5f) << "sums are not clipped by the mixer";
    EXPECT_FLOAT_EQ(at(l, 0.35), 0.0f);
    EXPECT_FLOAT_EQ(at(l, 0.45), 0.0f);
}

// The clip lasts 1 s and the test 0.3 s, so silence at 0.15 s can come only from destroying one
// source and disabling the other.
TEST_F(Audio, SoundOfDisabledOrDestroyedSourcesEnds) {
    clipFile("dc.wav", constant(kRate, 0.25f));
    AudioSource& a = source("a", "dc.wav");
    AudioSource& b = source("b", "dc.wav");
    a.play();
    b.playOneShot();
    run(0.1);
    e.destroy(a.gameObject());
    b.setEnabled(false);
    EXPECT_FALSE(b.isPlaying());
    b.play();
    EXPECT_FALSE(b.isPlaying()) << "a disabled source does not play";
    EXPECT_EQ(warnings(), 1);
    run(0.1);
    b.setEnabled(true);  // plays on enable: playOnAwake is on
    EXPECT_TRUE(b.isPlaying());
    run(0.1);

    std::vector<float> l = left();
    EXPECT_FLOAT_EQ(at(l, 0.05), 0.5f);
    EXPECT_FLOAT_EQ(at(l, 0.15), 0.0f);
    EXPECT_FLOAT_EQ(at(l, 0.25), 0.25f);
    // The mix also advances while nothing plays: three runs of 0.1 s give 14400 frames.
    EXPECT_EQ(headlessAudio(e).framesMixed(), 3 * kRate / 10);
}

TEST_F(Audio, FullPoolGivesTheOldestVoiceToTheNewSound) {
    // Replaces the mixer from SetUp with one that has two voices.
    installHeadlessAudio(e, {.keepEverything = true, .mixer = {.voices = 2}});
    clipFile("dc.wav", constant(kRate, 0.25f));
    AudioSource& s = source("src", "dc.wav");
    for (int i = 0; i < 3; ++i) {
        s.playOneShot();
        run(0.1);
    }
    // Runs to 1.2 s to tell which voice was given up. The one-shots start at 0, 0.1 and 0.2 s and
    // would end at 1.0, 1.1 and 1.2 s. Two still sounding at 1.05 s means the first was cut; had
    // the third been refused, one would be left.
    run(0.9);
    std::vector<float> l = left();
    EXPECT_FLOAT_EQ(at(l, 0.25), 0.5f) << "two voices";
    EXPECT_FLOAT_EQ(at(l, 1.05), 0.5f) << "the first one-shot made way, the third plays on";
    EXPECT_FLOAT_EQ(at(l, 1.15), 0.25f);
}

TEST_F(Audio, TraceNamesEverySoundRequest) {
    e.trace().setRecording(true);
    clipFile("dc.wav", constant(kRate, 0.25f));
    e.createObject("sounds");
    // The parent is given so that the trace must show the path sounds/fire rather than the bare
    // name.
    auto& s = e.createObject("fire", e.find("sounds").get()).addComponent<AudioSource>();
    s.setClip("dc.wav");
    s.setPitch(0.5f);
    s.play();
    s.playOneShot(0.75f);
    s.stop();
    std::vector<std::string> sounds;
    for (const std::string& line : e.trace().lines())
        if (line.find("\"event\":\"sound\"") != std::string::npos)
            sounds.push_back(line.substr(line.find("\"object\"")));
    // The one-shot's volume is the source's volume times its scale, 1 * 0.75. Stopping gives one
    // line although two sounds were playing.
    EXPECT_EQ(
        sounds,
        (std::vector<std::string>{
            R"("object":"sounds/fire","how":"play","clip":"dc.wav","pitch":0.5,"volume":1})",
            R"("object":"sounds/fire","how":"oneshot","clip":"dc.wav","pitch":0.5,"volume":0.75})",
            R"("object":"sounds/fire","how":"stop","clip":"dc.wav","pitch":0.5,"volume":1})"}));
}

TEST_F(Audio, SceneSetsFieldsAndOperationsRunByName) {
    // The registry must know the audio types before the scene is read, since the file names its
    // components by type.
    auto& registry = e.setService(std::make_unique<Registry>());
    registerAudio(registry);
    installSceneLoader(e);
    clipFile("dc.wav", constant(kRate, 0.25f));
    std::ofstream(root / "scene.json") << R"({"objects": [
        {"name": "music", "components": [{"type": "AudioSource", "clip": "dc.wav", "volume": 0.5,
                                          "pitch": 2, "loop": true, "mute": false}]},
        {"name": "click", "components": [{"type": "AudioSource", "clip": "dc.wav", "volume": 3,
                                          "playOnAwake": false}]}]})";
    e.loadSceneFile("scene.json");
    enginetest::step(e);
    // Ends the test here if the scene did not load, before the objects it should have made are
    // looked up and used.
    ASSERT_EQ(e.sceneError(), "");
    Ref<AudioSource> music = e.find("music")->getComponent<AudioSource>();
    Ref<AudioSource> click = e.find("click")->getComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying()) << "plays on awake";
    EXPECT_TRUE(music->loop());
    EXPECT_EQ(music->pitch(), 2.0f);
    EXPECT_FALSE(click->isPlaying());
    EXPECT_EQ(click->volume(), 1.0f) << "clamped";

    EXPECT_TRUE(registry.call(*click, "Play"));
    EXPECT_TRUE(click->isPlaying());
    EXPECT_TRUE(registry.call(*music, "Stop"));
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(registry.call(*music, "PlayOneShot"));
    EXPECT_TRUE(music->isPlaying());
    // The one-shot takes 0.5 s at pitch 2 and is over after 0.6 s although the source loops. The
    // click, 1 s at pitch 1, still sounds, and its clamped volume of 1 leaves 0.25.
    run(0.6);
    EXPECT_FALSE(music->isPlaying()) << "a one-shot never loops: 1 s at pitch 2";
    EXPECT_FLOAT_EQ(left().back(), 0.25f) << "the click plays on";

    std::ofstream(root / "bad.json") << R"({"objects": [
        {"name": "x", "components": [{"type": "AudioSource", "volume": "loud"}]}]})";
    try {
        buildScene(e, registry, "bad.json");
        ADD_FAILURE() << "accepted";
    } catch (const SceneError& err) {
        // The message must name the field at fault, so that a scene's author can find it.
        EXPECT_NE(std::string(err.what()).find("volume"), std::string::npos) << err.what();
    }
}

TEST_F(Audio, KeepsABoundedTailOfTheMix) {
    // Replaces the mixer that keeps everything with one that keeps the last 1000 frames.
    auto& mixer = installHeadlessAudio(e, {.blockFrames = 480, .keepFrames = 1000});
    const long long frames = kRate / 10;
    clipFile("ramp.wav", rampClip(frames));
    source("src", "ramp.wav").play();
    run(0.1);
    auto& headless = headlessAudio(e);
    EXPECT_EQ(&headless, &mixer.backend());
    std::vector<float> kept = headless.samples();
    // 1000 stereo frames are 2000 floats. Of the 4800 frames mixed, 3800 are dropped, so kept
    // frame k is clip frame 3800 + k.
    ASSERT_EQ(kept.size(), 2000u);
    EXPECT_EQ(headless.firstKeptFrame(), frames - 1000);
    for (long long k : {0LL, 517LL, 999LL})
        EXPECT_FLOAT_EQ(kept[2 * k], ramp(static_cast<double>(frames - 1000 + k), frames)) << k;
}

// Decoding.

struct WavCase {
    const char* name;
    WavFormat format;
    float tolerance;  // the format's quantisation step
};

class WavDecodes : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavDecodes, ReadsLayoutAndSamples) {
    const WavCase c = GetParam();
    std::vector<float> samples;
    // Builds 101 frames rising from -0.9 to 0.9. The second channel is the first inverted and
    // halved, so swapped channels cannot pass: frame 0 holds -0.9 and 0.45.
    for (int i = 0; i <= 100; ++i)
        for (int ch = 0; ch < c.format.channels; ++ch)
            samples.push_back((ch == 0 ? 1 : -0.5f) * (-0.9f + 1.8f * i / 100));
    std::vector<std::uint8_t> bytes = makeWav(c.format, samples);
    AudioClip clip = decodeAudio(bytes);
    EXPECT_EQ(clip.sampleRate, c.format.rate);
    EXPECT_EQ(clip.channels, c.format.channels);
    EXPECT_EQ(clip.frames(), 101);
    EXPECT_DOUBLE_EQ(clip.length(), 101.0 / c.format.rate);
    ASSERT_EQ(clip.samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(clip.samples[i], samples[i], c.tolerance) << i;

    // A data chunk cut short keeps its whole frames.
    bytes.resize(bytes.size() - 1);
    EXPECT_EQ(decodeAudio(bytes).frames(), 100);
}

// Tolerances follow the sample width: 2 / 128 for 8 bits, 2 / 32768 for 16, and 1e-6 for wider
// integers. The float formats must match exactly, since widening a float to a double and back
// loses nothing.
INSTANTIATE_TEST_SUITE_P(
    Audio, WavDecodes,
    ::testing::Values(WavCase{"pcm8_mono", {.format = 1, .bits = 8, .rate = 8000}, 2.0f / 128},
                      WavCase{"pcm16_stereo",
                              {.format = 1, .bits = 16, .channels = 2, .rate = 44100},
                              2.0f / 32768},
                      WavCase{"pcm24_mono_extensible",
                              {.format = 1, .bits = 24, .rate = 96000, .extensible = true},
                              1e-6f},
                      WavCase{"pcm32_stereo", {.format = 1, .bits = 32, .channels = 2}, 1e-6f},
                      WavCase{"float32_mono_odd_chunk", {.oddChunk = true}, 0.0f},
                      WavCase{"float64_stereo_extensible",
                              {.format = 3, .bits = 64, .channels = 2, .extensible = true},
                              0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the places where a channel's signal crosses zero going up: its frequency times length.
int upCrossings(const AudioClip& clip, int channel) {
    // The indexing needs a stereo clip. Asking for below zero before and zero or above after
    // counts a crossing once, even when a sample is exactly zero.
    int n = 0;
    for (long long f = 1; f < clip.frames(); ++f)
        n += clip.samples[(f - 1) * 2 + channel] < 0 && clip.samples[f * 2 + channel] >= 0;
    return n;
}

TEST(AudioOgg, DecodesVorbisFixture) {
    // tone.ogg is made by fixtures/make_tone_ogg.sh: 0.25 s stereo, 440 Hz left, 880 Hz right.
    engine::Engine e;
    AudioClip clip = loadAudioFile(e, (kFixtures / "tone.ogg").string());
    EXPECT_EQ(clip.sampleRate, 22050);
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.frames(), 22050 / 4);
    // 440 Hz over 0.25 s crosses upwards 110 times and 880 Hz 220 times, so swapped channels fail
    // too. The margin of 2 allows for the ends of the clip.
    EXPECT_NEAR(upCrossings(clip, 0), 110, 2);
    EXPECT_NEAR(upCrossings(clip, 1), 220, 2);
    float peak = 0;
    for (float v : clip.samples) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.5f, 0.08f);
}

struct BrokenCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // False when the loop must not write the file: it is meant to be missing, or it is set up by
    // hand before the loop.
    bool write = true;
};

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> oggHead(std::size_t n) {
    std::ifstream in(kFixtures / "tone.ogg", std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    // The minimum keeps resize from padding a shorter file with zeros.
    b.resize(std::min(n, b.size()));
    return b;
}

TEST_F(Audio, BrokenFilesWarnOnceAndPlaySilence) {
    std::vector<float> tone = constant(10, 0.5f);
    std::vector<std::uint8_t> noFormat = makeWav({}, tone);
    // The RIFF id, the size and the WAVE id fill the first 12 bytes, so offset 12 is the id of the
    // first chunk.
    std::copy_n("junk", 4, noFormat.begin() + 12);  // the format chunk is renamed away
    const std::vector<BrokenCase> cases = {
        {"missing.wav", {}, false},
        {"empty.wav", {}},
        {"text.wav", bytesOf("this is not a sound at all")},
        {"riff_only.wav", bytesOf("RIFF\x04\0\0\0WAVE")},
        {"no_format.wav", noFormat},
        {"12bit.wav", makeWav({.format = 1, .bits = 12}, tone)},
        {"surround.wav", makeWav({.channels = 6}, constant(60, 0.5f))},
        {"no_rate.wav", makeWav({.rate = 0}, tone)},
        {"alaw.wav", makeWav({.format = 6, .bits = 8}, tone)},
        {"garbage.ogg", bytesOf("OggS and then nothing that decodes")},
        {"cut.ogg", oggHead(200)},
        {"folder.wav", {}, false},                                       // not a regular file
        {"../" + root.filename().string() + "-outside.wav", {}, false},  // a sound, but not ours
    };
    std::filesystem::create_directory(root / "folder.wav");
    // This file is a valid sound, so its place above the asset root is the one reason to refuse
    // it. The root's own name in front ties it to this test's folder.
    writeFile(root.parent_path() / (root.filename().string() + "-outside.wav"), makeWav({}, tone));
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.write) writeFile(root / c.name, c.bytes);
        int before = warnings();
        AudioSource& s = source(c.name, c.name);
        s.play();
        s.playOneShot();
        EXPECT_FALSE(s.isPlaying());
        // Setting the clip, play and playOneShot together may add one warning, so a failed load is
        // not reported again at each use.
        EXPECT_EQ(warnings(), before + 1) << log.str();
        EXPECT_NE(log.str().find(c.name), std::string::npos);
        // A failed load still gives a clip object, one without samples, so callers need no null
        // check here.
        auto clip = e.service<AudioMixer>().clip(c.name);
        EXPECT_TRUE(clip->empty());
        EXPECT_EQ(clip->length(), 0.0);
    }
    // The file lies outside the test's folder, so it is removed by hand.
    std::filesystem::remove(root.parent_path() / (root.filename().string() + "-outside.wav"));
    run(0.1);
    std::vector<float> l = left();
    EXPECT_TRUE(std::all_of(l.begin(), l.end(), [](float v) { return v == 0; }));
}

TEST_F(Audio, ClipsLoadOncePerPath) {
    clipFile("dc.wav", constant(100, 0.25f));
    auto& mixer = e.service<AudioMixer>();
    auto first = mixer.clip("dc.wav");
    // The file now has another length and value, so a second load from disk would show as 50
    // frames.
    clipFile("dc.wav", constant(50, 0.5f));
    EXPECT_EQ(mixer.clip("dc.wav"), first);
    EXPECT_EQ(first->frames(), 100);
    EXPECT_EQ(first->name, "dc.wav");
}
