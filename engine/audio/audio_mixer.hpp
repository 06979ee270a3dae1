// The audio mixer: sums every playing voice into float stereo for a device behind AudioBackend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/engine.hpp"

namespace engine {

class AudioMixer;

/// Where the mix goes: a sound device, or memory in headless runs. A backend pulls blocks with
/// AudioMixer::mix, from the frame (a queue of short buffers) or from a device callback.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    /// The device rate in frames per second.
    virtual int sampleRate() const = 0;
    /// Game time moved on by `frames` device frames: the backend mixes (at least) that much.
    virtual void advance(AudioMixer& mixer, long long frames) = 0;
    /// The app went to the background (true) or came back: a device stops and goes quiet, and
    /// starts again at the next advance. The game is not advanced meanwhile.
    virtual void setPaused(bool /*paused*/) {}
};

/// One playing sound, named by its slot in the pool and the slot's use count.
struct VoiceId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
};

/// What a voice plays and how; owner groups the voices of one audio source.
struct VoiceStart {
    std::shared_ptr<const AudioClip> clip;
    const void* owner = nullptr;  // compared only, never followed
    float gain = 1;               // the one-shot's own volume scale
    float volume = 1;             // the owner's volume, 0..1
    float pitch = 1;              // playback speed; 0.5 plays an octave lower and twice as long
    bool mute = false;
    bool loop = false;
    double startSeconds = 0;
};

struct AudioMixerSettings {
    /// Voices that can play at once; when all play, a new one takes the oldest one's place.
    int voices = 64;
};

/// The mixer service. It advances with game time (a hook at frame step 7), so a voice's life
/// follows the game clock: a 1 s clip at pitch 1 ends 1 s of game time after it started.
/// Mixing allocates nothing: voices live in a fixed pool and clips are shared, not copied.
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
    bool playing(VoiceId id) const;
    /// The voice's place in its clip, in seconds; 0 when it does not play.
    double time(VoiceId id) const;
    void setTime(VoiceId id, double seconds);
    void setLoop(VoiceId id, bool loop);

    /// The owner's settings, applied to every voice it has.
    void setOwnerParams(const void* owner, float volume, float pitch, bool mute);
    void stopOwner(const void* owner);
    bool ownerPlaying(const void* owner) const;
    int playingVoices() const;

    /// Adds every playing voice into `stereo` (frames * 2 floats, left then right), which it
    /// first clears, and moves the voices on by `frames` device frames. Sums are not clipped.
    void mix(float* stereo, int frames);

  private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        const void* owner = nullptr;
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per device frame
        float gain = 1, volume = 1, pitch = 1;
        bool mute = false, loop = false, active = false;
        std::uint32_t generation = 0;
        std::uint64_t order = 0;  // start order, for taking the oldest voice
    };

    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void setPitch(Voice& v, float pitch);
    void mixVoice(Voice& v, float* stereo, int frames);
    void onAdvance(double dt);

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    int rate_;
    std::vector<Voice> voices_;
    std::uint64_t nextOrder_ = 1;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
    int hook_ = 0;
    double gameTime_ = 0;
    long long framesAdvanced_ = 0;
};

}  // namespace engine
