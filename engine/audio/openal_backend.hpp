// The desktop sound device: the engine's mix queued on one OpenAL streaming source, in short
// buffers. Lacks: positional (3D) sound, reopening a device that goes away, a second output.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_mixer.hpp"

namespace engine {

struct OpenAlSettings {
    int sampleRate = 48000;
    /// Frames per queued buffer: at most 10 ms of sound, so a sound started in a frame is queued
    /// in that frame's own buffers.
    int bufferFrames = 480;
    /// Buffers of silence put ahead when playback starts or restarts: the margin a late frame
    /// has before the device runs dry. At least the device's own period is put ahead, as the
    /// device takes a whole period at a time.
    int leadBuffers = 1;
    /// When more sound than this waits unplayed at a frame's mix, the game clock has run ahead of
    /// the device (a scripted run faster than real time, a long stall): the waiting sound is
    /// dropped, so that the newest sound plays next and the delay stays short. Raised to the
    /// lead plus a device period plus two buffers when that is more.
    int maxWaitingFrames = 3 * 480;
};

/// What the device did, for the host's figures and for tests.
struct OpenAlStats {
    long long advances = 0;
    long long buffersQueued = 0;
    long long framesQueued = 0;
    /// The device ran dry (a frame came later than the queue lasted) and was restarted.
    long long underruns = 0;
    /// Waiting sound dropped because the game ran ahead of the device.
    long long flushes = 0;
    /// Frames mixed but not queued: one frame's sound longer than every buffer together.
    long long framesDropped = 0;
    /// The number of the advance that last queued a sound's onset (a buffer at least twice as
    /// loud as the one before, over silence or an older sound's tail); 0: none.
    long long lastOnsetAdvance = 0;
    /// Frames queued and not yet played, right after the last advance.
    int waitingFrames = 0;
};

/// Plays the mix on the system's default OpenAL device. advance() runs on the frame thread: it
/// takes back the buffers the device has played, mixes the frame's game time in buffers of
/// `bufferFrames` (16-bit stereo) and queues them at once; there is no audio thread of ours.
/// Voices therefore follow the game clock, and the device's delay is what waits in the queue.
class OpenAlBackend : public AudioBackend {
  public:
    /// Opens the default device and a context at `sampleRate`. Throws std::runtime_error saying
    /// why when no device opens (no sound hardware: set ALSOFT_DRIVERS=null for a device that
    /// discards the sound) or the settings are out of range.
    explicit OpenAlBackend(OpenAlSettings settings = {});
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    int sampleRate() const override { return settings_.sampleRate; }
    void advance(AudioMixer& mixer, long long frames) override;
    /// Stops the source with what it has queued and pauses the device (a browser's audio context
    /// is suspended); the next advance after the resume starts from the lead of silence.
    void setPaused(bool paused) override;
    bool paused() const { return paused_; }

    const OpenAlSettings& settings() const { return settings_; }
    /// The silence put ahead at a (re)start, in frames: whole buffers, at least a device period.
    int leadFrames() const { return leadBuffers_ * settings_.bufferFrames; }
    /// The waiting sound above which the queue is dropped (the settings' value or more).
    int maxWaitingFrames() const { return maxWaiting_; }
    const OpenAlStats& stats() const { return stats_; }
    /// The device as OpenAL names it.
    std::string deviceName() const;
    /// The device's own mixing period in frames (rate / ALC_REFRESH), as the driver reports it.
    int devicePeriodFrames() const;
    /// The driver's output delay in seconds (ALC_SOFT_device_clock); negative when not reported.
    double deviceLatencySeconds() const;

  private:
    struct Al;

    void reclaim();
    int waitingFrames() const;
    void flush();
    void queue(const float* stereo, int frames);

    OpenAlSettings settings_;
    int leadBuffers_ = 0;
    int maxWaiting_ = 0;
    OpenAlStats stats_;
    bool paused_ = false;
    std::unique_ptr<Al> al_;
};

/// Installs an AudioMixer on the OpenAL device and returns it. When no device opens, logs one
/// line and installs a mixer whose sound goes nowhere, so the game runs the same, silent.
AudioMixer& installOpenAlAudio(Engine& engine, OpenAlSettings settings = {});

/// The OpenAL backend of the engine's mixer; nullptr when there is no mixer or it is silent.
OpenAlBackend* openAlBackend(Engine& engine);

}  // namespace engine
