#include "engine/audio/openal_backend.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// How often the feeding thread looks at the queue: a small part of a buffer's time.
constexpr auto kFeedInterval = std::chrono::microseconds(1000);

std::int16_t toPcm16(float v) {
    if (!(v == v)) return 0;  // NaN
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lrint(v * 32767.0f));
}

// OpenAL Soft takes its device's period (and the real-time priority of its mixing thread, which
// must not wait behind a busy machine any more than the feeding thread) only from a configuration
// file, which it reads when the process first opens a device. Unless the user names one of their
// own, a file asking for `settings`' period is named for that moment and removed once the device is
// open.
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
                                 "\nperiods = " + std::to_string(s.devicePeriods) +
                                 "\nrt-prio = 1\n";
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

namespace {

DeviceMixerSettings deviceMixerSettings(const OpenAlSettings& s) {
    DeviceMixerSettings d;
    d.rate = s.sampleRate;
    d.voices = AudioMixerSettings{}.voices;
    d.holdFrames = s.holdFrames;
    return d;
}

}  // namespace

OpenAlBackend::OpenAlBackend(OpenAlSettings settings)
    : settings_(settings), al_(std::make_unique<Al>()), device_(deviceMixerSettings(settings)) {
    const OpenAlSettings& s = settings_;
    if (s.sampleRate < 8000 || s.sampleRate > 192000)
        throw std::runtime_error("OpenAL rate must be 8000..192000 Hz, not " +
                                 std::to_string(s.sampleRate));
    if (s.bufferFrames < 16 || s.bufferFrames > s.sampleRate / 100)
        throw std::runtime_error("OpenAL buffers must hold 16 frames to 10 ms (" +
                                 std::to_string(s.sampleRate / 100) + " frames), not " +
                                 std::to_string(s.bufferFrames));
    if (s.queuedBuffers < 1 || s.queuedBuffers > 8)
        throw std::runtime_error("OpenAL queue must be 1..8 buffers, not " +
                                 std::to_string(s.queuedBuffers));
    if (s.devicePeriodFrames < 0 || s.devicePeriodFrames > s.sampleRate / 10 ||
        s.devicePeriods < 2 || s.devicePeriods > 8)
        throw std::runtime_error("OpenAL device periods must be 0..100 ms, 2..8 of them, not " +
                                 std::to_string(s.devicePeriodFrames) + " frames x " +
                                 std::to_string(s.devicePeriods));

    const PeriodRequest askedPeriod(s);  // until the constructor returns
    al_->device = alcOpenDevice(nullptr);
    if (!al_->device)
        throw std::runtime_error(
            "no OpenAL device opens (no sound hardware or sound server?); ALSOFT_DRIVERS=null "
            "gives one that discards the sound");
    // The game's own mixer feeds one stereo stream: the context needs one source and no effect
    // sends (every send adds mixing state to each of the context's voices).
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 s.sampleRate,
                                 ALC_REFRESH,
                                 s.sampleRate / s.bufferFrames,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 0,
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
    // The device takes a whole period at a time from the queue: a buffer more than a period
    // stays queued, so that one is left while the next is mixed.
    const int period = devicePeriodFrames();
    queuedBuffers_ = std::max(s.queuedBuffers, (period + s.bufferFrames - 1) / s.bufferFrames + 1);
    al_->allBuffers.resize(static_cast<std::size_t>(queuedBuffers_) + 1);
    alGenBuffers(static_cast<ALsizei>(al_->allBuffers.size()), al_->allBuffers.data());
    if (alGetError() != AL_NO_ERROR) {
        al_->allBuffers.clear();
        throw std::runtime_error("OpenAL gives no buffers to queue");
    }
    al_->freeBuffers = al_->allBuffers;
    al_->mix.resize(2 * static_cast<std::size_t>(s.bufferFrames));
    al_->pcm.resize(2 * static_cast<std::size_t>(s.bufferFrames));
    // The context is current for the whole process: from here on only the feeding thread
    // calls OpenAL's source and buffer functions.
    feeder_ = std::thread([this] { feed(); });
}

