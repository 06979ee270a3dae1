/*
 * Turns the JSON text of a clip file into an AnimationClip and finds keys in its curves. parseClip
 * reads the top-level fields, readCurve and readEvent the entries, and a bad value ends the read
 * through fail() on the node that holds it. Curves come out with key times in order and one value
 * per key, events sorted by time. searchKey needs that order, and wellFormed checks the value
 * counts of clips that did not come through the parser.
 */
#include "engine/animation/animation_clip.hpp"

#include <algorithm>

namespace engine {

const char* toString(WrapMode mode) {
    switch (mode) {
        case WrapMode::Once:
            return "once";
        case WrapMode::Loop:
            return "loop";
        case WrapMode::Clamp:
            return "clamp";
    }
    return "?";
}

namespace {

struct PropertyName {
    std::string_view name;
    ClipProperty property;
};
constexpr PropertyName kProperties[] = {
    {"localPosition", ClipProperty::LocalPosition},
    {"localRotation", ClipProperty::LocalRotation},
    {"localScale", ClipProperty::LocalScale},
    {"active", ClipProperty::Active},
    {"rendererEnabled", ClipProperty::RendererEnabled},
    {"sprite", ClipProperty::Sprite},
};

// Cuts at the last slash and drops a ".json" ending: "clips/fire.json" gives "fire". A name with
// another ending keeps it.
std::string stemOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.ends_with(".json")) name.resize(name.size() - 5);
    return name;
}

// The sign is checked on the double, before the value is narrowed to float.
float readTime(const JsonNode& n) {
    double t = n.number();
    if (t < 0) n.fail("expected a time of 0 seconds or more, got " + n.json().dump());
    return static_cast<float>(t);
}

ClipCurve readCurve(const JsonNode& n) {
    n.expectObject({"path", "property", "interpolation", "keys"});
    ClipCurve c;
    if (n.has("path")) c.path = n.at("path").string();
    // An empty path is let through, as it stands for the player's object; "pivot/hammer" passes,
    // "/pivot" and "pivot/" are refused.
    if (!c.path.empty() && (c.path.front() == '/' || c.path.back() == '/'))
        n.at("path").fail("expected names separated by '/', relative to the player's object");

    JsonNode prop = n.at("property");
    std::string name = prop.string();
    auto found = std::find_if(std::begin(kProperties), std::end(kProperties),
                              [&](const PropertyName& p) { return p.name == name; });
    if (found == std::end(kProperties))
        prop.fail("unknown property '" + name +
                  "' (expected localPosition, localRotation, localScale, active, "
                  "rendererEnabled or sprite)");
    c.property = found->property;

    if (n.has("interpolation")) {
        JsonNode in = n.at("interpolation");
        std::string mode = in.string();
        if (mode == "stepped")
            c.stepped = true;
        else if (mode != "linear")
            in.fail("expected \"linear\" or \"stepped\", got \"" + mode + "\"");
    }
    // Flags and sprite names have no value between two keys, so these curves are stepped even when
    // the file says "linear"; that is accepted and overridden here.
    if (c.property == ClipProperty::Active || c.property == ClipProperty::RendererEnabled ||
        c.property == ClipProperty::Sprite)
        c.stepped = true;

    JsonNode keys = n.at("keys");
    keys.expectArray();
    if (keys.size() == 0) keys.fail("expected at least one key");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        JsonNode k = keys.at(i);
        k.expectObject({"time", "value"});
        float t = readTime(k.at("time"));
        // Two keys may share a time. Look-ups take the last key at or before a time, so with keys
        // at 0, 0.2 and 0.2, time 0.2 finds the third.
        if (!c.times.empty() && t < c.times.back())
            k.at("time").fail("keys must be in time order: " + k.at("time").json().dump() +
                              " comes after " + std::to_string(c.times.back()));
        c.times.push_back(t);
        JsonNode v = k.at("value");
        switch (c.property) {
            case ClipProperty::LocalPosition:
            case ClipProperty::LocalScale:
                c.vectors.push_back(v.vec3());
                break;
            case ClipProperty::LocalRotation:
                c.rotations.push_back(eulerToQuat(v.vec3()));
                break;
            case ClipProperty::Active:
            case ClipProperty::RendererEnabled:
                c.flags.push_back(v.boolean() ? 1 : 0);
                break;
            case ClipProperty::Sprite:
                c.strings.push_back(v.string());
                break;
        }
    }
    return c;
}

