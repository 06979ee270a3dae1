/*
 * Turns the JSON text of a controller into an AnimatorController whose parts refer to each other
 * by index instead of by name. parseController reads the parameters first and then the layers; a
 * layer reads its states before its default state and transitions, so names are looked up in lists
 * that are already complete. Input that breaks a rule is reported through fail() on the node
 * concerned, and the readers rely on that call not returning.
 */
#include "engine/animation/animator_controller.hpp"

#include <algorithm>
#include <cstdint>

namespace engine {

int animatorHash(std::string_view name) {
    // FNV-1a: stable across runs and platforms, so keys may be kept in game code.
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        // The cast keeps bytes above 127 from being sign-extended, which would make the key depend
        // on whether char is signed.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    // Keys with the top bit set come out negative, so a negative key is as valid as a positive
    // one.
    return static_cast<int>(h);
}

const char* toString(ParameterType type) {
    switch (type) {
        case ParameterType::Int:
            return "int";
        case ParameterType::Float:
            return "float";
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

// A linear search in file order. readLayer also uses the -1 to tell that a name is still free.
int AnimatorLayer::find(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// States whose names share a hash are not told apart: the one with the lowest index is returned.
int AnimatorLayer::findHash(int hash) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

namespace {

AnimatorParameter readParameter(const JsonNode& n) {
    n.expectObject({"name", "type", "default"});
    AnimatorParameter p;
    p.name = n.at("name").string();
    if (p.name.empty()) n.at("name").fail("expected a parameter name");
    JsonNode type = n.at("type");
    std::string t = type.string();
    if (t == "int")
        p.type = ParameterType::Int;
    else if (t == "float")
        p.type = ParameterType::Float;
    else if (t == "bool")
        p.type = ParameterType::Bool;
    else if (t == "trigger")
        p.type = ParameterType::Trigger;
    else
        type.fail("expected \"int\", \"float\", \"bool\" or \"trigger\", got \"" + t + "\"");
    // Read after the type, which decides both the JSON type expected here and the field that takes
    // the value; the other value fields stay at zero or false.
    if (n.has("default")) {
        JsonNode d = n.at("default");
        switch (p.type) {
            case ParameterType::Int:
                p.intValue = d.integer();
                break;
            case ParameterType::Float:
                p.floatValue = static_cast<float>(d.number());
                break;
            case ParameterType::Bool:
                p.boolValue = d.boolean();
                break;
            case ParameterType::Trigger:
                // Even an explicit false is refused for a trigger.
                d.fail("a trigger has no default: it starts unset");
        }
    }
    return p;
}

AnimatorState readState(const JsonNode& n, const ClipLoader& loadClip) {
    n.expectObject({"name", "clip", "speed", "loop"});
    AnimatorState s;
    s.name = n.at("name").string();
    if (s.name.empty()) n.at("name").fail("expected a state name");
    s.hash = animatorHash(s.name);
    // A missing "clip" and a null one mean the same: the state has no clip and its duration() is
    // one second.
    if (n.has("clip") && !n.at("clip").json().is_null()) {
        JsonNode clip = n.at("clip");
        s.clipFile = clip.string();
        // Without a loader only the file name is kept, so a controller can be parsed with no clip
        // files at hand.
        if (loadClip) {
            try {
                s.clip = loadClip(s.clipFile);
            } catch (const AnimationFileError& e) {
                // Raised again on the "clip" node, so that the message also says which state asked
                // for the broken clip.
                clip.fail(e.what());
            }
        }
    }
    if (n.has("speed")) s.speed = static_cast<float>(n.at("speed").number());
    if (n.has("loop")) s.loop = n.at("loop").boolean();
    return s;
}

int stateIndex(const AnimatorLayer& layer, const JsonNode& n) {
    std::string name = n.string();
    int i = layer.find(name);
    if (i < 0) n.fail("no state named '" + name + "' in this layer");
    return i;
}

AnimatorCondition readCondition(const JsonNode& n, const AnimatorController& c) {
    n.expectObject({"parameter", "mode", "value"});
    JsonNode param = n.at("parameter");
    std::string name = param.string();
    auto it = std::find_if(c.parameters.begin(), c.parameters.end(),
                           [&](const AnimatorParameter& p) { return p.name == name; });
    if (it == c.parameters.end()) param.fail("no parameter named '" + name + "'");
    AnimatorCondition cond;
    // The index stays valid because parseController has read all parameters before the first
    // condition and adds none afterwards.
    cond.parameter = static_cast<std::uint32_t>(it - c.parameters.begin());

    JsonNode mode = n.at("mode");
    std::string m = mode.string();
    bool flag = it->type == ParameterType::Bool || it->type == ParameterType::Trigger;
    if (m == "if" || m == "ifnot") {
        if (!flag)
            mode.fail("\"" + m + "\" tests bools and triggers; '" + name + "' is " +
                      toString(it->type));
        cond.mode = m == "if" ? ConditionMode::If : ConditionMode::IfNot;
        // A stray value is an error rather than ignored, so the file cannot suggest a comparison
        // that does not take place.
        if (n.has("value")) n.at("value").fail("\"" + m + "\" takes no value");
        return cond;
    }
    if (m == "greater")
        cond.mode = ConditionMode::Greater;
    else if (m == "less")
        cond.mode = ConditionMode::Less;
    else if (m == "equals")
        cond.mode = ConditionMode::Equals;
    else if (m == "notequal")
        cond.mode = ConditionMode::NotEqual;
    else
        mode.fail(
            "expected \"if\", \"ifnot\", \"greater\", \"less\", \"equals\" or \"notequal\", "
            "got \"" +
            m + "\"");
    if (flag)
        mode.fail("\"" + m + "\" compares ints and floats; '" + name + "' is " +
                  toString(it->type));
    // The threshold is a float for int parameters too.
    cond.value = static_cast<float>(n.at("value").number());
    return cond;
}

AnimatorTransition readTransition(const JsonNode& n, const AnimatorLayer& layer,
                                  const AnimatorController& c) {
    n.expectObject({"from", "any", "to", "conditions", "exitTime", "duration", "toSelf"});
    AnimatorTransition t;
    bool any = n.has("any") && n.at("any").boolean();
    // Equal flags mean that both sources are given or neither is. For example {"any": false}
    // without "from" compares false with false and fails, while {"any": false, "from": "Idle"}
    // passes as an ordinary transition.
    if (any == n.has("from")) n.fail("expected either \"from\" (a state) or \"any\": true");
    if (!any) t.from = stateIndex(layer, n.at("from"));
    t.to = stateIndex(layer, n.at("to"));
    if (n.has("conditions")) {
        JsonNode list = n.at("conditions");
        list.expectArray();
        for (std::size_t i = 0; i < list.size(); ++i)
            t.conditions.push_back(readCondition(list.at(i), c));
    }
    if (n.has("exitTime")) {
        JsonNode e = n.at("exitTime");
        double v = e.number();
        if (v < 0) e.fail("expected a normalised time of 0 or more");
        t.exitTime = static_cast<float>(v);
    }
    // This tests whether an exit time is present, not its value: an "exitTime" of 0 is enough,
    // while an empty "conditions" list counts as none.
    if (t.conditions.empty() && !t.exitTime)
        n.fail("a transition needs \"conditions\" or an \"exitTime\"");
    if (n.has("duration")) {
        JsonNode d = n.at("duration");
        double v = d.number();
        if (v < 0) d.fail("expected seconds, 0 or more");
        t.duration = static_cast<float>(v);
    }
    if (n.has("toSelf")) {
        // Refused on a "from" transition whatever its value, false included.
        if (!any) n.at("toSelf").fail("only transitions from any state take \"toSelf\"");
        t.toSelf = n.at("toSelf").boolean();
    }
    return t;
}

AnimatorLayer readLayer(const JsonNode& n, const AnimatorController& c,
                        const ClipLoader& loadClip) {
    n.expectObject({"name", "defaultState", "states", "transitions"});
    AnimatorLayer layer;
    if (n.has("name")) layer.name = n.at("name").string();
    JsonNode states = n.at("states");
    states.expectArray();
    if (states.size() == 0) states.fail("expected at least one state");
    for (std::size_t i = 0; i < states.size(); ++i) {
        AnimatorState s = readState(states.at(i), loadClip);
        // The new state is not in the layer yet, so a match can only be an earlier one. Unique
        // names are what let transitions and the default state be stored as plain indexes.
        if (layer.find(s.name) >= 0)
            states.at(i).at("name").fail("a second state named '" + s.name + "'");
        layer.states.push_back(std::move(s));
    }
    // Without the key the index stays 0, the first state, which exists because an empty list was
    // refused above.
    if (n.has("defaultState")) layer.defaultState = stateIndex(layer, n.at("defaultState"));
    if (n.has("transitions")) {
        JsonNode list = n.at("transitions");
        list.expectArray();
        for (std::size_t i = 0; i < list.size(); ++i)
            layer.transitions.push_back(readTransition(list.at(i), layer, c));
    }
    return layer;
}

}  // namespace

AnimatorController parseController(std::string_view text, const std::string& file,
                                   const ClipLoader& loadClip) {
    nlohmann::json doc = parseJson(text, file);
    JsonNode root(doc, file);
    root.expectObject({"parameters", "layers"});
    AnimatorController c;
    c.file = file;
    if (root.has("parameters")) {
        JsonNode list = root.at("parameters");
        list.expectArray();
        for (std::size_t i = 0; i < list.size(); ++i) {
            AnimatorParameter p = readParameter(list.at(i));
            // Names must be unique because conditions find their parameter by name and would stop
            // at the first match.
            for (const AnimatorParameter& other : c.parameters)
                if (other.name == p.name)
                    list.at(i).at("name").fail("a second parameter named '" + p.name + "'");
            c.parameters.push_back(std::move(p));
        }
    }
    JsonNode layers = root.at("layers");
    layers.expectArray();
    if (layers.size() == 0) layers.fail("expected at least one layer");
    // The half-built controller is passed along for its parameters only; readLayer does not look
    // at the layers read so far.
    for (std::size_t i = 0; i < layers.size(); ++i)
        c.layers.push_back(readLayer(layers.at(i), c, loadClip));
    return c;
}

}  // namespace engine
