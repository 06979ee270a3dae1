// The audio mixer: sums every playing voice into float stereo for a device behind AudioBackend.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/voice_pool.hpp"
#include "engine/core/engine.hpp"

namespace engine {

class AudioMixer;

/// Where the mix goes: a sound device, or memory in headless runs. A backend either pulls
/// blocks with AudioMixer::mix as game time passes (headless), or mixes a copy of the voices on
/// its own thread, told of every change by post() (a device fed ahead of its playing).
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    /// The device rate in frames per second.
    virtual int sampleRate() const = 0;
    /// Game time moved on by `frames` device frames: the backend mixes (at least) that much, or,
    /// when it mixes on its own, moves the game's voices on with AudioMixer::skip and hands its
    /// mixing thread the frame's changes.
    virtual void advance(AudioMixer& mixer, long long frames) = 0;
    /// True when the backend mixes its own copy of the voices and wants every change posted.
    virtual bool mixesOnItsOwn() const { return false; }
    /// One change the game made to its voices, in the order made (mixesOnItsOwn backends).
    virtual void post(const VoiceCommand& /*command*/) {}
    /// The app went to the background (true) or came back: a device stops and goes quiet, and
    /// starts again at the next advance. The game is not advanced meanwhile.
    virtual void setPaused(bool /*paused*/) {}
};

struct AudioMixerSettings {
    /// Voices that can play at once; when all play, a new one takes the oldest one's place.
    int voices = 64;
};

/// The mixer service. It advances with game time (a hook at frame step 7), so a voice's life
/// follows the game clock: a 1 s clip at pitch 1 ends 1 s of game time after it started.
class AudioMixer : public Service {
  public:
    AudioMixer(Engine& engine, std::unique_ptr<AudioBackend> backend,
               AudioMixerSettings settings = {});
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int sampleRate() const { return rate_; }
    AudioBackend& backend() { return *backend_; }

    /// The clip at `path` (relative to the asset root), loaded on first use and kept. A missing
    /// or broken file logs one warning and gives an empty clip (0 s of silence).
    std::shared_ptr<const AudioClip> clip(const std::string& path);

    /// Starts a voice; returns an empty id for an empty clip.
    VoiceId start(const VoiceStart& start);
    void stop(VoiceId id);
    bool playing(VoiceId id) const { return voices_.playing(id); }
    /// The voice's place in its clip, in seconds; 0 when it does not play.
    double time(VoiceId id) const { return voices_.time(id); }
    void setTime(VoiceId id, double seconds);
    void setLoop(VoiceId id, bool loop);

    /// The owner's settings, applied to every voice it has.
    void setOwnerParams(const void* owner, float volume, float pitch, bool mute);
    void stopOwner(const void* owner);
    bool ownerPlaying(const void* owner) const { return voices_.ownerPlaying(owner); }
    int playingVoices() const { return voices_.playingVoices(); }

    /// Adds every playing voice into `stereo` (frames * 2 floats, left then right), which it
    /// first clears, and moves the voices on by `frames` device frames. Sums are not clipped.
    void mix(float* stereo, int frames) { voices_.mix(stereo, frames); }
    /// Moves the voices on by `frames` device frames without summing them.
    void skip(long long frames) { voices_.skip(frames); }

  private:
    void onAdvance(double dt);
    void apply(const VoiceCommand& command);

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    int rate_;
    bool posting_ = false;
    VoicePool voices_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
    int hook_ = 0;
    double gameTime_ = 0;
    long long framesAdvanced_ = 0;
};

}  // namespace engine
