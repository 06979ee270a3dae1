/*
 * Plays the Java side without a JVM: calls are traced as JSON and answered from a table keyed by
 * class name and member. Classes and objects are just ids that lead to stored names. An instance
 * call goes from the target's id to its class name and then to lookUp, so objects of one class
 * share their answers. When the table has no entry, the caller gets a default of the type it asked
 * for.
 */
#include "engine/app/recording_bridge.hpp"

namespace engine {

namespace {

// The case numbers are positions in the JavaValue variant, so they must follow the order of its
// alternatives: a value at index 2 is reported as Int. Other indexes count as Void.
JavaType typeOfValue(const JavaValue& v) {
    switch (v.index()) {
        case 1:
            return JavaType::String;
        case 2:
            return JavaType::Int;
        case 3:
            return JavaType::Bool;
        case 4:
            return JavaType::Object;
        default:
            return JavaType::Void;
    }
}

// Yields the alternative that typeOfValue reports as `type`, so a missing answer has the same form
// as one set by answer().
JavaValue defaultOf(JavaType type) {
    switch (type) {
        case JavaType::String:
            return std::string();
        case JavaType::Int:
            return 0;
        case JavaType::Bool:
            return false;
        case JavaType::Object:
            return JavaObject{};
        case JavaType::Void:
            break;
    }
    return std::monostate{};
}

std::string jsonString(std::string_view s) {
    std::string out;
    Trace::appendJsonString(out, s);
    return out;
}

}  // namespace

RecordingBridge::RecordingBridge(Engine& engine) : engine_(engine) {
    // The same object is given by activity() and by the static field. setHostActivity later
    // replaces only activity_; the field's answer stays until answer() is called for it again.
    activity_ = makeObject(std::string(kPlayerActivityClass));
    // As on the phone, the player class's static field leads to the activity.
    answer(std::string(kPlayerActivityClass), std::string(kCurrentActivityField), activity_);
}

// A second answer for the same class and member replaces the first. The value's type is not
// compared with anything until lookUp knows what the caller wants.
void RecordingBridge::answer(std::string className, std::string member, JavaValue value) {
    answers_[{std::move(className), std::move(member)}] = std::move(value);
}

// Ids count up and entries are not removed, so an object stays known for the bridge's lifetime.
// The class name need not have been looked up before.
JavaObject RecordingBridge::makeObject(std::string className) {
    JavaObject o{nextObject_++};
    objects_[o.id] = std::move(className);
    return o;
}

std::string RecordingBridge::classOf(JavaObject object) const {
    auto it = objects_.find(object.id);
    return it == objects_.end() ? std::string() : it->second;
}

// Ids are positions plus one, so id 1 reads classes_[0]. A null class or an id past the end is
// refused before the vector is indexed.
std::string RecordingBridge::className(JavaClass cls) const {
    if (!cls || cls.id > classes_.size())
        throw JavaError("bridge: use of a class that was not found");
    return classes_[cls.id - 1];
}

std::string RecordingBridge::objectJson(JavaObject o) const {
    if (!o) return "null";
    return "{\"object\":" + std::to_string(o.id) + ",\"class\":" + jsonString(classOf(o)) + "}";
}

// `head` must already be JSON and goes in as it is, while `member` is plain text and is quoted
// here; either is left out when empty. Calling "add" on object 1 of class "A" with 5 and true
// gives [{"object":1,"class":"A"},"add",5,true].
void RecordingBridge::trace(std::string_view call, const std::string& head, std::string_view member,
                            const JavaArgs* args) {
    if (!engine_.trace().enabled()) return;
    std::string json = "[";
    auto add = [&](const std::string& item) {
        // A length above 1 means an item already follows the bracket, so the first item gets no
        // comma.
        if (json.size() > 1) json += ',';
        json += item;
    };
    if (!head.empty()) add(head);
    if (!member.empty()) add(jsonString(member));
    if (args)
        for (const JavaArg& a : *args) {
            const auto& v = a.value();
            if (auto* s = std::get_if<std::string>(&v))
                add(jsonString(*s));
            else if (auto* i = std::get_if<int>(&v))
                add(std::to_string(*i));
            else if (auto* b = std::get_if<bool>(&v))
                add(*b ? "true" : "false");
            else
                add(objectJson(std::get<JavaObject>(v)));
        }
    json += ']';
    engine_.trace().event(trace_events::android, nullptr).str("call", call).raw("args", json);
}

// Void returns before the table is read, so an answer stored for such a call is ignored. Otherwise
// the types must match: a stored 5 is returned when Int is asked and throws when String is asked.
JavaValue RecordingBridge::lookUp(const std::string& cls, std::string_view member,
                                  JavaType type) const {
    if (type == JavaType::Void) return std::monostate{};
    auto it = answers_.find(std::pair<std::string, std::string>(cls, std::string(member)));
    if (it == answers_.end()) return defaultOf(type);
    if (typeOfValue(it->second) != type)
        throw JavaError("bridge: the answer for " + cls + "." + std::string(member) +
                        " is of another type than the caller asks");
    return it->second;
}

JavaClass RecordingBridge::lookUpClass(std::string_view name) {
    // Traced before the search, so repeated lookups of one name are recorded too, though they
    // share one id.
    trace("findClass", jsonString(name), {}, nullptr);
    for (size_t i = 0; i < classes_.size(); ++i)
        if (classes_[i] == name) return JavaClass{i + 1};
    classes_.emplace_back(name);
    return JavaClass{classes_.size()};
}

JavaObject RecordingBridge::construct(JavaClass cls, const JavaArgs& args) {
    std::string name = className(cls);
    trace("newObject", jsonString(name), {}, &args);
    return makeObject(name);
}

JavaValue RecordingBridge::readStatic(JavaClass cls, std::string_view field, JavaType type) {
    // Resolving the name first means that a bad class id throws without leaving a trace event.
    std::string name = className(cls);
    trace("getStatic", jsonString(name), field, nullptr);
    return lookUp(name, field, type);
}

JavaValue RecordingBridge::invokeStatic(JavaClass cls, std::string_view method, JavaType result,
                                        const JavaArgs& args) {
    std::string name = className(cls);
    trace("callStatic", jsonString(name), method, &args);
    return lookUp(name, method, result);
}

JavaValue RecordingBridge::invoke(JavaObject target, std::string_view method, JavaType result,
                                  const JavaArgs& args) {
    // Traced before the checks, so a call that throws for a null or unknown target is still
    // recorded.
    trace("call", objectJson(target), method, &args);
    if (!target) throw JavaError("bridge: call of '" + std::string(method) + "' on a null object");
    std::string name = classOf(target);
    if (name.empty())
        throw JavaError("bridge: call of '" + std::string(method) + "' on an unknown object");
    return lookUp(name, method, result);
}

JavaObject RecordingBridge::activity() {
    trace("hostActivity", {}, {}, nullptr);
    return activity_;
}

}  // namespace engine
