/*
 * Plays an animator controller on a game object. load() fetches the controller and restart() sets
 * up the parameters and one run record per layer; onAdvance then steps the states, tries
 * transitions or carries on a fade, writes poses and sends the events crossed. Once nothing would
 * change by itself the animator stops advancing, and wake() later adds the time it sat out, so
 * setSpeed, enter and parameter call it before a change. restart() and play() raise plays_, which
 * tells a running onAdvance that its work has been replaced.
 */
#include "engine/animation/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_assets.hpp"
#include "engine/core/engine.hpp"

namespace engine {

// The copy shares the loaded controller but gets its own layers and default parameters, since run
// records hold bindings made for the original's object.
Animator::Animator(const Animator& other)
    : Component(other),
      controller(other.controller),
      loadTried_(other.loadTried_),
      loadedFile_(other.loadedFile_),
      ctrl_(other.ctrl_),
      speed_(other.speed_) {
    if (ctrl_) restart();
}

// Reads again only when the controller name differs from the one last tried. loadTried_ is set
// before the attempt, so a failing file is not read on each call.
void Animator::load() {
    if (loadTried_ && controller == loadedFile_) return;
    loadTried_ = true;
    loadedFile_ = controller;
    if (controller.empty()) return;
    try {
        ctrl_ = AnimationAssets::of(engine()).controller(controller);
    } catch (const AnimationFileError& e) {
        ctrl_ = nullptr;
        engine().log(describe() + ": " + e.what() + " (the animator has no controller)",
                     LogLevel::Warning);
    }
    restart();
}

// Recording the present file name as tried keeps load() from replacing the given controller; a
// later change of that name makes load() read the new file.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    loadTried_ = true;
    loadedFile_ = controller;
    ctrl_ = std::move(c);
    restart();
}

bool Animator::hasController() {
    load();
    return ctrl_ != nullptr;
}

void Animator::restart() {
    setAdvancing(true);  // from the default states: no clock to catch up
    ++plays_;
    params_ = ctrl_ ? ctrl_->parameters : std::vector<AnimatorParameter>{};
    // A new vector rather than a cleared one: an onAdvance in progress still has references into
    // the old one.
    auto layers = std::make_shared<std::vector<LayerRun>>();
    if (ctrl_) {
        layers->resize(ctrl_->layers.size());
        for (std::size_t l = 0; l < ctrl_->layers.size(); ++l) {
            (*layers)[l].bindings.resize(ctrl_->layers[l].states.size());
            (*layers)[l].current.state = ctrl_->layers[l].defaultState;
        }
    }
    layers_ = std::move(layers);
}

void Animator::onEnable() {
    // Switched off and on again, an animator starts over, as a freshly loaded one would.
    if (enabledBefore_ && ctrl_) restart();
    enabledBefore_ = true;
}

void Animator::warnOnce(const std::string& key, const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    engine().log(text, LogLevel::Warning);
}

const Animator::LayerRun* Animator::layerRun(int layer) const {
    if (!ctrl_ || !layers_ || layer < 0 || layer >= static_cast<int>(layers_->size()))
        return nullptr;
    return &(*layers_)[layer];
}

int Animator::layerCount() const {
    return layers_ ? static_cast<int>(layers_->size()) : 0;
}

