/*
 * Carries the game's voice changes over to a second set of voices that another thread mixes.
 * Changes gather in a list of the game thread's own, and ending a frame moves them, with a count
 * and a time stamp, into queues under the lock. Each mix call takes those queues over, then
 * alternates between applying the frames due at the current position and summing voices up to the
 * next due position. Order is kept throughout, so commands can be matched to frames by count
 * alone.
 */
#include "engine/audio/device_mixer.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Decides only whether a command enters the last-sound figures; inaudible starts are applied to
// the voices all the same.
bool audible(const VoiceCommand& c) {
    const VoiceStart& v = c.voice;
    return c.kind == VoiceCommand::Kind::start && v.clip && !v.clip->empty() && !v.mute &&
           v.gain > 0 && v.volume > 0;
}

}  // namespace

DeviceMixer::DeviceMixer(DeviceMixerSettings settings)
    : settings_(settings), voices_(settings.voices, settings.rate) {
    if (settings.rate < 1000 || settings.rate > 768000 || settings.voices < 1 ||
        settings.voices > 4096 || settings.holdFrames < 0 || settings.holdFrames > settings.rate)
        throw std::invalid_argument(
            "device mixer settings out of range: " + std::to_string(settings.rate) + " Hz, " +
            std::to_string(settings.voices) + " voices, hold " +
            std::to_string(settings.holdFrames) + " frames");
}

void DeviceMixer::post(const VoiceCommand& command) {
    posting_.push_back(command);
}

long long DeviceMixer::endFrame(long long gameFrames) {
    const long long number = ++framesPosted_;
    {
        // Frame record and commands go in under one lock, so the mixing side can't take a count
        // without its commands.
        std::lock_guard<std::mutex> hold(lock_);
        handedFrames_.push_back({number, gameFrames, posting_.size()});
        handedCommands_.insert(handedCommands_.end(), posting_.begin(), posting_.end());
        shared_.framesPosted = number;
    }
    posting_.clear();
    return number;
}

void DeviceMixer::take() {
    // What was made goes first, so that the queues keep their size rather than grow.
    frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(nextFrame_));
    commands_.erase(commands_.begin(),
                    commands_.begin() + static_cast<std::ptrdiff_t>(nextCommand_));
    nextFrame_ = nextCommand_ = 0;
    std::lock_guard<std::mutex> hold(lock_);
    frames_.insert(frames_.end(), handedFrames_.begin(), handedFrames_.end());
    commands_.insert(commands_.end(), handedCommands_.begin(), handedCommands_.end());
    handedFrames_.clear();
    handedCommands_.clear();
}

// Applies the oldest queued frame if it is due at `position` and returns true, so the caller
// repeats until false. Example with a hold of 120: the last frame had stamp 4800 and went in at
// 1000, the block's start; the next has stamp 4880, so it is placed at 1080 and 80 frames are
// mixed first.
bool DeviceMixer::applyDue(long long position, long long blockStart, int waiting) {
    if (nextFrame_ >= frames_.size()) return false;
    const Frame& f = frames_[nextFrame_];
    if (frames_.back().stamp - f.stamp > settings_.holdFrames) {
        due_ = position;  // behind newer frames by more than the hold: stale, made at once
    } else if (due_ < 0) {
        // A frame keeps its distance in game time from the one before, but waits no longer
        // than the hold after it was first seen, and nothing goes back in time.
        const long long wanted = anchored_ ? anchorAt_ + (f.stamp - anchorStamp_) : position;
        // The inner max keeps the upper bound from falling below `position` late in a long block,
        // which std::clamp requires.
        due_ = std::clamp(wanted, position, std::max(position, blockStart + settings_.holdFrames));
    }
    if (due_ > position) return false;
    const std::size_t end = std::min(commands_.size(), nextCommand_ + f.commands);
    bool sounded = false;
    for (; nextCommand_ < end; ++nextCommand_) {
        const VoiceCommand& c = commands_[nextCommand_];
        sounded = sounded || audible(c);
        voices_.apply(c);
        ++own_.commandsApplied;
    }
    const int ahead = waiting + static_cast<int>(position - blockStart);
    ++own_.framesApplied;
    own_.aheadTotal += ahead;
    own_.aheadMost = std::max(own_.aheadMost, ahead);
    if (sounded) {
        own_.lastSoundFrame = f.number;
        own_.lastSoundMixedAt = std::chrono::steady_clock::now();
        own_.lastSoundAhead = ahead;
    }
    anchored_ = true;
    anchorStamp_ = f.stamp;
    anchorAt_ = position;
    due_ = -1;
    ++nextFrame_;
    return true;
}

void DeviceMixer::mix(float* stereo, int frames, int waiting) {
    if (frames <= 0) return;
    take();
    const long long start = own_.framesMixed;
    int done = 0;
    while (done < frames) {
        while (applyDue(start + done, start, waiting)) {
        }
        // Up to where the next frame's changes are due, or the block's end.
        int until = frames;
        // A due position past this block stays in `due_` for a later call. Here it is beyond
        // `done`, so the loop advances.
        if (due_ >= 0 && due_ < start + frames) until = static_cast<int>(due_ - start);
        voices_.mix(stereo + 2 * done, until - done);
        done = until;
    }
    own_.framesMixed += frames;
    std::lock_guard<std::mutex> hold(lock_);
    // The game thread writes this count straight into `shared_`; `own_` never holds it, so it must
    // survive the copy.
    const long long posted = shared_.framesPosted;
    shared_ = own_;
    shared_.framesPosted = posted;
}

void DeviceMixer::restart() {
    anchored_ = false;
    due_ = -1;
}

DeviceMixerStats DeviceMixer::stats() const {
    std::lock_guard<std::mutex> hold(lock_);
    return shared_;
}

}  // namespace engine
