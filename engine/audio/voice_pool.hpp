// A fixed pool of playing voices and the sum of them: what the game's mixer and a device's own
// mixing thread share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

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

/// One change to the voices, as the game made it: what a device that mixes on its own thread
/// is told so that its copy of the voices follows the game's.
struct VoiceCommand {
    enum class Kind : std::uint8_t { start, stop, setTime, setLoop, ownerParams, stopOwner };
    Kind kind = Kind::start;
    VoiceId id;        // start, stop, setTime, setLoop
    VoiceStart voice;  // start: all of it; setTime: startSeconds; setLoop: loop;
                       // ownerParams: owner, volume, pitch, mute; stopOwner: owner
};

/// The voices at one device rate. Mixing allocates nothing: voices live in a fixed pool and
/// clips are shared, not copied.
class VoicePool {
  public:
    /// `voices` slots, mixed at `rate` frames per second.
    VoicePool(int voices, int rate);

    int size() const { return static_cast<int>(voices_.size()); }
    /// The free slot used longest ago, or the oldest voice's when every slot plays.
    std::uint32_t freeSlot() const;
    /// Starts `start` in `id`'s slot, ending what played there; an id out of range or an empty
    /// clip starts nothing.
    void startAt(VoiceId id, const VoiceStart& start);
    /// The next use count of `slot` (never 0).
    std::uint32_t nextGeneration(std::uint32_t slot) const;

    void stop(VoiceId id);
    bool playing(VoiceId id) const;
    /// The voice's place in its clip, in seconds; 0 when it does not play.
    double time(VoiceId id) const;
    void setTime(VoiceId id, double seconds);
    void setLoop(VoiceId id, bool loop);
    void setOwnerParams(const void* owner, float volume, float pitch, bool mute);
    void stopOwner(const void* owner);
    bool ownerPlaying(const void* owner) const;
    int playingVoices() const;

    /// Makes the change `command` describes.
    void apply(const VoiceCommand& command);

    /// Adds every playing voice into `stereo` (frames * 2 floats, left then right), which it
    /// first clears, and moves the voices on by `frames` device frames. Sums are not clipped.
    void mix(float* stereo, int frames);
    /// Moves the voices on by `frames` device frames without summing them (the sound is made
    /// elsewhere); voices end as mix() would end them.
    void skip(long long frames);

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
    static void end(Voice& v);

    int rate_;
    std::vector<Voice> voices_;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace engine