// Callers have checked layer and state. normalizedTime counts in durations of the state: 0.5 of a
// 2 second state starts 1 second in. Without a fade duration, a fade still going on is dropped.
void Animator::enter(int layer, int state, float normalizedTime, float fadeDuration) {
    // Comes before the state changes, as the time rested belongs to the outgoing state and is
    // scaled by its speed.
    wake();
    LayerRun& run = (*layers_)[layer];
    const AnimatorState& st = ctrl_->layers[layer].states[state];
    if (fadeDuration > 0 && run.current.state >= 0) {
        run.previous = run.current;
        run.fade = 0;
        run.fadeDuration = fadeDuration;
    } else {
        run.previous.state = -1;
    }
    run.current.state = state;
    run.appliedState = -1;
    run.current.elapsed = static_cast<double>(normalizedTime) * st.duration();
    // elapsed keeps the full count for exit times, while the head needs a place inside the clip.
    // In a looping clip of 2 seconds, 2.5 becomes 0.5 and -0.5 becomes 1.5, as fmod keeps the
    // sign.
    double t = run.current.elapsed;
    if (st.clip) {
        double len = st.clip->length;
        if (st.loop && len > 0) {
            t = std::fmod(t, len);
            if (t < 0) t += len;
        } else {
            t = std::clamp(t, 0.0, len);
        }
    }
    run.current.head.reset(t);
    ClipBinding& binding = run.bindings[state];
    if (st.clip && !binding.complete()) binding.bind(*st.clip, gameObject());
    if (auto ev = engine().trace().event(trace_events::animator, &gameObject()))
        ev.str("state", st.name);
}

void Animator::play(const std::string& state) {
    play(state, 0, 0);
}

void Animator::play(const std::string& state, int layer, float normalizedTime) {
    load();
    if (!layerRun(layer)) {
        warnOnce("layer " + std::to_string(layer),
                 describe() + ": cannot play '" + state + "': " +
                     (ctrl_ ? "no layer " + std::to_string(layer) : std::string("no controller")));
        return;
    }
    int s = ctrl_->layers[layer].find(state);
    if (s < 0) {
        warnOnce("state " + state, describe() + ": no state named '" + state + "' in layer " +
                                       std::to_string(layer) + " of " + ctrl_->file);
        return;
    }
    // Makes an onAdvance that led here through a hook or event stop. Transitions call enter()
    // without counting, since they are part of the advance.
    ++plays_;
    enter(layer, s, normalizedTime, 0);
}

void Animator::play(int stateHash, int layer, float normalizedTime) {
    load();
    if (!layerRun(layer)) {
        warnOnce("layer " + std::to_string(layer),
                 describe() + ": cannot play state key " + std::to_string(stateHash) + ": " +
                     (ctrl_ ? "no layer " + std::to_string(layer) : std::string("no controller")));
        return;
    }
    int s = ctrl_->layers[layer].findHash(stateHash);
    if (s < 0) {
        warnOnce("key " + std::to_string(stateHash),
                 describe() + ": no state with key " + std::to_string(stateHash) + " in layer " +
                     std::to_string(layer) + " of " + ctrl_->file);
        return;
    }
    ++plays_;
    enter(layer, s, normalizedTime, 0);
}

// Moves elapsed and the clip head by the same amount: 0.1 s at state speed 2 and animator speed
// 0.5 is 0.1 s. The state's loop flag decides the wrapping, not the clip's own wrap mode. Without
// looping, elapsed grows on past the clip's end, so an exit time above 1 can still be reached.
void Animator::step(const AnimatorLayer& layer, Run& r, double dt,
                    std::vector<std::uint32_t>& crossed) {
    if (r.state < 0) return;
    const AnimatorState& st = layer.states[r.state];
    double delta = dt * st.speed * speed_;
    r.elapsed += delta;
    if (st.clip)
        r.head.advance(delta, st.clip->length, st.loop ? WrapMode::Loop : WrapMode::Clamp,
                       st.clip->events, crossed);
}

// c.parameter is an index into params_, which restart() copies from the controller in the same
// order. Triggers are tested through boolValue, like bools.
bool Animator::holds(const AnimatorCondition& c) const {
    const AnimatorParameter& p = params_[c.parameter];
    float v = p.type == ParameterType::Int ? static_cast<float>(p.intValue) : p.floatValue;
    switch (c.mode) {
        case ConditionMode::If:
            return p.boolValue;
        case ConditionMode::IfNot:
            return !p.boolValue;
        case ConditionMode::Greater:
            return v > c.value;
        case ConditionMode::Less:
            return v < c.value;
        case ConditionMode::Equals:
            return v == c.value;
        case ConditionMode::NotEqual:
            return v != c.value;
    }
    return false;
}

