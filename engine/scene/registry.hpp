// The component registry: every component type by the name the game writes, with the fields a
// scene file may set and the operations that controls and animation events call by name.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/scene/field_value.hpp"

namespace engine {

/// The argument of an operation called by name.
using Arg = std::variant<std::monostate, int, float, std::string, bool, Ref<GameObject>>;

enum class ArgKind { None, Int, Float, String, Bool, Object };
const char* toString(ArgKind kind);

struct FieldInfo {
    std::string name;
    std::string expected;  // what the JSON must hold, for messages ("number", "array of ...")
    /// Reads the JSON value into the component; throws FieldError on a wrong type.
    std::function<void(Component&, const nlohmann::json&, FieldContext&)> set;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;
    /// Copies a component's settings (for copies of template objects); empty when not copyable.
    std::function<std::unique_ptr<Component>(const Component&)> copy;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

/// An argument converted to what an operation takes; throws std::invalid_argument otherwise.
int argToInt(const Arg& a);
float argToFloat(const Arg& a);
std::string argToString(const Arg& a);
bool argToBool(const Arg& a);
GameObject& argToObject(const Arg& a);

template <class A>
struct OpArg {
    static_assert(sizeof(A) == 0, "operations take int, float, string, bool or GameObject&");
};
template <>
struct OpArg<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int get(const Arg& a) { return argToInt(a); }
};
template <>
struct OpArg<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float get(const Arg& a) { return argToFloat(a); }
};
template <>
struct OpArg<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool get(const Arg& a) { return argToBool(a); }
};
template <>
struct OpArg<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string get(const Arg& a) { return argToString(a); }
};
template <>
struct OpArg<GameObject> {
    static constexpr ArgKind kind = ArgKind::Object;
    static GameObject& get(const Arg& a) { return argToObject(a); }
};

class Registry;

/// Returned by Registry::add to list a type's fields and operations.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A field a scene may set: bool, int, float, double, string, Vec2, Vec3, Quat (written as
    /// Euler degrees), Color, Ref<GameObject>, Ref<SomeComponent> (by path), or a vector of these.
    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        info_.fields.push_back(
            {name, std::string(FieldCodec<M>::expected()),
             [member, name](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                 FieldCodec<M>::read(static_cast<T&>(c).*member, j, ctx);
             }});
        return *this;
    }

    /// A field with its own reader, for values that need more than a member assignment.
    TypeBuilder& custom(std::string name, std::string expected,
                        std::function<void(T&, const nlohmann::json&, FieldContext&)> read) {
        info_.fields.push_back({std::move(name), std::move(expected),
                                [read](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                                    read(static_cast<T&>(c), j, ctx);
                                }});
        return *this;
    }

    /// An operation callable by name. It takes no argument or one (int, float, string, bool,
    /// GameObject&); one that returns a Routine is started on the component.
    template <class R, class B>
    TypeBuilder& op(std::string name, R (B::*fn)()) {
        info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const Arg&) {
                                 invoke<R>(c, [&](T& t) { return (t.*fn)(); });
                             }});
        return *this;
    }

    template <class R, class B, class A>
    TypeBuilder& op(std::string name, R (B::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        info_.ops.push_back({std::move(name), OpArg<Plain>::kind, [fn](Component& c, const Arg& a) {
                                 decltype(auto) v = OpArg<Plain>::get(a);
                                 invoke<R>(c, [&](T& t) { return (t.*fn)(v); });
                             }});
        return *this;
    }

  private:
    template <class R, class F>
    static void invoke(Component& c, F&& f) {
        T& t = static_cast<T&>(c);
        if constexpr (std::is_same_v<R, Routine>)
            t.startRoutine(f(t));
        else
            f(t);
    }

    TypeInfo& info_;
};

class Registry : public Service {
  public:
    /// Registers T under T::kType.
    template <class T>
    TypeBuilder<T> add() {
        TypeInfo& info = types_.emplace_back(std::make_unique<TypeInfo>()).operator*();
        info.name = std::string(T::kType);
        info.type = typeid(T);
        info.make = [] { return std::make_unique<T>(); };
        if constexpr (std::is_copy_constructible_v<T>)
            info.copy = [](const Component& c) {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        return TypeBuilder<T>(info);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    std::vector<std::string> names() const;

    /// Calls operation `op` on `c` with `arg`. Returns false when c's type has no such operation;
    /// throws std::invalid_argument when the argument does not fit.
    bool call(Component& c, std::string_view op, const Arg& arg = {}) const;

    /// Reads an operation's argument from scene JSON into `out` (objects by path, deferred).
    static void readArg(const nlohmann::json& j, ArgKind kind, Arg& out, FieldContext& ctx);

  private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

}  // namespace engine
