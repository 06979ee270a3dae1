/*
 * Keeps decoded clips by path, turns requests about voices into VoiceCommands, and converts game
 * time into audio frames for the backend. Requests pass through apply, which updates the mixer's
 * own voices and, for a backend that mixes on its own, posts the same command there. Time arrives
 * separately through the engine's advance hook, which leads to onAdvance.
 */
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/file_reader.hpp"

namespace engine {

namespace {

int checkedRate(int rate) {
    if (rate < 1000 || rate > 768000)
        throw std::invalid_argument("audio device rate " + std::to_string(rate) +
                                    " Hz is out of range (1000..768000)");
    return rate;
}

int checkedVoices(int voices) {
    if (voices < 1 || voices > 4096)
        throw std::invalid_argument("AudioMixer voices must be 1..4096, not " +
                                    std::to_string(voices));
    return voices;
}

}  // namespace

// The arguments are checked inside the initialisers, so a bad one throws before the hook is
// registered. The hook captures `this`, which is why the destructor has to remove it.
AudioMixer::AudioMixer(Engine& engine, std::unique_ptr<AudioBackend> backend,
                       AudioMixerSettings settings)
    : engine_(engine),
      backend_(backend ? std::move(backend)
                       : throw std::invalid_argument("AudioMixer needs a backend")),
      rate_(checkedRate(backend_->sampleRate())),
      posting_(backend_->mixesOnItsOwn()),
      voices_(checkedVoices(settings.voices), rate_) {
    hook_ = engine_.addAdvanceHook([this](double dt) { onAdvance(dt); });
}

AudioMixer::~AudioMixer() {
    engine_.removeAdvanceHook(hook_);
}

// Failures are cached too: a bad path keeps its empty clip, so the warning is logged once and the
// file is not tried again. An empty path gives silence without a warning.
std::shared_ptr<const AudioClip> AudioMixer::clip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    auto loaded = std::make_shared<AudioClip>();
    if (!path.empty() && !staysInside(path)) {
        engine_.log("audio clip '" + path + "' plays as silence: outside the asset folder",
                    LogLevel::Warning);
    } else if (!path.empty()) {
        try {
            *loaded = loadAudioFile(engine_, engine_.assetPath(path));
        } catch (const AudioDecodeError& e) {
            engine_.log("audio clip '" + path + "' plays as silence: " + e.what(),
                        LogLevel::Warning);
            *loaded = AudioClip{};
        }
    }
    // Replaces the resolved path set by loadAudioFile with the one the caller asked for.
    loaded->name = path;
    return clips_.emplace(path, std::move(loaded)).first->second;
}

void AudioMixer::apply(const VoiceCommand& c) {
    voices_.apply(c);
    if (posting_) backend_->post(c);
}

// A null or empty clip takes no slot and yields a default id. Otherwise the id is fixed before
// apply, so the mixer's voices and a posting backend use the same one.
VoiceId AudioMixer::start(const VoiceStart& s) {
    if (!s.clip || s.clip->empty()) return {};
    const std::uint32_t slot = voices_.freeSlot();
    const VoiceId id{slot, voices_.nextGeneration(slot)};
    apply({VoiceCommand::Kind::start, id, s});
    return id;
}

void AudioMixer::stop(VoiceId id) {
    if (voices_.playing(id)) apply({VoiceCommand::Kind::stop, id, {}});
}

void AudioMixer::setTime(VoiceId id, double seconds) {
    if (!voices_.playing(id)) return;
    VoiceCommand c{VoiceCommand::Kind::setTime, id, {}};
    c.voice.startSeconds = seconds;
    apply(c);
}

void AudioMixer::setLoop(VoiceId id, bool loop) {
    if (!voices_.playing(id)) return;
    VoiceCommand c{VoiceCommand::Kind::setLoop, id, {}};
    c.voice.loop = loop;
    apply(c);
}

void AudioMixer::setOwnerParams(const void* owner, float volume, float pitch, bool mute) {
    if (!voices_.ownerPlaying(owner)) return;
    VoiceCommand c{VoiceCommand::Kind::ownerParams, {}, {}};
    c.voice.owner = owner;
    c.voice.volume = volume;
    c.voice.pitch = pitch;
    c.voice.mute = mute;
    apply(c);
}

void AudioMixer::stopOwner(const void* owner) {
    if (!voices_.ownerPlaying(owner)) return;
    VoiceCommand c{VoiceCommand::Kind::stopOwner, {}, {}};
    c.voice.owner = owner;
    apply(c);
}

void AudioMixer::onAdvance(double dt) {
    // The negated comparison also rejects NaN; an infinite step would leave gameTime_ infinite for
    // good.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    gameTime_ += dt;
    // Counting from the start keeps rounding from drifting over a long run.
    long long target = std::llround(gameTime_ * rate_);
    // At 1000 Hz with steps of 1/60 s the targets are 17, 33 and 50, so 17, 16 and 17 frames fall
    // due. A step too short to reach a new frame gives 0, and its time still counts towards the
    // next.
    long long due = target - framesAdvanced_;
    framesAdvanced_ = target;
    if (due > 0) backend_->advance(*this, due);
}

}  // namespace engine
