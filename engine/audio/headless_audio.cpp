/*
 * Stands in for a sound device by mixing into memory. advance pulls blocks from the mixer and
 * passes each to keep, which stores it in ring_ in one of two ways: appended without limit when
 * keepEverything is set, otherwise as a ring of the last keepFrames frames. write_ is the next
 * ring frame to fill and kept_ the number of valid frames; samples uses both to return them oldest
 * first.
 */
#include "engine/audio/headless_audio.hpp"

#include <algorithm>
#include <stdexcept>

namespace engine {

HeadlessAudioBackend::HeadlessAudioBackend(HeadlessAudioSettings settings) : settings_(settings) {
    if (settings_.blockFrames < 1 || settings_.blockFrames > 1 << 16)
        throw std::invalid_argument("headless audio block must be 1..65536 frames, not " +
                                    std::to_string(settings_.blockFrames));
    if (settings_.keepFrames < 0 || settings_.keepFrames > 1LL << 28)
        throw std::invalid_argument("headless audio can keep 0..2^28 frames, not " +
                                    std::to_string(settings_.keepFrames));
    block_.resize(2 * static_cast<std::size_t>(settings_.blockFrames));
    // When everything is kept the buffer starts empty and grows; the ring needs its full size up
    // front because keep writes by index.
    if (!settings_.keepEverything) ring_.resize(2 * static_cast<std::size_t>(settings_.keepFrames));
}

void HeadlessAudioBackend::advance(AudioMixer& mixer, long long frames) {
    while (frames > 0) {
        // With blocks of 512, a request for 1000 frames is mixed as 512 and then 488, so block_ is
        // never overrun.
        int n = static_cast<int>(std::min<long long>(frames, settings_.blockFrames));
        mixer.mix(block_.data(), n);
        keep(block_.data(), n);
        mixed_ += n;
        frames -= n;
    }
}

void HeadlessAudioBackend::keep(const float* stereo, int frames) {
    if (settings_.keepEverything) {
        ring_.insert(ring_.end(), stereo, stereo + 2 * static_cast<std::size_t>(frames));
        kept_ += frames;
        return;
    }
    const long long cap = settings_.keepFrames;
    // With no capacity ring_ is empty, and the writes below would fall outside it.
    if (cap == 0) return;
    for (int f = 0; f < frames; ++f) {
        ring_[2 * write_] = stereo[2 * f];
        ring_[2 * write_ + 1] = stereo[2 * f + 1];
        write_ = write_ + 1 == cap ? 0 : write_ + 1;
    }
    kept_ = std::min(cap, kept_ + frames);
}

std::vector<float> HeadlessAudioBackend::samples() const {
    if (settings_.keepEverything) return ring_;
    std::vector<float> out;
    out.reserve(2 * static_cast<std::size_t>(kept_));
    const long long cap = settings_.keepFrames;
    // A ring that isn't full starts at 0; in a full one the next frame to overwrite is the oldest.
    // With a capacity of 4 and 6 frames written, write_ is 2 and the order is 2, 3, 0, 1.
    long long first = kept_ < cap ? 0 : write_;
    for (long long k = 0; k < kept_; ++k) {
        long long f = (first + k) % cap;
        out.push_back(ring_[2 * f]);
        out.push_back(ring_[2 * f + 1]);
    }
    return out;
}

void HeadlessAudioBackend::setKeepEverything(bool on) {
    if (on == settings_.keepEverything) return;
    // Taken before the flag changes, since samples reads ring_ according to the current mode.
    std::vector<float> kept = samples();
    settings_.keepEverything = on;
    if (on) {
        ring_ = std::move(kept);
        write_ = 0;
    } else {
        ring_.assign(2 * static_cast<std::size_t>(settings_.keepFrames), 0.0f);
        kept_ = 0;
        write_ = 0;
        long long frames = static_cast<long long>(kept.size() / 2);
        // Only the newest frames fit: of 10 kept frames with a capacity of 4, the first 6 are
        // skipped.
        long long skip = std::max(0LL, frames - settings_.keepFrames);
        for (long long f = skip; f < frames; ++f) keep(kept.data() + 2 * f, 1);
    }
}

void HeadlessAudioBackend::clear() {
    // In ring mode the buffer must keep its size, so the old frames stay in it but no longer count
    // once kept_ is 0.
    if (settings_.keepEverything) ring_.clear();
    write_ = 0;
    kept_ = 0;
    mixed_ = 0;
}

AudioMixer& installHeadlessAudio(Engine& engine, HeadlessAudioSettings settings) {
    auto backend = std::make_unique<HeadlessAudioBackend>(settings);
    return engine.setService(
        std::make_unique<AudioMixer>(engine, std::move(backend), settings.mixer));
}

HeadlessAudioBackend& headlessAudio(Engine& engine) {
    // The reference returned belongs to the mixer and is valid only as long as the mixer is.
    auto* backend = dynamic_cast<HeadlessAudioBackend*>(&engine.service<AudioMixer>().backend());
    if (!backend) throw MissingReference("the audio mixer has no headless backend");
    return *backend;
}

}  // namespace engine
