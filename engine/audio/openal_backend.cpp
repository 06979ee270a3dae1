#include "engine/audio/openal_backend.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#include <AL/efx.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/audio/headless_audio.hpp"

namespace engine {

namespace {

// A sound's onset: a buffer above about -60 dB that is at least twice as loud at its peak as the
// buffer before it (a new sound's attack, over silence or over the tail of an older one).
constexpr float kOnsetLevel = 1e-3f;
constexpr float kOnsetRise = 2.0f;
// Enough buffers for the longest frame the hosts allow (0.1 s) plus the queue's margin.
constexpr std::size_t kMaxBuffers = 64;

std::int16_t toPcm16(float v) {
    if (!(v == v)) return 0;  // NaN
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lrint(v * 32767.0f));
}

#ifndef __EMSCRIPTEN__
// OpenAL Soft takes its device's period only from a configuration file, which it reads when the
// process first opens a device. Unless the user names one of their own, a file asking for
// `settings`' period is named for that moment and removed once the device is open.
class PeriodRequest {
  public:
    explicit PeriodRequest(const OpenAlSettings& s) {
        if (s.devicePeriodFrames <= 0 || std::getenv("ALSOFT_CONF")) return;
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        // A name of its own, made by mkstemp: nothing else's file is followed or overwritten.
        std::string name = (dir / "quindrel-openal-XXXXXX").string();
        const int fd = mkstemp(name.data());
        if (fd < 0) return;
        file_ = name;
        const std::string text = "[general]\nfrequency = " + std::to_string(s.sampleRate) +
                                 "\nperiod_size = " + std::to_string(s.devicePeriodFrames) +
                                 "\nperiods = " + std::to_string(s.devicePeriods) + "\n";
        const bool written =
            write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (!written || setenv("ALSOFT_CONF", file_.c_str(), 0) != 0) {
            std::filesystem::remove(file_, ec);
            file_.clear();
        }
    }
    ~PeriodRequest() {
        if (file_.empty()) return;
        unsetenv("ALSOFT_CONF");
        std::error_code ec;
        std::filesystem::remove(file_, ec);
    }
    PeriodRequest(const PeriodRequest&) = delete;
    PeriodRequest& operator=(const PeriodRequest&) = delete;

  private:
    std::string file_;
};
#endif

}  // namespace

struct OpenAlBackend::Al {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    std::vector<ALuint> allBuffers;
    std::vector<ALuint> freeBuffers;
    std::deque<std::pair<ALuint, int>> queued;  // buffer and its frames, oldest first
    std::vector<float> mix;
    std::vector<std::int16_t> pcm;
    bool started = false;
    float lastPeak = 0;

