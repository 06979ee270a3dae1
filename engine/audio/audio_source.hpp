// The audio source component: plays a clip on its object, and one-shots that overlap.
#pragma once

#include <string>
#include <string_view>

#include "engine/audio/audio_mixer.hpp"
#include "engine/core/component.hpp"

namespace engine {

/// Plays through the engine's AudioMixer; with no mixer installed it only writes the trace.
/// Volume, pitch and mute apply at once to everything the source plays, one-shots included.
/// Disabling, deactivating or destroying the source ends its sound.
class AudioSource : public Component {
  public:
    static constexpr std::string_view kType = "AudioSource";

    AudioSource() = default;
    /// Copies the settings; the copy plays nothing yet.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    /// The clip's file, relative to the asset root ("sounds/fire.wav").
    const std::string& clip() const { return clip_; }
    void setClip(std::string path) { clip_ = std::move(path); }
    /// 0..1; values outside are clamped.
    float volume() const { return volume_; }
    void setVolume(float volume);
    /// Playback speed: 0.5 plays an octave lower and twice as long. Negative values count as 0.
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    /// Plays the clip (when it has one) whenever the source becomes enabled on an active object.
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool on) { playOnAwake_ = on; }
    bool mute() const { return mute_; }
    void setMute(bool mute);

    /// Plays the clip from its beginning, restarting the source's own sound; one-shots go on.
    void play();
    /// Stops the source's own sound and its one-shots.
    void stop();
    /// Whether the source's own sound or any of its one-shots still plays (in game time).
    bool isPlaying() const;
    /// Plays a clip once on top of whatever the source plays; one-shots overlap.
    void playOneShot() { playOneShot(clip_, 1.0f); }
    void playOneShot(float volumeScale) { playOneShot(clip_, volumeScale); }
    void playOneShot(const std::string& clip, float volumeScale = 1.0f);
    /// The place of the source's own sound in its clip, in seconds (0 when it does not play).
    double time() const;
    void setTime(double seconds);

  protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    AudioMixer* mixer() const;
    void traceSound(std::string_view how, std::string_view clip, float volume);
    void pushParams();
    void silence();

    std::string clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool mute_ = false;

    // Set when the source first plays: until then it has no sound to change or end, and it
    // may not have an object yet (a scene being built).
    Engine* engine_ = nullptr;
    VoiceId own_;
};

}  // namespace engine
