// The desktop sound device: a thread of its own mixes the game's voices a few milliseconds ahead
// of the device and queues them on one OpenAL streaming source in short buffers.
// Lacks: positional (3D) sound, reopening a device that goes away, a second output.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/device_mixer.hpp"

namespace engine {

struct OpenAlSettings {
    int sampleRate = 48000;
    /// Frames per queued buffer (at most 10 ms): the step in which the feeding thread mixes.
    int bufferFrames = 240;
    /// Buffers kept queued ahead of the device: the margin the feeding thread has when the
    /// system is slow to run it, and the delay every sound waits behind. At least the device's
    /// own period is kept, as the device takes a whole period at a time.
    int queuedBuffers = 3;
    /// The device's own mixing period asked for, and how many of them it buffers: OpenAL Soft
    /// mixes a whole period at a time, and its default (about 23 ms, three of them) is most of
    /// the delay between a queued sound and the speaker. Asked through OpenAL Soft's
    /// configuration when the user names no configuration file of their own (ALSOFT_CONF); 0
    /// leaves the device's choice.
    int devicePeriodFrames = 240;
    int devicePeriods = 2;
    /// How long a frame's sound may wait to keep its distance from the frame before
    /// (DeviceMixerSettings::holdFrames).
    int holdFrames = 120;
};

/// What the device did, for the host's figures and for tests.
struct OpenAlStats {
    long long buffersQueued = 0;
    long long framesQueued = 0;
    /// The device ran dry (the feeding thread came later than the queue lasted) and was
    /// restarted.
    long long underruns = 0;
    /// Frames queued and not yet played, after the feeding thread last filled the queue.
    int waitingFrames = 0;
    DeviceMixerStats mix;
};

/// Plays the game's voices on the system's default OpenAL device. The game thread only moves
/// its own voices on in advance() and hands the frame's changes over; the feeding thread wakes
/// every millisecond, takes back the buffers the device has played and mixes new ones
/// (16-bit stereo) until `queuedBuffers` wait, so a slow game frame never runs the device dry.
class OpenAlBackend : public AudioBackend {
  public:
    /// Opens the default device and a context at `sampleRate` and starts the feeding thread.
    /// Throws std::runtime_error saying why when no device opens (no sound hardware: set
    /// ALSOFT_DRIVERS=null for a device that discards the sound) or the settings are out of
    /// range.
    explicit OpenAlBackend(OpenAlSettings settings = {});
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    int sampleRate() const override { return settings_.sampleRate; }
    void advance(AudioMixer& mixer, long long frames) override;
    bool mixesOnItsOwn() const override { return true; }
    void post(const VoiceCommand& command) override { device_.post(command); }
    /// Stops the source with what it has queued and pauses the device; the voices wait where
    /// they are and go on after the resume.
    void setPaused(bool paused) override;
    bool paused() const { return pauseAsked_; }

    const OpenAlSettings& settings() const { return settings_; }
    /// The sound kept queued ahead of the device, in frames.
    int queuedFrames() const { return queuedBuffers_ * settings_.bufferFrames; }
    /// A copy of the figures so far (they change on the feeding thread).
    OpenAlStats stats() const;
    /// The device as OpenAL names it.
    std::string deviceName() const;
    /// The device's own mixing period in frames (rate / ALC_REFRESH), as the driver reports it.
    int devicePeriodFrames() const;
    /// The driver's output delay in seconds (ALC_SOFT_device_clock); negative when not reported.
    double deviceLatencySeconds() const;

  private:
    struct Al;

    void feed();
    void fill();
    void reclaim();
    int waitingFrames() const;
    void detachAll();
    void pauseDevice(bool paused);

    OpenAlSettings settings_;
    int queuedBuffers_ = 0;
    std::unique_ptr<Al> al_;
    DeviceMixer device_;
    long long gameFrames_ = 0;

    mutable std::mutex statsLock_;
    OpenAlStats stats_;  // the OpenAL part; the mix's comes from device_
    std::atomic<bool> pauseAsked_{false}, running_{true};
    std::mutex wakeLock_;
    std::condition_variable wake_;
    std::thread feeder_;
};

/// Installs an AudioMixer on the OpenAL device and returns it. When no device opens, logs one
/// line and installs a mixer whose sound goes nowhere, so the game runs the same, silent.
AudioMixer& installOpenAlAudio(Engine& engine, OpenAlSettings settings = {});

/// The OpenAL backend of the engine's mixer; nullptr when there is no mixer or it is silent.
OpenAlBackend* openAlBackend(Engine& engine);

}  // namespace engine
