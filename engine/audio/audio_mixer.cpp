#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/file_reader.hpp"

namespace engine {

namespace {

// Sums `count` frames of a voice that stay inside the clip (index + 1 < frames); returns how
// many it mixed, fewer when the position reaches the clip's last frame first.
template <int Channels>
int mixInside(const float* s, long long frames, double& pos, double step, float gain, float* out,
              int count) {
    int j = 0;
    for (; j < count; ++j) {
        long long i = static_cast<long long>(pos);
        if (i + 1 >= frames) break;
        float t = static_cast<float>(pos - static_cast<double>(i));
        if constexpr (Channels == 1) {
            float v = (s[i] + (s[i + 1] - s[i]) * t) * gain;
            out[2 * j] += v;
            out[2 * j + 1] += v;
        } else {
            const float* a = s + 2 * i;
            out[2 * j] += (a[0] + (a[2] - a[0]) * t) * gain;
            out[2 * j + 1] += (a[1] + (a[3] - a[1]) * t) * gain;
        }
        pos += step;
    }
    return j;
}

}  // namespace

AudioMixer::AudioMixer(Engine& engine, std::unique_ptr<AudioBackend> backend,
                       AudioMixerSettings settings)
    : engine_(engine), backend_(std::move(backend)) {
    if (!backend_) throw std::invalid_argument("AudioMixer needs a backend");
    rate_ = backend_->sampleRate();
    if (rate_ < 1000 || rate_ > 768000)
        throw std::invalid_argument("audio device rate " + std::to_string(rate_) +
                                    " Hz is out of range (1000..768000)");
    if (settings.voices < 1 || settings.voices > 4096)
        throw std::invalid_argument("AudioMixer voices must be 1..4096, not " +
                                    std::to_string(settings.voices));
    voices_.resize(static_cast<std::size_t>(settings.voices));
    hook_ = engine_.addAdvanceHook([this](double dt) { onAdvance(dt); });
}

AudioMixer::~AudioMixer() {
    engine_.removeAdvanceHook(hook_);
}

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
    loaded->name = path;
    return clips_.emplace(path, std::move(loaded)).first->second;
}

AudioMixer::Voice* AudioMixer::find(VoiceId id) {
    if (!id || id.slot >= voices_.size()) return nullptr;
    Voice& v = voices_[id.slot];
    return v.active && v.generation == id.generation ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::find(VoiceId id) const {
    return const_cast<AudioMixer*>(this)->find(id);
}

void AudioMixer::setPitch(Voice& v, float pitch) {
    v.pitch = std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f;
    v.step = static_cast<double>(v.pitch) * v.clip->sampleRate / rate_;
}

VoiceId AudioMixer::start(const VoiceStart& s) {
    if (!s.clip || s.clip->empty()) return {};
    auto slot =
        std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.active; });
    if (slot == voices_.end())
        slot = std::min_element(voices_.begin(), voices_.end(),
                                [](const Voice& a, const Voice& b) { return a.order < b.order; });
    Voice& v = *slot;
    std::uint32_t generation = v.generation + 1 == 0 ? 1 : v.generation + 1;
    v = Voice{};
    v.generation = generation;
    v.clip = s.clip;
    v.owner = s.owner;
    v.gain = std::isfinite(s.gain) ? std::max(s.gain, 0.0f) : 0.0f;
    v.volume = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 1.0f) : 0.0f;
    v.mute = s.mute;
    v.loop = s.loop;
    v.active = true;
    v.order = nextOrder_++;
    setPitch(v, s.pitch);
    VoiceId id{static_cast<std::uint32_t>(slot - voices_.begin()), generation};
    setTime(id, s.startSeconds);
    return id;
}

void AudioMixer::stop(VoiceId id) {
    if (Voice* v = find(id)) {
        v->active = false;
        v->clip.reset();
    }
}

bool AudioMixer::playing(VoiceId id) const {
    return find(id) != nullptr;
}

double AudioMixer::time(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->position / v->clip->sampleRate : 0.0;
}

void AudioMixer::setTime(VoiceId id, double seconds) {
    Voice* v = find(id);
    if (!v) return;
    double frames = static_cast<double>(v->clip->frames());
    double pos = std::isfinite(seconds) ? seconds * v->clip->sampleRate : 0.0;
    // A place past the end stays just inside it, as a clip's last frame.
    v->position = std::clamp(pos, 0.0, std::nextafter(frames, 0.0));
}

void AudioMixer::setLoop(VoiceId id, bool loop) {
    if (Voice* v = find(id)) v->loop = loop;
}

void AudioMixer::setOwnerParams(const void* owner, float volume, float pitch, bool mute) {
    for (Voice& v : voices_) {
        if (!v.active || v.owner != owner) continue;
        v.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
        v.mute = mute;
        setPitch(v, pitch);
    }
}

void AudioMixer::stopOwner(const void* owner) {
    for (Voice& v : voices_)
        if (v.active && v.owner == owner) {
            v.active = false;
            v.clip.reset();
        }
}

bool AudioMixer::ownerPlaying(const void* owner) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [owner](const Voice& v) { return v.active && v.owner == owner; });
}

int AudioMixer::playingVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void AudioMixer::mix(float* stereo, int frames) {
    if (frames <= 0) return;
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    for (Voice& v : voices_)
        if (v.active) mixVoice(v, stereo, frames);
}

void AudioMixer::mixVoice(Voice& v, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const float* s = clip.samples.data();
    const long long n = clip.frames();
    const int channels = clip.channels;
    // A muted voice goes on in silence, so that it ends when it would have.
    const float gain = v.mute ? 0.0f : v.gain * v.volume;
    double pos = v.position;
    int done = 0;
    while (done < frames) {
        if (pos >= static_cast<double>(n)) {
            if (!v.loop) break;
            pos = std::fmod(pos, static_cast<double>(n));
        }
        float* o = out + 2 * done;
        int got = channels == 1 ? mixInside<1>(s, n, pos, v.step, gain, o, frames - done)
                                : mixInside<2>(s, n, pos, v.step, gain, o, frames - done);
        done += got;
        if (done == frames || got > 0) continue;
        // The last frame of the clip leads to its first (looping) or to silence.
        long long i = static_cast<long long>(pos);
        float t = static_cast<float>(pos - static_cast<double>(i));
        for (int c = 0; c < 2; ++c) {
            int ch = channels == 1 ? 0 : c;
            float a = s[i * channels + ch];
            float b = v.loop ? s[ch] : 0.0f;
            o[c] += (a + (b - a) * t) * gain;
        }
        pos += v.step;
        ++done;
    }
    v.position = pos;
    if (!v.loop && pos >= static_cast<double>(n)) {
        v.active = false;
        v.clip.reset();
    }
}

void AudioMixer::onAdvance(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    gameTime_ += dt;
    // Counting from the start keeps rounding from drifting over a long run.
    long long target = std::llround(gameTime_ * rate_);
    long long due = target - framesAdvanced_;
    framesAdvanced_ = target;
    if (due > 0) backend_->advance(*this, due);
}

}  // namespace engine