// Takes at most one transition: those with from below 0, open to whichever state is current, come
// first, then those out of the current state, in the controller's order. The layer must have a
// current state.
void Animator::tryTransitions(int l) {
    const AnimatorLayer& layer = ctrl_->layers[l];
    LayerRun& run = (*layers_)[l];
    const int current = run.current.state;
    // Not folded back at a loop: 3 seconds into a 2 second state is 1.5, so an exit time of 0.75
    // stays open after the first pass.
    const double normalized = run.current.elapsed / layer.states[current].duration();
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : layer.transitions) {
            if (pass == 0 ? t.from >= 0 : t.from != current) continue;
            // Without this, a condition that stays true would enter the state anew again and
            // again.
            if (t.from < 0 && t.to == current && !t.toSelf) continue;
            if (t.exitTime && normalized < *t.exitTime) continue;
            if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                             [&](const AnimatorCondition& c) { return holds(c); }))
                continue;
            // Triggers are used up by a transition that is taken, not by one merely tested. Layers
            // go in order, so a trigger used in layer 0 is off when layer 1 is tried.
            for (const AnimatorCondition& c : t.conditions)
                if (params_[c.parameter].type == ParameterType::Trigger)
                    params_[c.parameter].boolValue = false;
            enter(l, t.to, 0, t.duration);
            return;
        }
    }
}

// Whether no transition can open by waiting alone. An exit time still ahead counts against it
// whatever the conditions say, and so does running backwards, where one already passed can lie
// ahead again. What remains depends on parameters, and parameter() wakes the animator. The filters
// must match those in tryTransitions.
bool Animator::settledIn(int l) const {
    const AnimatorLayer& layer = ctrl_->layers[l];
    const Run& r = (*layers_)[l].current;
    const AnimatorState& st = layer.states[r.state];
    const double normalized = r.elapsed / st.duration();
    for (const AnimatorTransition& t : layer.transitions) {
        if (t.from >= 0 && t.from != r.state) continue;
        if (t.from < 0 && t.to == r.state && !t.toSelf) continue;
        if (t.exitTime && (normalized < *t.exitTime || st.speed * speed_ < 0)) return false;
        if (std::all_of(t.conditions.begin(), t.conditions.end(),
                        [&](const AnimatorCondition& c) { return holds(c); }))
            return false;
    }
    return true;
}

// Gives the state time missed, scaled by both speeds. Rested at 10.0, with the time now 10.5 and a
// frame of 0.1, 0.4 s are owed before this frame's advance step and 0.5 s after it, doubled at
// speed 2. In the frame the rest began the result is 0.
double Animator::restedSeconds(const LayerRun& run, int l) const {
    if (advancing() || run.current.state < 0 || !ctrl_ ||
        l >= static_cast<int>(ctrl_->layers.size()) ||
        run.current.state >= static_cast<int>(ctrl_->layers[l].states.size()))
        return 0;
    // The frames whose advance it missed: those after the rest began, this one included once
    // its advance step has passed it.
    const Engine& e = engine();
    const double until = e.advancePassed(*this) ? e.time() : e.time() - e.deltaTime();
    const double seconds = until - restedAt_;
    return seconds > 0 ? seconds * ctrl_->layers[l].states[run.current.state].speed * speed_ : 0;
}

void Animator::wake() {
    if (advancing()) return;
    if (ctrl_ && layers_)
        for (std::size_t l = 0; l < layers_->size() && l < ctrl_->layers.size(); ++l) {
            // The head needs no catching up: onAdvance lets a layer rest only when a step has left
            // its head where it was.
            Run& r = (*layers_)[l].current;
            r.elapsed += restedSeconds((*layers_)[l], static_cast<int>(l));
        }
    setAdvancing(true);
}

// Waking first counts the rested time at the old speed: 0.4 s rested at speed 1 stay 0.4 s after a
// change to 2.
void Animator::setSpeed(float speed) {
    wake();
    speed_ = speed;
}

