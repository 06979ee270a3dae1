/*
 * Finds registered component types, their fields and their operations by name, and converts
 * loosely typed arguments to what an operation takes. A call goes from the component's type to its
 * TypeInfo, then to the OpInfo, whose stored function converts the argument and runs the method.
 * Arguments written in scene files come in through readArg, which uses the same codecs as fields.
 */
#include "engine/scene/registry.hpp"

#include <cmath>

namespace engine {

const char* toString(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "integer";
        case ArgKind::Float:
            return "number";
        case ArgKind::String:
            return "string";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Object:
            return "object path";
    }
    return "?";
}

// Searches in registration order, so the first of two equal names wins. The pointer leads into the
// vector and is invalid once more fields are added.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

int argToInt(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(std::lround(*f));
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    if (std::holds_alternative<std::monostate>(a)) return 0;
    throw std::invalid_argument("the operation takes an integer");
}

float argToFloat(const Arg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    if (std::holds_alternative<std::monostate>(a)) return 0;
    throw std::invalid_argument("the operation takes a number");
}

std::string argToString(const Arg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (std::holds_alternative<std::monostate>(a)) return {};
    throw std::invalid_argument("the operation takes a string");
}

// Floats are refused here, although argToInt accepts them.
bool argToBool(const Arg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    if (std::holds_alternative<std::monostate>(a)) return false;
    throw std::invalid_argument("the operation takes a bool");
}

// Unlike the other conversions there is no default, so a missing argument throws.
GameObject& argToObject(const Arg& a) {
    if (auto* r = std::get_if<Ref<GameObject>>(&a)) return **r;
    throw std::invalid_argument("the operation takes an object");
}

const TypeInfo* Registry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

// Matches the exact type only; a class derived from a registered one is not found.
const TypeInfo* Registry::find(std::type_index type) const {
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    return out;
}

bool Registry::call(Component& c, std::string_view opName, const Arg& arg) const {
    const TypeInfo* info = find(std::type_index(typeid(c)));
    // The stored functions cast to the registered class, so a component found by name must be of
    // that class or derive from it.
    if (!info) info = find(c.typeName());
    if (!info) return false;
    const OpInfo* op = info->op(opName);
    if (!op) return false;
    op->call(c, arg);
    return true;
}

// For Object, `out` is filled only when the scene is resolved, so it must stay at the same address
// until then. The other kinds are written at once, and only after a successful read.
void Registry::readArg(const nlohmann::json& j, ArgKind kind, Arg& out, FieldContext& ctx) {
    switch (kind) {
        case ArgKind::None:
            out = {};
            return;
        case ArgKind::Int: {
            int v = 0;
            FieldCodec<int>::read(v, j, ctx);
            out = v;
            return;
        }
        case ArgKind::Float: {
            float v = 0;
            FieldCodec<float>::read(v, j, ctx);
            out = v;
            return;
        }
        case ArgKind::String: {
            std::string v;
            FieldCodec<std::string>::read(v, j, ctx);
            out = v;
            return;
        }
        case ArgKind::Bool: {
            bool v = false;
            FieldCodec<bool>::read(v, j, ctx);
            out = v;
            return;
        }
        case ArgKind::Object:
            if (!j.is_string()) throwExpected("object path (string)", j);
            ctx.deferObject(j.get<std::string>(), [&out](GameObject& g) { out = g.ref(); });
            return;
    }
}

}  // namespace engine