ClipEvent readEvent(const JsonNode& n) {
    n.expectObject({"time", "function", "arg"});
    ClipEvent e;
    e.time = readTime(n.at("time"));
    e.function = n.at("function").string();
    if (e.function.empty()) n.at("function").fail("expected the name of an operation");
    if (n.has("arg")) {
        JsonNode a = n.at("arg");
        const nlohmann::json& j = a.json();
        // is_number() is true of integers too, so integers are tested first: 2 becomes an integer
        // argument, 2.0 a float.
        if (j.is_boolean())
            e.arg = j.get<bool>();
        else if (j.is_number_integer())
            e.arg = a.integer();
        else if (j.is_number())
            e.arg = static_cast<float>(a.number());
        else if (j.is_string())
            e.arg = j.get<std::string>();
        else
            a.fail("expected an integer, a number, a string or a bool, got " + jsonKind(j));
    }
    return e;
}

}  // namespace

AnimationClip parseClip(std::string_view text, const std::string& file) {
    nlohmann::json doc = parseJson(text, file);
    JsonNode root(doc, file);
    root.expectObject({"name", "length", "wrap", "curves", "events"});
    AnimationClip clip;
    clip.file = file;
    clip.name = root.has("name") ? root.at("name").string() : stemOf(file);
    if (clip.name.empty()) root.at("name").fail("expected a clip name");

    if (root.has("wrap")) {
        JsonNode w = root.at("wrap");
        std::string mode = w.string();
        if (mode == "once")
            clip.wrap = WrapMode::Once;
        else if (mode == "loop")
            clip.wrap = WrapMode::Loop;
        else if (mode == "clamp")
            clip.wrap = WrapMode::Clamp;
        else
            w.fail("expected \"once\", \"loop\" or \"clamp\", got \"" + mode + "\"");
    }

    float latest = 0;
    if (root.has("curves")) {
        JsonNode curves = root.at("curves");
        curves.expectArray();
        for (std::size_t i = 0; i < curves.size(); ++i) {
            clip.curves.push_back(readCurve(curves.at(i)));
            // readCurve refuses an empty key list and falling times, so back() exists and is the
            // curve's latest key.
            latest = std::max(latest, clip.curves.back().times.back());
        }
    }
    // The node is kept beside its event so that the length check, made after the reading, can
    // still name the place in the file.
    std::vector<std::pair<JsonNode, ClipEvent>> events;
    if (root.has("events")) {
        JsonNode list = root.at("events");
        list.expectArray();
        for (std::size_t i = 0; i < list.size(); ++i) {
            events.emplace_back(list.at(i), readEvent(list.at(i)));
            latest = std::max(latest, events.back().second.time);
        }
    }

    // A length in the file replaces the latest time, even with a shorter one. Keys past it are
    // accepted, events are not: with length 0.5, a key at 0.6 loads and an event at 0.6 is
    // refused. An event exactly at the end is allowed.
    clip.length = latest;
    if (root.has("length")) {
        JsonNode len = root.at("length");
        clip.length = readTime(len);
        for (const auto& [where, e] : events)
            if (e.time > clip.length)
                where.at("time").fail("the event is after the clip's end (length " +
                                      len.json().dump() + ")");
    }
    // The file may list events in any order; the stable sort keeps those of equal time as listed.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.second.time < b.second.time; });
    for (auto& [where, e] : events) clip.events.push_back(std::move(e));
    return clip;
}

AnimationClip readClipFile(const Engine& engine, const std::string& file,
                           const std::string& fullPath) {
    return parseClip(readTextFile(engine, file, fullPath), file);
}

// Values beyond the number of keys are tolerated; with too few, a key index could run past the end
// of the value vector.
bool wellFormed(const ClipCurve& c) {
    const std::size_t n = c.times.size();
    if (n == 0) return false;
    switch (c.property) {
        case ClipProperty::LocalPosition:
        case ClipProperty::LocalScale:
            return c.vectors.size() >= n;
        case ClipProperty::LocalRotation:
            return c.rotations.size() >= n;
        case ClipProperty::Active:
        case ClipProperty::RendererEnabled:
            return c.flags.size() >= n;
        case ClipProperty::Sprite:
            return c.strings.size() >= n;
    }
    return false;
}

// upper_bound gives the first key after time, and the one before it is in effect. With keys at 0,
// 0.2 and 0.5, time 0.3 gives index 2 and so key 1; a time before the first key gives key 0. The
// result goes into hint, where keyAt starts its next look-up.
std::size_t searchKey(const std::vector<float>& times, float time, std::uint32_t& hint) {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    std::size_t k = it == times.begin() ? 0 : static_cast<std::size_t>(it - times.begin()) - 1;
    hint = static_cast<std::uint32_t>(k);
    return k;
}

}  // namespace engine
