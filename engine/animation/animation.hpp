// The animation player: plays one of its clips at a time on its object and the objects below it,
// and calls the clips' events on the object's script components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/clip_playback.hpp"
#include "engine/core/component.hpp"

namespace engine {

/// A clip of a player, with its own speed, time and wrap mode.
class AnimationState {
  public:
    explicit AnimationState(std::shared_ptr<const AnimationClip> clip)
        : clip_(std::move(clip)), wrap_(clip_->wrap) {}

    const std::string& name() const { return clip_->name; }
    const AnimationClip& clip() const { return *clip_; }

    /// Clip seconds per second; negative plays backwards.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    /// The time in the clip, in clip seconds. Setting it moves a playing clip there at once. A
    /// clip that plays once and has ended reads 0 again (as after stop()), not its length.
    float time() const { return static_cast<float>(head_.time); }
    void setTime(float time) { head_.reset(time); }
    float normalizedTime() const { return length() > 0 ? time() / length() : 0.0f; }
    float length() const { return clip_->length; }
    WrapMode wrapMode() const { return wrap_; }
    void setWrapMode(WrapMode mode) { wrap_ = mode; }
    bool isPlaying() const { return playing_; }

  private:
    friend class Animation;

    std::shared_ptr<const AnimationClip> clip_;
    Playhead head_;
    ClipBinding binding_;
    float speed_ = 1;
    WrapMode wrap_;
    bool playing_ = false;
    unsigned plays_ = 0;  // counts plays and stops, so that an advance sees them from its events
};

class Animation : public Component {
  public:
    static constexpr std::string_view kType = "Animation";

    Animation() { setPhases(PhaseAdvance); }
    /// A copy has the clips, speeds and wrap modes; nothing of it plays.
    Animation(const Animation& other);

    /// Clip files, relative to the asset root; read when the component wakes.
    std::vector<std::string> clips;
    /// The clip that play() and playAutomatically play.
    std::string clip;
    /// Plays `clip` whenever the component is enabled on an active object.
    bool playAutomatically = true;

    /// Plays the clip `name` and stops the others; one that was playing is set back to the pose
    /// it starts from, so that the parts it moved come to rest. A clip that is playing starts
    /// over (from its end when its speed is negative); one that is not starts from its state's
    /// time. Returns false, with a warning, when there is no such clip.
    bool play(const std::string& name);
    bool play() { return play(clip); }
    /// Stops every clip; their times go back to 0.
    void stop();
    void stop(const std::string& name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;

    /// The state of clip `name`; throws MissingReference when there is no such clip.
    AnimationState& state(std::string_view name);
    /// The state of clip `name`, or nullptr.
    AnimationState* findState(std::string_view name);
    float clipLength(std::string_view name) { return state(name).length(); }
    std::size_t clipCount();

    /// Adds a clip made in code, or replaces the one of the same name (which stops).
    AnimationState& addClip(std::shared_ptr<const AnimationClip> clip);

  protected:
    void onWake() override { loadClips(); }
    void onEnable() override;
    void onAdvance(double dt) override;

  private:
    void loadClips();
    AnimationState* lookup(std::string_view name) const;
    void traceClip(std::string_view action, const AnimationState& s);
    void halt(AnimationState& s);

    std::vector<std::string> loadedFiles_;  // the `clips` already read, refused ones included
    std::vector<std::unique_ptr<AnimationState>> states_;
    AnimationState* current_ = nullptr;
    std::vector<std::uint32_t> crossed_;
    EventSender events_;
};

}  // namespace engine