void Animator::onAdvance(double dt) {
    if (!ctrl_ || !layers_) {
        setAdvancing(false);  // until a controller comes
        return;
    }
    bool settled = true;
    // Held for the whole advance: hooks and events may swap either.
    std::shared_ptr<const AnimatorController> ctrl = ctrl_;
    std::shared_ptr<std::vector<LayerRun>> layers = layers_;
    // Compared after calls that can run other code; a difference means that the controller, layers
    // or current state may have been replaced, and the rest of the frame is given up.
    const unsigned plays = plays_;
    for (std::size_t l = 0; l < layers->size() && l < ctrl->layers.size(); ++l) {
        const AnimatorLayer& layer = ctrl->layers[l];
        LayerRun& run = (*layers)[l];
        if (run.current.state < 0) continue;
        crossed_.clear();
        crossedBefore_.clear();
        step(layer, run.current, dt, crossed_);
        const int stepped = run.current.state;
        const int fadedFrom = run.previous.state;
        // While a fade runs no transition is tried, not even in the frame that ends it. The fade
        // counts plain seconds, unscaled by the speeds.
        if (fadedFrom >= 0) {
            step(layer, run.previous, dt, crossedBefore_);
            run.fade += static_cast<float>(dt);
            if (run.fade >= run.fadeDuration) run.previous.state = -1;
        } else {
            tryTransitions(static_cast<int>(l));
        }

        auto apply = [&](const Run& r, float weight) {
            const AnimatorState& st = layer.states[r.state];
            if (!st.clip) return;
            ClipBinding& binding = run.bindings[r.state];
            if (!binding.bound()) binding.bind(*st.clip, gameObject());
            binding.apply(*st.clip, static_cast<float>(r.head.time), weight);
        };
        // The outgoing pose goes in first at full weight, then the incoming one with its share:
        // 0.1 s into a fade of 0.25 s is 0.4. enter() starts a fade only with a duration above 0,
        // so the division is defined.
        if (run.previous.state >= 0) {
            apply(run.previous, 1);
            if (plays_ != plays) return;
        }
        const bool atRest =
            run.previous.state < 0 && crossed_.empty() && run.current.state == run.appliedState &&
            run.current.head.time == run.appliedTime && !layer.states[run.current.state].loop;
        // A frame that writes a pose or sends events does not settle, so parameters set by its
        // hooks or events are looked at in the next frame.
        settled = settled && atRest && crossed_.empty() && settledIn(static_cast<int>(l));
        if (!atRest) {
            apply(run.current, run.previous.state >= 0 ? run.fade / run.fadeDuration : 1.0f);
            if (plays_ != plays) return;
            const bool whole = run.previous.state < 0;
            // A mixed pose is not recorded as applied, so the incoming pose is written at full
            // weight once the fade is over.
            run.appliedState = whole ? run.current.state : -1;
            run.appliedTime = run.current.head.time;
        }

        // The events crossed by the states as they were before any transition of this frame.
        auto send = [&](int state, const std::vector<std::uint32_t>& crossed) {
            const AnimationClip* clip = state >= 0 ? layer.states[state].clip.get() : nullptr;
            for (std::size_t i = 0; clip && i < crossed.size(); ++i) {
                // Tested before each event and again after the last, since a receiver may have
                // destroyed or disabled the animator or played another state; later layers are
                // then skipped too.
                if (destroyed() || !isActiveAndEnabled() || plays_ != plays) return false;
                events_.send(*this, *clip, clip->events[crossed[i]]);
            }
            return !(destroyed() || !isActiveAndEnabled() || plays_ != plays);
        };
        if (!send(fadedFrom, crossedBefore_) || !send(stepped, crossed_)) return;
    }
    // Held at the ends of their clips with no way out until a parameter changes or a state is
    // played: nothing to do each frame.
    if (settled && plays_ == plays) {
        // This frame's dt is already in elapsed, so the rest counts from the present time.
        restedAt_ = engine().time();
        setAdvancing(false);
    }
}

