/*
 * Connects handlers written in a scene file to operations in the component registry. On loading,
 * readSceneCalls() checks each entry and stores names and an argument, while the target object is
 * filled in later through a deferred callback. When an event fires, invokeSceneCalls() looks the
 * component up again by its stored name and runs the operation under the engine's guard. Loading
 * errors are thrown; errors at run time are logged.
 */
#include "engine/ui/ui_event.hpp"

#include "engine/core/engine.hpp"

namespace engine {

namespace {

// Matches by reported name or by exact C++ class, so a component whose typeName() differs from the
// registered name is still found.
bool hasType(const Component& c, const TypeInfo& type) {
    return c.typeName() == type.name || std::type_index(typeid(c)) == type.type;
}

Component* firstOfType(const GameObject& object, std::string_view typeName,
                       const Registry* registry) {
    // Without a registry, or for a type it does not know, the search falls back to comparing
    // names.
    const TypeInfo* type = registry ? registry->find(typeName) : nullptr;
    for (const auto& c : object.components()) {
        if (c->destroyed()) continue;
        if (type ? hasType(*c, *type) : c->typeName() == typeName) return c.get();
    }
    return nullptr;
}

std::string opNames(const TypeInfo& type) {
    std::string names;
    for (const OpInfo& op : type.ops) names += (names.empty() ? "" : ", ") + op.name;
    return names.empty() ? "none" : names;
}

void readOne(SceneCall& call, std::size_t index, const nlohmann::json& j, FieldContext& ctx,
             const Registry& registry) {
    if (!j.is_object()) throwExpected("{\"target\", \"component\", \"method\", \"arg\"}", j);
    // Unknown keys are refused, so a misspelt "arg" is reported by its name.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
            it.key() != "arg")
            throw FieldError("unknown key \"" + it.key() +
                             "\" (a handler has target, component, method, arg)");
    auto text = [&](const char* key) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string())
            throw FieldError(std::string("\"") + key + "\": expected a string, got " +
                             (it == j.end() ? std::string("nothing") : jsonKind(*it)));
        return it->get<std::string>();
    };
    std::string target = text("target");
    std::string component = text("component");
    std::string method = text("method");
    const TypeInfo* type = registry.find(component);
    if (!type) throw FieldError("\"component\": unknown component type '" + component + "'");
    const OpInfo* op = type->op(method);
    if (!op)
        throw FieldError("\"method\": " + component + " has no operation '" + method +
                         "' (it has: " + opNames(*type) + ")");
    // Names are stored rather than pointers to the registry's entries; invokeSceneCalls() resolves
    // them anew at each event.
    call.component = type->name;
    call.method = op->name;
    auto arg = j.find("arg");
    // An argument must be present exactly when the operation takes one. A surplus one is an error
    // too, even if it is null.
    if (op->arg == ArgKind::None) {
        if (arg != j.end())
            throw FieldError("\"arg\": " + component + "." + method + " takes no argument");
    } else {
        if (arg == j.end())
            throw FieldError(component + "." + method + " takes " + toString(op->arg) +
                             ": give it as \"arg\"");
        try {
            Registry::readArg(*arg, op->arg, call.arg, ctx);
        } catch (const FieldError& e) {
            throw FieldError(std::string("\"arg\": ") + e.what());
        }
    }
    const TypeInfo* wanted = type;
    // The callback keeps a reference to call and a pointer into the registry, so both must stay in
    // place until it has run. It puts the index in its message itself, since the loop that adds it
    // to other errors may have ended by then.
    ctx.deferObject(target, [&call, wanted, index](GameObject& g) {
        bool found = false;
        for (const auto& c : g.components())
            found = found || (!c->destroyed() && hasType(*c, *wanted));
        if (!found)
            throw FieldError("[" + std::to_string(index) + "]: \"target\": no " + wanted->name +
                             " on '" + g.path() + "'");
        // Set last, after the component check, so a target without the wanted component never
        // becomes the handler's target.
        call.target = g.ref();
    });
}

}  // namespace

void readSceneCalls(std::vector<SceneCall>& out, const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_array()) throwExpected(kSceneCallsExpected, j);
    const Registry* registry = ctx.engine().findService<Registry>();
    if (!registry)
        throw FieldError("no component registry is installed to check the handlers against");
    // Earlier contents survive the two checks above but not a bad entry: an error further down
    // leaves out with the entries read so far and blank ones after them.
    out.clear();
    out.resize(j.size());  // sized once: deferred targets and arguments point into it
    for (std::size_t i = 0; i < j.size(); ++i) {
        try {
            readOne(out[i], i, j[i], ctx, *registry);
        } catch (const FieldError& e) {
            // Prefixes build up on the way out, so a bad argument in the third handler reads [2]:
            // "arg": and then the reason.
            throw FieldError("[" + std::to_string(i) + "]: " + e.what());
        }
    }
}

// The list must not change during the loop, as the loop refers to its elements; UiEvent::invoke()
// passes a copy for this reason.
void invokeSceneCalls(const Component& owner, const std::vector<SceneCall>& calls) {
    Engine& engine = owner.engine();
    const Registry* registry = engine.findService<Registry>();
    for (const SceneCall& call : calls) {
        std::string what = call.component + "." + call.method;
        GameObject* target = call.target.get();
        if (!target) {
            engine.log(owner.describe() + ": the target of its handler " + what + " is gone",
                       LogLevel::Warning);
            continue;
        }
        // Looked up at each event because the component may have been removed since loading. If
        // several match, the first live one is called.
        Component* c = firstOfType(*target, call.component, registry);
        if (!c) {
            engine.log(owner.describe() + ": handler " + what + ": no " + call.component + " on '" +
                           target->path() + "' any more",
                       LogLevel::Warning);
            continue;
        }
        // No operation can run without a registry, so this ends the loop, whereas a missing target
        // or component skips one handler.
        if (!registry) {
            engine.log(
                owner.describe() + ": handler " + what + ": no component registry is installed",
                LogLevel::Error);
            return;
        }
        engine.guarded(*c, call.method, [&] {
            // An unknown operation is turned into an exception inside the guard, so it is reported
            // like a failure of the handler itself and the next handler still runs.
            if (!registry->call(*c, call.method, call.arg))
                throw std::logic_error("it has no operation '" + call.method + "'");
        });
    }
}

}  // namespace engine
