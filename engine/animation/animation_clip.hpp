// Animation clips: keyed curves on an object hierarchy and timed events, read from clip files.
//
// A clip file is one JSON object:
//   {"name": "fire",            the clip's name; optional, the file name without ".json"
//    "length": 0.5,             seconds; optional, else the time of the latest key or event
//    "wrap": "once",            optional, default "once":
//                               "once"  plays to the end, stops there and rewinds to 0;
//                               "loop"  starts over at the end;
//                               "clamp" holds the last pose at the end and keeps playing
//    "curves": [CURVE, ...],
//    "events": [EVENT, ...]}
// A CURVE animates one property of one object:
//   {"path": "pivot/hammer",    names below the player's object; "" is the player's object itself
//    "property": "localRotation",
//    "interpolation": "linear", "linear" (default) or "stepped" (each key holds until the next)
//    "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.2, "value": [0, 0, -20]}]}
// with at least one key, key times ascending. Properties and their values:
//   localPosition, localScale   [x, y, z]
//   localRotation               Euler angles in degrees [x, y, z], as in scene files; turned into
//                               rotations and interpolated on the shorter arc
//   active                      bool: the object's own active flag
//   rendererEnabled             bool: the switch of the object's first renderer
//   sprite                      string: the sprite shown by the object's first renderer
// active, rendererEnabled and sprite are always stepped. Before the first key a curve holds the
// first value, after the last key the last value.
// An EVENT calls an operation by name on the script components of the player's object:
//   {"time": 0.25, "function": "PlayShellSound", "arg": 2}
// where "arg" is an integer, a number, a string or a bool, or is left out for none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/scene/json_reader.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

enum class WrapMode { Once, Loop, Clamp };
const char* toString(WrapMode mode);

enum class ClipProperty : std::uint8_t {
    LocalPosition,
    LocalRotation,
    LocalScale,
    Active,
    RendererEnabled,
    Sprite,
};

struct ClipCurve {
    std::string path;
    ClipProperty property = ClipProperty::LocalPosition;
    bool stepped = false;
    std::vector<float> times;
    // One of these holds the key values, by property.
    std::vector<Vec3> vectors;
    std::vector<Quat> rotations;
    std::vector<std::uint8_t> flags;
    std::vector<std::string> strings;
};

struct ClipEvent {
    float time = 0;
    std::string function;
    Arg arg;
};

struct AnimationClip {
    std::string name;
    std::string file;  // where it was read from, for messages; empty for clips made in code
    float length = 0;
    WrapMode wrap = WrapMode::Once;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events;  // by time; events of the same time in file order
};

/// A refused clip or controller file; its message names the file and the JSON path.
using AnimationFileError = JsonError;

/// Reads a clip from the text of a clip file; `file` names it in errors. Throws
/// AnimationFileError.
AnimationClip parseClip(std::string_view text, const std::string& file);

/// Reads the clip file `file` (relative to the asset root `fullPath` was made from).
AnimationClip readClipFile(const Engine& engine, const std::string& file,
                           const std::string& fullPath);

/// keyAt by binary search.
std::size_t searchKey(const std::vector<float>& times, float time, std::uint32_t& hint);

/// The index of the key in effect at `time` (the last key at or before it, 0 before the first);
/// `hint` is where the previous look-up ended, which makes playing forwards constant-time.
/// `times` must not be empty.
inline std::size_t keyAt(const std::vector<float>& times, float time, std::uint32_t& hint) {
    const std::size_t n = times.size();
    const std::size_t h = hint;
    if (h < n && times[h] <= time) {
        if (h + 1 == n || time < times[h + 1]) return h;
        if (h + 2 == n || time < times[h + 2]) return hint = static_cast<std::uint32_t>(h + 1);
    }
    return searchKey(times, time, hint);
}

/// Whether the curve has keys and a value for each (always so for curves read from files).
bool wellFormed(const ClipCurve& curve);

}  // namespace engine
