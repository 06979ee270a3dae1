// The headless audio device: mixes into memory as game time passes, for tests and scripted runs.
#pragma once

#include <vector>

#include "engine/audio/audio_mixer.hpp"

namespace engine {

struct HeadlessAudioSettings {
    int sampleRate = 48000;
    /// Mixed in blocks of this many frames (10 ms at 48 kHz), as a device queue would pull them.
    int blockFrames = 480;
    /// How much of the latest sound is kept, in frames; older sound is dropped.
    long long keepFrames = 4 * 48000;
    /// Keep every frame mixed since the start (tests that read a whole run).
    bool keepEverything = false;
    AudioMixerSettings mixer{};
};

class HeadlessAudioBackend : public AudioBackend {
  public:
    explicit HeadlessAudioBackend(HeadlessAudioSettings settings = {});

    int sampleRate() const override { return settings_.sampleRate; }
    void advance(AudioMixer& mixer, long long frames) override;

    /// The sound kept, interleaved stereo (left, right), oldest frame first.
    std::vector<float> samples() const;
    /// Frames mixed since the start (or since clear()).
    long long framesMixed() const { return mixed_; }
    /// The number, counted from the start, of the first frame that samples() holds.
    long long firstKeptFrame() const { return mixed_ - kept_; }
    void setKeepEverything(bool on);
    /// Forgets the kept sound; the frame count starts again at 0.
    void clear();

  private:
    void keep(const float* stereo, int frames);

    HeadlessAudioSettings settings_;
    std::vector<float> block_;
    std::vector<float> ring_;  // keepFrames * 2, or everything when keepEverything
    long long write_ = 0;      // next frame slot in the ring
    long long kept_ = 0;
    long long mixed_ = 0;
};

/// Installs an AudioMixer with a headless backend on `engine`; returns the mixer.
AudioMixer& installHeadlessAudio(Engine& engine, HeadlessAudioSettings settings = {});

/// The headless backend of the engine's mixer; throws MissingReference when there is none.
HeadlessAudioBackend& headlessAudio(Engine& engine);

}  // namespace engine
