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
    int bufferFrames = 240;
    /// Buffers of silence put ahead when playback starts or restarts: the margin a late frame
    /// has before the device runs dry, and so the delay every sound waits behind. At least the
    /// device's own period is put ahead, as the device takes a whole period at a time; each
    /// underrun adds a buffer, up to twice that.
    int leadBuffers = 2;
    /// The device's own mixing period asked for, and how many of them it buffers: OpenAL Soft
    /// mixes a whole period at a time, and its default (about 23 ms, three of them) is most of
    /// the delay between a queued sound and the speaker. Asked through OpenAL Soft's
    /// configuration when the user names no configuration file of their own (ALSOFT_CONF); 0
    /// leaves the device's choice.
    int devicePeriodFrames = 240;
    int devicePeriods = 2;
    /// The sound that may wait ahead of a frame's new sound. When more waits (the game clock
    /// ran ahead of the device: a scripted run faster than real time, a stall that ended), as
    /// much of the oldest part of the frame's sound gives way, so that the newest sound plays
    /// next and the delay stays short. Raised to the lead when that is more.
    int maxAheadFrames = 480;
};

/// What the device did, for the host's figures and for tests.
struct OpenAlStats {
    long long advances = 0;
    long long buffersQueued = 0;
    long long framesQueued = 0;
    /// The device ran dry (a frame came later than the queue lasted) and was restarted. A
    /// device with nothing to play waits idle, which is no underrun.
    long long underruns = 0;
    /// The queue dropped and started again: more stale sound waited than a frame's sound could
    /// make up for by giving way (frames far faster than real time, a long stall that ended).
    long long flushes = 0;
    /// Frames mixed but not queued: the oldest of a frame's sound that gave way to keep the
    /// queue short, or one frame's sound longer than every buffer together.
    long long framesDropped = 0;
    /// The number of the advance that last queued a sound's onset (a buffer at least twice as
    /// loud as the one before, over silence or an older sound's tail); 0: none.
    long long lastOnsetAdvance = 0;
    /// Frames queued and not yet played, right before the last advance queued its sound (what
    /// a sound started in that frame waits behind) and right after.
    int aheadFrames = 0;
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
    /// The silence put ahead at a (re)start, in frames: whole buffers, at least a device period,
    /// more after underruns.
    int leadFrames() const { return leadBuffers_ * settings_.bufferFrames; }
    /// The most sound left ahead of a frame's sound (the settings' value or more).
    int maxAheadFrames() const { return maxAhead_; }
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
    void detachAll();
    /// Queues `frames` of `stereo` (silence when null); returns the block's peak level.
    float queue(const float* stereo, int frames);

    OpenAlSettings settings_;
    int leadBuffers_ = 0, maxLeadBuffers_ = 0;
    int maxAhead_ = 0;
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
