/*
 * Keeps a fixed array of voices and sums them into interleaved stereo, interpolating linearly
 * between clip frames. A voice is reached by slot and generation together, so an id from an
 * earlier use of a slot finds nothing once the slot has been started again under a new one.
 * Changes come as direct calls or as commands through apply(), and both end in the same methods.
 * mix() and skip() move positions by the same repeated additions and wraps. Nothing here locks, so
 * calls on one pool must not overlap.
 */
#include "engine/audio/voice_pool.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Sums `count` frames of a voice that stay inside the clip (index + 1 < frames); returns how
// many it mixed, fewer when the position reaches the clip's last frame first.
template <int Channels>
int mixInside(const float* s, long long frames, double& pos, double step, float gain, float* out,
              int count) {
    // pos is the caller's own variable and is moved on with each frame, so after the return it
    // already stands at the first frame not yet mixed.
    int j = 0;
    for (; j < count; ++j) {
        long long i = static_cast<long long>(pos);
        // Interpolation reads frame i + 1, so the clip's last frame is left to mixVoice(), which
        // knows what follows it.
        if (i + 1 >= frames) break;
        // At position 2.25, t is 0.25: three quarters of frame 2 plus one quarter of frame 3.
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

VoicePool::VoicePool(int voices, int rate) : rate_(rate) {
    voices_.resize(static_cast<std::size_t>(voices));
}

std::uint32_t VoicePool::freeSlot() const {
    // The free slot used longest ago: a device that mixes its own copy a little behind the game
    // may still play the tail of a voice the game has just ended, and a new voice in that slot
    // would cut it short.
    const auto older = [](const Voice& a, const Voice& b) {
        // Free slots sort before playing ones, and within each group the lower start order wins.
        // With order 5 playing and orders 7 and 9 free, the slot of 7 is taken; a slot not used
        // yet has order 0 and goes before both.
        return a.active != b.active ? !a.active : a.order < b.order;
    };
    return static_cast<std::uint32_t>(std::min_element(voices_.begin(), voices_.end(), older) -
                                      voices_.begin());
}

std::uint32_t VoicePool::nextGeneration(std::uint32_t slot) const {
    const std::uint32_t g = slot < voices_.size() ? voices_[slot].generation + 1 : 1;
    // The count wraps to 0 after 4294967295, and 0 would read as "no voice", so 1 takes its place.
    return g == 0 ? 1 : g;
}

VoicePool::Voice* VoicePool::find(VoiceId id) {
    if (!id || id.slot >= voices_.size()) return nullptr;
    Voice& v = voices_[id.slot];
    return v.active && v.generation == id.generation ? &v : nullptr;
}

const VoicePool::Voice* VoicePool::find(VoiceId id) const {
    return const_cast<VoicePool*>(this)->find(id);
}

void VoicePool::setPitch(Voice& v, float pitch) {
    // Pitch 0 is allowed and holds the voice where it is, so it does not run out by itself; a
    // pitch that is not finite plays at normal speed.
    v.pitch = std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f;
    // A 24000 Hz clip at pitch 1 on a 48000 Hz device moves 0.5 clip frames per device frame. The
    // clip must be set before this is called.
    v.step = static_cast<double>(v.pitch) * v.clip->sampleRate / rate_;
}

// Lets go of the clip so that the pool no longer keeps its samples alive. Generation and order
// stay behind, because nextGeneration() and freeSlot() read them from ended voices.
void VoicePool::end(Voice& v) {
    v.active = false;
    v.clip.reset();
}

void VoicePool::startAt(VoiceId id, const VoiceStart& s) {
    if (!id || id.slot >= voices_.size() || !s.clip || s.clip->empty()) return;
    Voice& v = voices_[id.slot];
    v = Voice{};
    v.generation = id.generation;
    v.clip = s.clip;
    v.owner = s.owner;
    v.gain = std::isfinite(s.gain) ? std::max(s.gain, 0.0f) : 0.0f;
    v.volume = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 1.0f) : 0.0f;
    v.mute = s.mute;
    v.loop = s.loop;
    v.active = true;
    v.order = nextOrder_++;
    // These two come last: setPitch() reads the clip's rate, and setTime() finds the voice only
    // when it is active and carries the new generation.
    setPitch(v, s.pitch);
    setTime(id, s.startSeconds);
}

void VoicePool::stop(VoiceId id) {
    if (Voice* v = find(id)) end(*v);
}

bool VoicePool::playing(VoiceId id) const {
    return find(id) != nullptr;
}

double VoicePool::time(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->position / v->clip->sampleRate : 0.0;
}

void VoicePool::setTime(VoiceId id, double seconds) {
    Voice* v = find(id);
    if (!v) return;
    double frames = static_cast<double>(v->clip->frames());
    // Half a second into a 44100 Hz clip is position 22050; a time that is not finite means the
    // start.
    double pos = std::isfinite(seconds) ? seconds * v->clip->sampleRate : 0.0;
    // A place past the end stays just inside it, as a clip's last frame.
    v->position = std::clamp(pos, 0.0, std::nextafter(frames, 0.0));
}

void VoicePool::setLoop(VoiceId id, bool loop) {
    if (Voice* v = find(id)) v->loop = loop;
}

void VoicePool::setOwnerParams(const void* owner, float volume, float pitch, bool mute) {
    for (Voice& v : voices_) {
        if (!v.active || v.owner != owner) continue;
        // The voice's gain is left alone, so a one-shot keeps its own scale while its owner's
        // volume changes.
        v.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
        v.mute = mute;
        setPitch(v, pitch);
    }
}

void VoicePool::stopOwner(const void* owner) {
    for (Voice& v : voices_)
        if (v.active && v.owner == owner) end(v);
}

bool VoicePool::ownerPlaying(const void* owner) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [owner](const Voice& v) { return v.active && v.owner == owner; });
}

