// The animator: a state machine of clips driven by parameters, animating its object and the
// objects below it (controller files: animator_controller.hpp).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.hpp"
#include "engine/animation/clip_playback.hpp"
#include "engine/core/component.hpp"

namespace engine {

class Animator : public Component {
  public:
    static constexpr std::string_view kType = "Animator";

    Animator() { setPhases(PhaseAdvance); }
    /// A copy has the controller, at its default states and parameter values.
    Animator(const Animator& other);

    /// The controller file, relative to the asset root; read when the component wakes.
    std::string controller;

    /// The key of a state name, for play(int) and currentStateHash.
    static int stringToHash(std::string_view name) { return animatorHash(name); }

    /// Uses a controller made in code in place of the `controller` file; states start at their
    /// defaults and parameters at theirs.
    void setController(std::shared_ptr<const AnimatorController> controller);
    bool hasController();

    /// Plays `state` of `layer` from `normalizedTime`, restarting it when it is the current one
    /// and ending any cross-fade. An unknown state or layer is a warning.
    void play(const std::string& state);
    void play(const std::string& state, int layer, float normalizedTime = 0);
    void play(int stateHash, int layer = 0, float normalizedTime = 0);

    /// Parameters. A name that is not in the controller, or of another type, is a warning.
    void setInteger(const std::string& name, int value);
    void setFloat(const std::string& name, float value);
    void setBool(const std::string& name, bool value);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    /// Parameter values; 0 or false for a name that is not there. getBool reads triggers too.
    int getInteger(std::string_view name) const;
    float getFloat(std::string_view name) const;
    bool getBool(std::string_view name) const;

    /// The name of the current state of `layer` (while cross-fading: the state being entered);
    /// empty without a controller.
    const std::string& currentState(int layer = 0) const;
    int currentStateHash(int layer = 0) const;
    /// Time in the current state over its clip's length; past 1 after the first pass.
    float currentNormalizedTime(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    int layerCount() const;

    /// A factor on every state's speed.
    float speed() const { return speed_; }
    void setSpeed(float speed);

  protected:
    void onWake() override { load(); }
    void onEnable() override;
    void onAdvance(double dt) override;

  private:
    struct Run {
        int state = -1;
        double elapsed = 0;  // clip seconds in the state, unwrapped
        Playhead head;       // the same time within the clip
    };
    struct LayerRun {
        Run current;
        Run previous;  // the state faded out of, while cross-fading
        float fade = 0;
        float fadeDuration = 0;
        std::vector<ClipBinding> bindings;  // by state
        // What the last advance applied: a state held at the end of its clip (at rest) is not
        // sampled again until it changes.
        int appliedState = -1;
        double appliedTime = -1;
    };

    void load();
    void restart();
    void enter(int layer, int state, float normalizedTime, float fadeDuration);
    void step(const AnimatorLayer& layer, Run& r, double dt, std::vector<std::uint32_t>& crossed);
    void tryTransitions(int layer);
    /// No transition of the layer can be taken until a parameter changes, and no exit time is
    /// still ahead.
    bool settledIn(int layer) const;
    /// Back on the advance list after a rest, the states' clocks caught up.
    void wake();
    /// Clip seconds the current state of `layer` ran on, unadvanced, while at rest.
    double restedSeconds(const LayerRun& run, int layer) const;
    bool holds(const AnimatorCondition& c) const;
    AnimatorParameter* parameter(const std::string& name, ParameterType type);
    const AnimatorParameter* findParameter(std::string_view name) const;
    const LayerRun* layerRun(int layer) const;
    void warnOnce(const std::string& key, const std::string& text);

    bool loadTried_ = false;
    std::string loadedFile_;
    bool enabledBefore_ = false;
    std::shared_ptr<const AnimatorController> ctrl_;
    std::vector<AnimatorParameter> params_;
    // Shared so that an advance keeps what it is working on when a hook or an event it runs
    // swaps the controller.
    std::shared_ptr<std::vector<LayerRun>> layers_;
    unsigned plays_ = 0;  // counts plays and controller changes, seen by a running advance
    float speed_ = 1;
    double restedAt_ = 0;  // the game time of the last advance before a rest
    std::vector<std::uint32_t> crossed_, crossedBefore_;
    std::vector<std::string> warned_;
    EventSender events_;
    std::string none_;
};

}  // namespace engine