    void makeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    ~Al() {
        if (context) {
            makeCurrent();
            if (source) {
                alSourceStop(source);
                alSourcei(source, AL_BUFFER, 0);
                alDeleteSources(1, &source);
            }
            if (!allBuffers.empty())
                alDeleteBuffers(static_cast<ALsizei>(allBuffers.size()), allBuffers.data());
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

OpenAlBackend::OpenAlBackend(OpenAlSettings settings)
    : settings_(settings), al_(std::make_unique<Al>()) {
    const OpenAlSettings& s = settings_;
    if (s.sampleRate < 8000 || s.sampleRate > 192000)
        throw std::runtime_error("OpenAL rate must be 8000..192000 Hz, not " +
                                 std::to_string(s.sampleRate));
    if (s.bufferFrames < 16 || s.bufferFrames > s.sampleRate / 100)
        throw std::runtime_error("OpenAL buffers must hold 16 frames to 10 ms (" +
                                 std::to_string(s.sampleRate / 100) + " frames), not " +
                                 std::to_string(s.bufferFrames));
    if (s.leadBuffers < 0 || s.leadBuffers > 8)
        throw std::runtime_error("OpenAL lead must be 0..8 buffers, not " +
                                 std::to_string(s.leadBuffers));
    if (s.devicePeriodFrames < 0 || s.devicePeriodFrames > s.sampleRate / 10 ||
        s.devicePeriods < 2 || s.devicePeriods > 8)
        throw std::runtime_error("OpenAL device periods must be 0..100 ms, 2..8 of them, not " +
                                 std::to_string(s.devicePeriodFrames) + " frames x " +
                                 std::to_string(s.devicePeriods));
    if (s.maxAheadFrames < s.bufferFrames)
        throw std::runtime_error("OpenAL maxAheadFrames must be at least one buffer (" +
                                 std::to_string(s.bufferFrames) + " frames)");

#ifndef __EMSCRIPTEN__
    const PeriodRequest askedPeriod(s);  // until the constructor returns
#endif
    al_->device = alcOpenDevice(nullptr);
    if (!al_->device)
        throw std::runtime_error(
            "no OpenAL device opens (no sound hardware or sound server?); ALSOFT_DRIVERS=null "
            "gives one that "
            "discards the sound");
    // The game's own mixer feeds one stereo stream: the context needs one source and no effect
    // sends (every send adds mixing state to each of the context's voices).
    // Emscripten's OpenAL over Web Audio refuses a context asked for a refresh rate or effect
    // sends: it has neither.
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 s.sampleRate,
#ifndef __EMSCRIPTEN__
                                 ALC_REFRESH,
                                 s.sampleRate / s.bufferFrames,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 0,
#endif
                                 ALC_MONO_SOURCES,
                                 0,
                                 ALC_STEREO_SOURCES,
                                 1,
                                 0};
    al_->context = alcCreateContext(al_->device, attributes);
    if (!al_->context || !alcMakeContextCurrent(al_->context))
        throw std::runtime_error("the OpenAL device '" + deviceName() + "' gives no context at " +
                                 std::to_string(s.sampleRate) + " Hz");
    alGetError();
    alGenSources(1, &al_->source);
    if (alGetError() != AL_NO_ERROR) throw std::runtime_error("OpenAL gives no source to play on");
    // A plain stereo stream: no distance, no position, no pitch of its own.
    alSourcei(al_->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(al_->source, AL_POSITION, 0, 0, 0);
    alSourcef(al_->source, AL_ROLLOFF_FACTOR, 0);
    // The device mixes a whole period at a time from the queue, so the queue swings by a period
    // between two frames: the lead makes room for it, and the limit for the lead.
    const int period = devicePeriodFrames();
    leadBuffers_ = std::max(s.leadBuffers, (period + s.bufferFrames - 1) / s.bufferFrames);
    maxLeadBuffers_ = std::min(8, 2 * std::max(1, leadBuffers_));
    maxAhead_ = std::max(s.maxAheadFrames, leadFrames());
    al_->mix.resize(2 * static_cast<std::size_t>(s.bufferFrames));
    al_->pcm.resize(2 * static_cast<std::size_t>(s.bufferFrames));
}

OpenAlBackend::~OpenAlBackend() = default;

std::string OpenAlBackend::deviceName() const {
    const ALCchar* name = alcGetString(al_->device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

int OpenAlBackend::devicePeriodFrames() const {
    ALCint rate = 0, refresh = 0;
    alcGetIntegerv(al_->device, ALC_FREQUENCY, 1, &rate);
    alcGetIntegerv(al_->device, ALC_REFRESH, 1, &refresh);
    return refresh > 0 ? rate / refresh : 0;
}

double OpenAlBackend::deviceLatencySeconds() const {
#ifdef __EMSCRIPTEN__
    return -1;
#else
    if (!alcIsExtensionPresent(al_->device, "ALC_SOFT_device_clock")) return -1;
    auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(
        alcGetProcAddress(al_->device, "alcGetInteger64vSOFT"));
    if (!get) return -1;
    ALCint64SOFT ns = -1;
    get(al_->device, ALC_DEVICE_LATENCY_SOFT, 1, &ns);
    return ns < 0 ? -1 : static_cast<double>(ns) * 1e-9;
#endif
}

void OpenAlBackend::reclaim() {
    ALint processed = 0;
    alGetSourcei(al_->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !al_->queued.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(al_->source, 1, &buffer);
        al_->queued.pop_front();
        al_->freeBuffers.push_back(buffer);
    }
}

int OpenAlBackend::waitingFrames() const {
    long long total = 0;
    for (const auto& q : al_->queued) total += q.second;
    // The offset counts from the first buffer still queued, so it may include buffers finished
    // since reclaim(); those are still in `queued` too.
    ALint offset = 0;
    alGetSourcei(al_->source, AL_SAMPLE_OFFSET, &offset);
    return static_cast<int>(std::max(0LL, total - offset));
}

float OpenAlBackend::queue(const float* stereo, int frames) {
    if (al_->freeBuffers.empty()) {
        if (al_->allBuffers.size() >= kMaxBuffers) {
            stats_.framesDropped += frames;
            return 0;
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            stats_.framesDropped += frames;
            return 0;
        }
        al_->allBuffers.push_back(buffer);
        al_->freeBuffers.push_back(buffer);
    }
    ALuint buffer = al_->freeBuffers.back();
    float peak = 0;
    for (int i = 0; i < 2 * frames; ++i) {
        al_->pcm[i] = stereo ? toPcm16(stereo[i]) : 0;
        if (stereo) peak = std::max(peak, std::fabs(stereo[i]));
    }
    alGetError();
    alBufferData(buffer, AL_FORMAT_STEREO16, al_->pcm.data(),
                 frames * 2 * static_cast<ALsizei>(sizeof(std::int16_t)), settings_.sampleRate);
    alSourceQueueBuffers(al_->source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        stats_.framesDropped += frames;
        return 0;
    }
    al_->freeBuffers.pop_back();
    al_->queued.emplace_back(buffer, frames);
    ++stats_.buffersQueued;
    stats_.framesQueued += frames;
    if (stereo) {
        if (peak > kOnsetLevel && peak >= kOnsetRise * al_->lastPeak)
            stats_.lastOnsetAdvance = stats_.advances;
        al_->lastPeak = peak;
    }
    return peak;
}

void OpenAlBackend::detachAll() {
    alSourceStop(al_->source);  // every queued buffer now counts as processed
    reclaim();
    // Should the driver keep any, detach them all the same: the source starts again empty.
    alSourcei(al_->source, AL_BUFFER, 0);
    for (const auto& q : al_->queued) al_->freeBuffers.push_back(q.first);
    al_->queued.clear();
}

#ifdef __EMSCRIPTEN__
// Emscripten's OpenAL has the device pause under these names only.
extern "C" void emscripten_alcDevicePauseSOFT(ALCdevice* device);
extern "C" void emscripten_alcDeviceResumeSOFT(ALCdevice* device);
#endif

void OpenAlBackend::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    al_->makeCurrent();
    if (paused) {
        detachAll();
        // The restart after the pause is no underrun.
        al_->started = false;
    }
#ifdef __EMSCRIPTEN__
    if (paused)
        emscripten_alcDevicePauseSOFT(al_->device);
    else
        emscripten_alcDeviceResumeSOFT(al_->device);
#else
    if (!alcIsExtensionPresent(al_->device, "ALC_SOFT_pause_device")) return;
    auto call = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
        alcGetProcAddress(al_->device, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (call) call(al_->device);
#endif
}

void OpenAlBackend::advance(AudioMixer& mixer, long long frames) {
    al_->makeCurrent();
    ++stats_.advances;
    reclaim();
    ALint state = AL_INITIAL;
    alGetSourcei(al_->source, AL_SOURCE_STATE, &state);
    const bool playing = state == AL_PLAYING;
    if (!playing && al_->started) {
        ++stats_.underruns;
        al_->started = false;
        // Frames come later here than the lead allows for: each underrun adds a buffer to it
        // (and to the sound let wait ahead), up to twice the lead first chosen.
        if (leadBuffers_ < maxLeadBuffers_) {
            ++leadBuffers_;
            maxAhead_ = std::max(maxAhead_, leadFrames());
        }
    }
    if (!playing && !al_->queued.empty()) detachAll();
    int ahead = playing ? waitingFrames() : 0;
    // More stale sound waits than this frame's sound could make up for by giving way: it is
    // dropped, and the queue starts again behind its lead.
    const bool flushing = playing && ahead - maxAhead_ >= frames;
    if (flushing) {
        detachAll();
        ++stats_.flushes;
    }
    if (!playing || flushing) {
        for (int i = 0; i < leadBuffers_; ++i) queue(nullptr, settings_.bufferFrames);
        ahead = leadFrames();
    }
    stats_.aheadFrames = ahead;

    // As much of the frame's sound as waits ahead beyond maxAhead_ gives way, oldest first:
    // mixed, so that voices keep to the game clock, and not queued.
    long long giveWay = std::min<long long>(frames, std::max(0, ahead - maxAhead_));
    bool sounded = false;
    while (frames > 0) {
        int n = static_cast<int>(std::min<long long>(frames, settings_.bufferFrames));
        if (giveWay > 0) n = static_cast<int>(std::min<long long>(n, giveWay));
        mixer.mix(al_->mix.data(), n);
        if (giveWay > 0) {
            giveWay -= n;
            stats_.framesDropped += n;
        } else {
            sounded = queue(al_->mix.data(), n) > 0 || sounded;
        }
        frames -= n;
    }
    if (flushing) {
        alSourcePlay(al_->source);
    } else if (!playing) {
        // A device that plays nothing waits idle for the first sound, so that a stall while
        // there is nothing to hear (a scene's first frames) does not run it dry.
        if (sounded) {
            alSourcePlay(al_->source);
            al_->started = true;
        } else {
            detachAll();
            stats_.aheadFrames = 0;
        }
    }
    stats_.waitingFrames = waitingFrames();
}

AudioMixer& installOpenAlAudio(Engine& engine, OpenAlSettings settings) {
    std::unique_ptr<AudioBackend> backend;
    try {
        backend = std::make_unique<OpenAlBackend>(settings);
    } catch (const std::exception& e) {
        engine.log(std::string("audio: ") + e.what() + "; the game runs silent", LogLevel::Warning);
        HeadlessAudioSettings silent;
        silent.sampleRate = settings.sampleRate;
        silent.keepFrames = 0;
        backend = std::make_unique<HeadlessAudioBackend>(silent);
    }
    return engine.setService(std::make_unique<AudioMixer>(engine, std::move(backend)));
}

OpenAlBackend* openAlBackend(Engine& engine) {
    auto* mixer = engine.findService<AudioMixer>();
    return mixer ? dynamic_cast<OpenAlBackend*>(&mixer->backend()) : nullptr;
}

}  // namespace engine