OpenAlBackend::~OpenAlBackend() {
    running_ = false;
    wake_.notify_all();
    if (feeder_.joinable()) feeder_.join();
}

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
    if (!alcIsExtensionPresent(al_->device, "ALC_SOFT_device_clock")) return -1;
    auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(
        alcGetProcAddress(al_->device, "alcGetInteger64vSOFT"));
    if (!get) return -1;
    ALCint64SOFT ns = -1;
    get(al_->device, ALC_DEVICE_LATENCY_SOFT, 1, &ns);
    return ns < 0 ? -1 : static_cast<double>(ns) * 1e-9;
}

OpenAlStats OpenAlBackend::stats() const {
    OpenAlStats s;
    {
        std::lock_guard<std::mutex> hold(statsLock_);
        s = stats_;
    }
    s.mix = device_.stats();
    return s;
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

void OpenAlBackend::detachAll() {
    alSourceStop(al_->source);  // every queued buffer now counts as processed
    reclaim();
    // Should the driver keep any, detach them all the same: the source starts again empty.
    alSourcei(al_->source, AL_BUFFER, 0);
    for (const auto& q : al_->queued) al_->freeBuffers.push_back(q.first);
    al_->queued.clear();
    al_->started = false;
}

void OpenAlBackend::pauseDevice(bool paused) {
    if (!alcIsExtensionPresent(al_->device, "ALC_SOFT_pause_device")) return;
    auto call = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
        alcGetProcAddress(al_->device, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (call) call(al_->device);
}

void OpenAlBackend::fill() {
    reclaim();
    ALint state = AL_INITIAL;
    alGetSourcei(al_->source, AL_SOURCE_STATE, &state);
    const bool ranDry = state != AL_PLAYING && al_->started;
    if (ranDry) {
        detachAll();
        device_.restart();
    }
    int waiting = al_->started ? waitingFrames() : 0;
    const int frames = settings_.bufferFrames;
    long long queued = 0;
    while (waiting < queuedFrames() && !al_->freeBuffers.empty()) {
        device_.mix(al_->mix.data(), frames, waiting);
        for (int i = 0; i < 2 * frames; ++i) al_->pcm[i] = toPcm16(al_->mix[i]);
        const ALuint buffer = al_->freeBuffers.back();
        alGetError();
        alBufferData(buffer, AL_FORMAT_STEREO16, al_->pcm.data(),
                     frames * 2 * static_cast<ALsizei>(sizeof(std::int16_t)), settings_.sampleRate);
        alSourceQueueBuffers(al_->source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) break;
        al_->freeBuffers.pop_back();
        al_->queued.emplace_back(buffer, frames);
        waiting += frames;
        ++queued;
    }
    if (!al_->started && !al_->queued.empty()) {
        alSourcePlay(al_->source);
        al_->started = true;
    }
    std::lock_guard<std::mutex> hold(statsLock_);
    stats_.underruns += ranDry ? 1 : 0;
    stats_.buffersQueued += queued;
    stats_.framesQueued += queued * frames;
    stats_.waitingFrames = waiting;
}

void OpenAlBackend::feed() {
    // A busy machine may leave a thread of normal priority waiting longer than the queue lasts:
    // the feeding thread asks for the lowest real-time priority, as the device's own mixing
    // thread does, and stays as it is where the system refuses (it sleeps between fills, so it
    // takes a core for a few microseconds a millisecond).
    sched_param realTime{};
    realTime.sched_priority = 1;
    pthread_setschedparam(pthread_self(), SCHED_RR, &realTime);
    bool devicePaused = false;
    while (running_) {
        if (pauseAsked_) {
            if (!devicePaused) {
                detachAll();
                pauseDevice(true);
                devicePaused = true;
                std::lock_guard<std::mutex> hold(statsLock_);
                stats_.waitingFrames = 0;
            }
            std::unique_lock<std::mutex> wait(wakeLock_);
            wake_.wait_for(wait, std::chrono::milliseconds(100),
                           [this] { return !pauseAsked_ || !running_; });
            continue;
        }
        if (devicePaused) {
            pauseDevice(false);
            devicePaused = false;
            device_.restart();
        }
        fill();
        std::this_thread::sleep_for(kFeedInterval);
    }
}

void OpenAlBackend::setPaused(bool paused) {
    {
        std::lock_guard<std::mutex> hold(wakeLock_);
        pauseAsked_ = paused;
    }
    wake_.notify_all();
}

void OpenAlBackend::advance(AudioMixer& mixer, long long frames) {
    mixer.skip(frames);
    device_.endFrame(gameFrames_);
    gameFrames_ += frames;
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
