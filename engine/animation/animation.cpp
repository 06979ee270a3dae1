/*
 * Plays named clips, one at a time, from states that each hold a clip, a playhead and a binding to
 * the objects it moves. play() picks the current state and turns advancing on; onAdvance() then
 * moves the playhead, applies the pose and sends the events crossed, in that order. Each play or
 * stop raises the state's `plays_`, which is how an advance notices that a callback changed
 * playback under it.
 */
#include "engine/animation/animation.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/animation/animation_assets.hpp"
#include "engine/core/engine.hpp"

namespace engine {

Animation::Animation(const Animation& other)
    : Component(other),
      clips(other.clips),
      clip(other.clip),
      playAutomatically(other.playAutomatically),
      loadedFiles_(other.loadedFiles_) {
    // States are built anew around the shared clips, so the copy has its own playheads and
    // bindings and no current clip.
    for (const auto& s : other.states_) {
        auto copy = std::make_unique<AnimationState>(s->clip_);
        copy->speed_ = s->speed_;
        copy->wrap_ = s->wrap_;
        states_.push_back(std::move(copy));
    }
}

void Animation::loadClips() {
    if (clips == loadedFiles_) return;
    for (const std::string& file : clips) {
        if (std::find(loadedFiles_.begin(), loadedFiles_.end(), file) != loadedFiles_.end())
            continue;
        std::shared_ptr<const AnimationClip> loaded;
        try {
            loaded = AnimationAssets::of(engine()).clip(file);
        } catch (const AnimationFileError& e) {
            engine().log(describe() + ": " + e.what() + " (the clip is left out)",
                         LogLevel::Warning);
            continue;
        }
        if (lookup(loaded->name))
            engine().log(describe() + ": " + file + " holds a second clip named '" + loaded->name +
                             "'; it replaces the first",
                         LogLevel::Warning);
        addClip(std::move(loaded));
    }
    // Refused files are recorded too, so a bad file warns once instead of at every lookup. States
    // of files since removed from `clips` remain.
    loadedFiles_ = clips;
}

AnimationState* Animation::lookup(std::string_view name) const {
    for (const auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

AnimationState* Animation::findState(std::string_view name) {
    loadClips();
    return lookup(name);
}

AnimationState& Animation::state(std::string_view name) {
    if (AnimationState* s = findState(name)) return *s;
    throw MissingReference("clip '" + std::string(name) + "' of " + describe());
}

std::size_t Animation::clipCount() {
    loadClips();
    return states_.size();
}

// Replacing a clip reuses its state object, so references to it stay valid. Its speed is kept, but
// the wrap mode comes from the new clip, and the binding is dropped because it was made for the
// old one.
AnimationState& Animation::addClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) throw std::invalid_argument("addClip on " + describe() + ": no clip given");
    for (const auto& s : states_) {
        if (s->name() != clip->name) continue;
        halt(*s);
        if (current_ == s.get()) current_ = nullptr;
        s->clip_ = std::move(clip);
        s->wrap_ = s->clip_->wrap;
        s->binding_.unbind();
        return *s;
    }
    states_.push_back(std::make_unique<AnimationState>(std::move(clip)));
    return *states_.back();
}

void Animation::traceClip(std::string_view action, const AnimationState& s) {
    if (auto ev = engine().trace().event(trace_events::clip, &gameObject()))
        ev.str("action", action).str("clip", s.name()).num("speed", s.speed());
}

void Animation::halt(AnimationState& s) {
    s.playing_ = false;
    ++s.plays_;
    s.head_.reset(0);
}

bool Animation::play(const std::string& name) {
    AnimationState* s = findState(name);
    if (!s) {
        engine().log(describe() + ": no clip named '" + name + "' to play", LogLevel::Warning);
        return false;
    }
    for (const auto& other : states_) {
        if (other.get() == s || !other->playing_) continue;
        // Cut short: what it moved goes back to where it started, not left halfway.
        other->binding_.apply(*other->clip_, other->speed_ < 0 ? other->length() : 0.0f);
        halt(*other);
    }
    // A restart of a 2 s clip begins at 0, or at 2 when its speed is negative.
    if (s->playing_)
        s->head_.reset(s->speed_ < 0 ? s->length() : 0);
    else
        s->head_.pinned = 0;
    s->playing_ = true;
    ++s->plays_;
    // Needed at each play, since onAdvance() switches itself off once nothing plays.
    setAdvancing(true);
    // Bound at play time: the objects below may have changed since the last play.
    if (!s->binding_.complete()) s->binding_.bind(*s->clip_, gameObject());
    current_ = s;
    traceClip("play", *s);
    return true;
}

void Animation::stop() {
    for (const auto& s : states_) {
        if (s->playing_) traceClip("stop", *s);
        halt(*s);
    }
    current_ = nullptr;
}

void Animation::stop(const std::string& name) {
    AnimationState* s = findState(name);
    if (!s) return;
    if (s->playing_) traceClip("stop", *s);
    halt(*s);
    if (current_ == s) current_ = nullptr;
}

bool Animation::isPlaying() const {
    return current_ && current_->playing_;
}

bool Animation::isPlaying(std::string_view name) const {
    const AnimationState* s = lookup(name);
    return s && s->playing_;
}

void Animation::onEnable() {
    if (playAutomatically && !clip.empty()) play(clip);
}

void Animation::onAdvance(double dt) {
    AnimationState* s = current_;
    if (!s || !s->playing_) {
        setAdvancing(false);  // nothing plays until the next play
        return;
    }
    // Held here: an event may replace the clip while its events are being sent.
    std::shared_ptr<const AnimationClip> clip = s->clip_;
    // Taken before the pose is applied, as that can switch objects and so run code that plays or
    // stops this state.
    const unsigned plays = s->plays_;
    crossed_.clear();
    // Clip time moves by dt times speed: a 0.1 s frame at speed -2 goes back 0.2 s.
    bool ended = s->head_.advance(dt * s->speed_, clip->length, s->wrap_, clip->events, crossed_);
    s->binding_.apply(*clip, s->time());
    if (s->plays_ != plays) return;  // switching an object played or stopped something
    // `plays_` stays untouched here, or the loop below would drop the final events. Clearing
    // `current_` first lets an event handler see the clip as ended and start another.
    if (ended) {
        // Rests on its last pose, rewound for the next play; the events it crossed still fire.
        s->playing_ = false;
        s->head_.reset(0);
        if (current_ == s) current_ = nullptr;
    }
    for (std::size_t i = 0; i < crossed_.size(); ++i) {
        // Checked before each event, because the previous one may have destroyed or disabled this
        // component, or replayed or stopped the clip; the remaining events are then dropped.
        if (destroyed() || !isActiveAndEnabled() || s->plays_ != plays) break;
        events_.send(*this, *clip, clip->events[crossed_[i]]);
    }
}

}  // namespace engine