int VoicePool::playingVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void VoicePool::apply(const VoiceCommand& c) {
    const VoiceStart& v = c.voice;
    switch (c.kind) {
        case VoiceCommand::Kind::start:
            startAt(c.id, v);
            break;
        case VoiceCommand::Kind::stop:
            stop(c.id);
            break;
        case VoiceCommand::Kind::setTime:
            setTime(c.id, v.startSeconds);
            break;
        case VoiceCommand::Kind::setLoop:
            setLoop(c.id, v.loop);
            break;
        case VoiceCommand::Kind::ownerParams:
            setOwnerParams(v.owner, v.volume, v.pitch, v.mute);
            break;
        case VoiceCommand::Kind::stopOwner:
            stopOwner(v.owner);
            break;
    }
}

void VoicePool::mix(float* stereo, int frames) {
    if (frames <= 0) return;
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    for (Voice& v : voices_)
        if (v.active) mixVoice(v, stereo, frames);
}

void VoicePool::skip(long long frames) {
    if (frames <= 0) return;
    for (Voice& v : voices_) {
        if (!v.active) continue;
        // Step by step as mix() goes, so that a voice ends in the same frame either way.
        const double n = static_cast<double>(v.clip->frames());
        double pos = v.position;
        long long done = 0;
        for (; done < frames; ++done) {
            if (pos >= n) {
                if (!v.loop) break;
                pos = std::fmod(pos, n);
            }
            pos += v.step;
        }
        v.position = pos;
        // A voice that runs out exactly at the end of this stretch ends now, so it does not count
        // as playing until the next call.
        if (!v.loop && pos >= n) end(v);
    }
}

// Works in two alternating ways: mixInside() covers the stretch up to the clip's last frame, then
// the code below makes single device frames across the clip's end until the position wraps or the
// voice runs out.
void VoicePool::mixVoice(Voice& v, float* out, int frames) {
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
            // The rest of the buffer keeps the zeros or the other voices' sums already in it.
            if (!v.loop) break;
            // The overshoot is kept so that a loop stays in time: in a 100-frame clip, position
            // 101.5 becomes 1.5. A step longer than the whole clip is handled too.
            pos = std::fmod(pos, static_cast<double>(n));
        }
        float* o = out + 2 * done;
        int got = channels == 1 ? mixInside<1>(s, n, pos, v.step, gain, o, frames - done)
                                : mixInside<2>(s, n, pos, v.step, gain, o, frames - done);
        done += got;
        // After any progress the position may be past the end, so the check at the top must run
        // again. Only when nothing was mixed does the position lie on the last frame.
        if (done == frames || got > 0) continue;
        // The last frame of the clip leads to its first (looping) or to silence.
        long long i = static_cast<long long>(pos);
        float t = static_cast<float>(pos - static_cast<double>(i));
        for (int c = 0; c < 2; ++c) {
            int ch = channels == 1 ? 0 : c;
            float a = s[i * channels + ch];
            // With a last sample of 0.8, a first sample of 0.4 and t at 0.25, a looping voice
            // gives 0.7 and one that ends gives 0.6, before gain.
            float b = v.loop ? s[ch] : 0.0f;
            o[c] += (a + (b - a) * t) * gain;
        }
        pos += v.step;
        ++done;
    }
    v.position = pos;
    if (!v.loop && pos >= static_cast<double>(n)) end(v);
}

}  // namespace engine
