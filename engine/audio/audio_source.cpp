/*
 * Links a component's settings to the voices it has in the mixer. The source passes its own
 * address as owner, which lets it change or stop all its sounds together, while own_ names just
 * the one started by play. engine_ stays null until the first play or one-shot, and until then the
 * mixer calls are skipped and setters only store their values.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

// engine_ and own_ are left at their defaults, so the copy cannot stop or change the original's
// voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      playOnAwake_(other.playOnAwake_),
      mute_(other.mute_) {}

// The mixer keeps this address as a bare pointer, and a later source at the same address would be
// taken for the owner of any voice left behind. An engine set in engine_ must still be alive here.
AudioSource::~AudioSource() {
    silence();
}

AudioMixer* AudioSource::mixer() const {
    return engine_ ? engine_->findService<AudioMixer>() : nullptr;
}

void AudioSource::silence() {
    if (AudioMixer* m = mixer()) m->stopOwner(this);
    own_ = {};
}

void AudioSource::pushParams() {
    if (AudioMixer* m = mixer()) m->setOwnerParams(this, volume_, pitch_, mute_);
}

void AudioSource::setVolume(float volume) {
    // A non-finite value is ignored and the old volume stays; clamp would let NaN through.
    if (!std::isfinite(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    pushParams();
}

void AudioSource::setPitch(float pitch) {
    if (!std::isfinite(pitch)) return;
    pitch_ = std::max(pitch, 0.0f);
    pushParams();
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    pushParams();
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    // Goes by id and not by owner, so one-shots keep playing once.
    if (AudioMixer* m = mixer()) m->setLoop(own_, loop);
}

void AudioSource::traceSound(std::string_view how, std::string_view clip, float volume) {
    if (auto ev = engine().trace().event(trace_events::sound, &gameObject()))
        ev.str("how", how).str("clip", clip).num("pitch", pitch_).num("volume", volume);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        engine().log(describe() + ": cannot play while disabled or inactive", LogLevel::Warning);
        return;
    }
    // Traced before the mixer is looked up, so the trace is the same with or without one.
    traceSound("play", clip_, volume_);
    // Must precede mixer(), which returns null while engine_ is unset.
    engine_ = &engine();
    AudioMixer* m = mixer();
    if (!m) return;
    // Ends only the previous own sound. start returns an empty id for an empty clip, and own_ then
    // names no voice.
    m->stop(own_);
    own_ = m->start({.clip = m->clip(clip_),
                     .owner = this,
                     .gain = 1,
                     .volume = volume_,
                     .pitch = pitch_,
                     .mute = mute_,
                     .loop = loop_});
}

void AudioSource::playOneShot(const std::string& clip, float volumeScale) {
    if (!isActiveAndEnabled()) {
        engine().log(describe() + ": cannot play while disabled or inactive", LogLevel::Warning);
        return;
    }
    traceSound("oneshot", clip, volumeScale);
    engine_ = &engine();
    AudioMixer* m = mixer();
    if (!m) return;
    // The id is dropped, so this voice can be reached only through its owner. gain and volume
    // multiply: a scale of 0.4 at volume 0.5 plays at 0.2.
    m->start({.clip = m->clip(clip),
              .owner = this,
              .gain = volumeScale,
              .volume = volume_,
              .pitch = pitch_,
              .mute = mute_,
              .loop = false});
}

void AudioSource::stop() {
    // A disabled or inactive source has no sound left to stop.
    if (isActiveAndEnabled()) traceSound("stop", clip_, volume_);
    silence();
}

bool AudioSource::isPlaying() const {
    const AudioMixer* m = mixer();
    return m && m->ownerPlaying(this);
}

double AudioSource::time() const {
    const AudioMixer* m = mixer();
    return m ? m->time(own_) : 0.0;
}

void AudioSource::setTime(double seconds) {
    if (AudioMixer* m = mixer()) m->setTime(own_, seconds);
}

void AudioSource::onEnable() {
    if (playOnAwake_ && !clip_.empty()) play();
}

void AudioSource::onDisable() {
    silence();
}

void AudioSource::onDestroy() {
    silence();
}

}  // namespace engine