const AnimatorParameter* Animator::findParameter(std::string_view name) const {
    for (const AnimatorParameter& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

// Gives null after a warning for an unknown name or another type, and the setters then do nothing.
// The pointer leads into params_, which restart() replaces, so it must not be kept.
AnimatorParameter* Animator::parameter(const std::string& name, ParameterType type) {
    load();
    wake();  // a transition may now be open
    for (AnimatorParameter& p : params_) {
        if (p.name != name) continue;
        if (p.type == type) return &p;
        warnOnce("type " + name, describe() + ": parameter '" + name + "' is " + toString(p.type) +
                                     ", not " + toString(type));
        return nullptr;
    }
    warnOnce("parameter " + name,
             describe() + ": no parameter named '" + name + "'" +
                 (ctrl_ ? " in " + ctrl_->file : std::string(" (no controller)")));
    return nullptr;
}

void Animator::setInteger(const std::string& name, int value) {
    if (AnimatorParameter* p = parameter(name, ParameterType::Int)) {
        p->intValue = value;
        if (auto ev = engine().trace().event(trace_events::animator, &gameObject()))
            ev.str("parameter", name).integer("value", value);
    }
}

void Animator::setFloat(const std::string& name, float value) {
    if (AnimatorParameter* p = parameter(name, ParameterType::Float)) {
        p->floatValue = value;
        if (auto ev = engine().trace().event(trace_events::animator, &gameObject()))
            ev.str("parameter", name).num("value", value);
    }
}

void Animator::setBool(const std::string& name, bool value) {
    if (AnimatorParameter* p = parameter(name, ParameterType::Bool)) {
        p->boolValue = value;
        if (auto ev = engine().trace().event(trace_events::animator, &gameObject()))
            ev.str("parameter", name).boolean("value", value);
    }
}

// Stays set over frames until a transition that tests it is taken, resetTrigger() is called or the
// animator restarts.
void Animator::setTrigger(const std::string& name) {
    if (AnimatorParameter* p = parameter(name, ParameterType::Trigger)) {
        p->boolValue = true;
        if (auto ev = engine().trace().event(trace_events::animator, &gameObject()))
            ev.str("parameter", name).boolean("value", true);
    }
}

void Animator::resetTrigger(const std::string& name) {
    if (AnimatorParameter* p = parameter(name, ParameterType::Trigger)) {
        p->boolValue = false;
        if (auto ev = engine().trace().event(trace_events::animator, &gameObject()))
            ev.str("parameter", name).boolean("value", false);
    }
}

int Animator::getInteger(std::string_view name) const {
    const AnimatorParameter* p = findParameter(name);
    return p && p->type == ParameterType::Int ? p->intValue : 0;
}

float Animator::getFloat(std::string_view name) const {
    const AnimatorParameter* p = findParameter(name);
    return p && p->type == ParameterType::Float ? p->floatValue : 0.0f;
}

// Reads triggers as well, though setBool refuses them.
bool Animator::getBool(std::string_view name) const {
    const AnimatorParameter* p = findParameter(name);
    return p && (p->type == ParameterType::Bool || p->type == ParameterType::Trigger) &&
           p->boolValue;
}

// During a fade this is the state being entered. The reference leads into the controller, or to
// none_ where there is no state.
const std::string& Animator::currentState(int layer) const {
    const LayerRun* run = layerRun(layer);
    if (!run || run->current.state < 0) return none_;
    return ctrl_->layers[layer].states[run->current.state].name;
}

int Animator::currentStateHash(int layer) const {
    const LayerRun* run = layerRun(layer);
    if (!run || run->current.state < 0) return 0;
    return ctrl_->layers[layer].states[run->current.state].hash;
}

// Adds the rested time without storing it, so the value goes on rising while the animator rests:
// 1.5 s into a 1 s state gives 1.5.
float Animator::currentNormalizedTime(int layer) const {
    const LayerRun* run = layerRun(layer);
    if (!run || run->current.state < 0) return 0;
    const AnimatorState& st = ctrl_->layers[layer].states[run->current.state];
    const double elapsed = run->current.elapsed + restedSeconds(*run, layer);
    return static_cast<float>(elapsed / st.duration());
}

bool Animator::isInTransition(int layer) const {
    const LayerRun* run = layerRun(layer);
    return run && run->previous.state >= 0;
}

}  // namespace engine
