// The device's side of the mix: a copy of the game's voices that a device's own thread (or the
// browser's audio callback) mixes a little ahead of its playing, following the changes the game
// thread posts once a frame.
#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "engine/audio/voice_pool.hpp"

namespace engine {

struct DeviceMixerSettings {
    int rate = 48000;
    int voices = 64;  ///< as the game's mixer has
    /// How long a frame's changes may wait after the mixing thread first sees them, in frames,
    /// to keep their distance in game time from the frame before (two frames' sounds taken in
    /// one block stay a frame apart); 0 applies every change when it is seen.
    int holdFrames = 120;
};

/// What the mixing side did, for the host's figures and for tests.
struct DeviceMixerStats {
    long long framesPosted = 0;   ///< the game's frames handed over (endFrame)
    long long framesApplied = 0;  ///< those whose changes the mixing thread made
    long long commandsApplied = 0;
    long long framesMixed = 0;
    /// Sound mixed before each applied frame's changes and not yet played (what a sound started
    /// in that frame waits behind), in device frames: the sum and the most.
    long long aheadTotal = 0;
    int aheadMost = 0;
    /// The number of the last frame applied that started a sound one can hear, when that was
    /// mixed, and how much sound it waited behind; 0: none yet.
    long long lastSoundFrame = 0;
    std::chrono::steady_clock::time_point lastSoundMixedAt{};
    int lastSoundAhead = 0;
};

/// The game thread posts changes and hands them over once a frame, stamped with the game time
/// they belong to; the mixing thread takes them under a brief lock and mixes. Mixing allocates
/// nothing once the queues have grown to a frame's changes.
class DeviceMixer {
  public:
    explicit DeviceMixer(DeviceMixerSettings settings = {});
    DeviceMixer(const DeviceMixer&) = delete;
    DeviceMixer& operator=(const DeviceMixer&) = delete;

    int rate() const { return settings_.rate; }

    // The game thread.
    /// One change, part of the frame under way.
    void post(const VoiceCommand& command);
    /// Hands the frame's changes to the mixing side, stamped with the game time (in device
    /// frames since the start) at which they take effect. Returns the frame's number (1, 2, ...).
    long long endFrame(long long gameFrames);

    // The mixing thread.
    /// Mixes the next `frames` frames into `stereo` (interleaved, cleared first), making the
    /// changes handed over as their time comes. `waiting` is the sound mixed before and not yet
    /// played by the device, for the figures.
    void mix(float* stereo, int frames, int waiting);
    /// Places the next frame's changes afresh, where the mix is when they are seen (the device
    /// restarted after a pause or running dry); no change is dropped.
    void restart();

    // Any thread.
    DeviceMixerStats stats() const;

  private:
    struct Frame {
        long long number = 0;
        long long stamp = 0;       // game time, device frames
        std::size_t commands = 0;  // how many of the queue's commands belong to it
    };
    void take();
    bool applyDue(long long position, long long blockStart, int waiting);

    DeviceMixerSettings settings_;
    VoicePool voices_;
    // Game thread only.
    std::vector<VoiceCommand> posting_;
    long long framesPosted_ = 0;
    // Under the lock: handed over, not yet taken.
    mutable std::mutex lock_;
    std::vector<Frame> handedFrames_;
    std::vector<VoiceCommand> handedCommands_;
    DeviceMixerStats shared_;
    // Mixing thread only.
    std::vector<Frame> frames_;
    std::vector<VoiceCommand> commands_;
    std::size_t nextFrame_ = 0, nextCommand_ = 0;
    long long due_ = -1;  // where the next frame's changes go; -1: not placed yet
    bool anchored_ = false;
    long long anchorStamp_ = 0, anchorAt_ = 0;
    DeviceMixerStats own_;
};

}  // namespace engine
