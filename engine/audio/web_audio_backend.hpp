// The web sound device: the game's voices mixed on the page's audio thread (an AudioWorklet
// running web_audio_mixer.js; a ScriptProcessorNode on the main thread where the browser has no
// AudioWorklet), told of each clip once and of each frame's changes once a frame.
// Lacks: positional (3D) sound, a choice of output; the fallback shares the main thread.
#pragma once

#include <chrono>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/audio_mixer.hpp"

namespace engine {

struct WebAudioSettings {
    int voices = 64;  ///< as the game's mixer has
    /// How long a frame's changes may wait to keep their distance in game time from the frame
    /// before (DeviceMixerSettings::holdFrames).
    int holdFrames = 128;
};

/// What the game thread handed over, for the host's figures (the audio thread's own figures
/// are in the page's `Module.quindrelSound.figures`).
struct WebAudioStats {
    long long framesPosted = 0;
    /// The last frame that started a sound one can hear, and when it was handed over; 0: none.
    long long lastSoundFrame = 0;
    std::chrono::steady_clock::time_point lastSoundPostedAt{};
};

class WebAudioBackend : public AudioBackend {
  public:
    /// Opens an AudioContext at the browser's rate and starts loading the mixer onto its audio
    /// thread (changes wait in the page until it runs). Throws std::runtime_error when the
    /// browser has no Web Audio.
    explicit WebAudioBackend(WebAudioSettings settings = {});

    int sampleRate() const override { return rate_; }
    void advance(AudioMixer& mixer, long long frames) override;
    bool mixesOnItsOwn() const override { return true; }
    void post(const VoiceCommand& command) override;
    /// Suspends the audio context (the voices wait where they are) or resumes it.
    void setPaused(bool paused) override;
    const WebAudioStats& stats() const { return stats_; }

  private:
    double clipId(const std::shared_ptr<const AudioClip>& clip);

    WebAudioSettings settings_;
    int rate_ = 0;
    std::vector<double> commands_;  // the frame's changes, ten numbers each
    bool sounded_ = false;
    // Clips sent to the page, kept alive so that their addresses stay theirs.
    std::unordered_map<const AudioClip*, std::pair<int, std::shared_ptr<const AudioClip>>> clips_;
    long long gameFrames_ = 0;
    WebAudioStats stats_;
};

/// Installs an AudioMixer on the page's Web Audio and returns it. Without Web Audio, logs one
/// line and installs a mixer whose sound goes nowhere, so the game runs the same, silent.
AudioMixer& installWebAudio(Engine& engine, WebAudioSettings settings = {});

/// The Web Audio backend of the engine's mixer; nullptr when there is no mixer or it is silent.
WebAudioBackend* webAudioBackend(Engine& engine);

}  // namespace engine
