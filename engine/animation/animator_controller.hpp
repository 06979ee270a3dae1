// Animator controllers: parameters, layers of states playing clips, and transitions between states.
//
// A controller file is one JSON object:
//   {"parameters": [PARAMETER, ...], "layers": [LAYER, ...]}
// A PARAMETER: {"name": "Show", "type": "bool", "default": true}
//   type "int", "float", "bool" or "trigger"; "default" is optional (0, 0, false); a trigger
//   starts unset and stays set until a transition uses it up or it is reset.
// A LAYER (at least one; a later layer overrides an earlier one where both animate a property):
//   {"name": "Base",                 optional
//    "defaultState": "Idle",         optional, else the first state
//    "states": [STATE, ...],         at least one
//    "transitions": [TRANSITION, ...]}
// A STATE: {"name": "Idle", "clip": "anim/idle.json", "speed": 1, "loop": false}
//   "clip" is a clip file relative to the asset root, optional: a state without one animates
//   nothing. "speed" defaults to 1. A state that does not loop holds its clip's last pose.
//   The clip's own wrap mode is not used. Normalised time is the time in the state over the clip's
//   length (one second for a state without a clip or with a clip of no length); it keeps growing
//   past 1, one per pass.
// A TRANSITION:
//   {"from": "Idle", "to": "Fire",   or {"any": true, "to": ...} from any state
//    "conditions": [{"parameter": "fire", "mode": "if"},
//                   {"parameter": "PosCount", "mode": "greater", "value": 2}],
//    "exitTime": 0.95,               optional: the state's normalised time must have reached it
//    "duration": 0.1,                optional: seconds of cross-fade from the old state, default 0
//    "toSelf": false}                for "any" transitions: whether it may restart the current
//    state
//   Modes: "if" and "ifnot" for bools and triggers, "greater", "less", "equals" and "notequal"
//   with "value" for ints and floats. A transition needs a condition or an exit time.
// Each frame, in each layer that is not cross-fading, the transitions from any state are tried
// first, then those of the current state, in file order; the first whose conditions all hold
// fires and uses up the triggers of its conditions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.hpp"

namespace engine {

/// The key of a state name, as Animator::stringToHash gives it.
int animatorHash(std::string_view name);

enum class ParameterType { Int, Float, Bool, Trigger };
const char* toString(ParameterType type);

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    int intValue = 0;
    float floatValue = 0;
    bool boolValue = false;  // bools and triggers
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::uint32_t parameter = 0;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float value = 0;
};

struct AnimatorTransition {
    int from = -1;  // a state index, -1 for any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;
    float duration = 0;
    bool toSelf = false;
};

struct AnimatorState {
    std::string name;
    int hash = 0;
    std::string clipFile;
    std::shared_ptr<const AnimationClip> clip;  // empty for a state without a clip
    float speed = 1;
    bool loop = false;

    /// Seconds of one pass of normalised time.
    float duration() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    /// The index of the state named `name` (or with that key), -1 when there is none.
    int find(std::string_view name) const;
    int findHash(int hash) const;
};

struct AnimatorController {
    std::string file;
    std::vector<AnimatorParameter> parameters;  // with their defaults
    std::vector<AnimatorLayer> layers;
};

/// Reads a clip file for a state; throws AnimationFileError.
using ClipLoader = std::function<std::shared_ptr<const AnimationClip>(const std::string& file)>;

/// Reads a controller from the text of its file, the states' clips through `loadClip` (none when
/// empty). Throws AnimationFileError naming the file and the JSON path (a broken clip: the
/// state's "clip" too).
AnimatorController parseController(std::string_view text, const std::string& file,
                                   const ClipLoader& loadClip);

}  // namespace engine
