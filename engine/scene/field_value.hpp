// Reading component fields from scene-file JSON: one codec per field type.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"

namespace engine {

/// A field value that does not fit its field; the loader adds the file and the JSON path.
class FieldError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// What a field reader may ask of the loader while a scene is being built.
class FieldContext {
  public:
    virtual ~FieldContext() = default;
    /// Delivers the object at `path` once the whole scene is built: a path of names from the
    /// scene root, or "./a/b" below the object being read. Unresolved paths refuse the scene.
    virtual void deferObject(std::string path, std::function<void(GameObject&)> deliver) = 0;
    virtual Engine& engine() = 0;
};

/// A name, key or path as a refusal shows it: cut to a readable length, saying how long it was.
std::string shortName(std::string_view name);

/// A JSON value's kind, for messages (a string's text cut by shortName).
std::string jsonKind(const nlohmann::json& j);

/// Why a number cannot be kept as a float: "number 1e+300 does not fit a float (...)".
std::string doesNotFitFloat(const nlohmann::json& number);

[[noreturn]] void throwExpected(std::string_view expected, const nlohmann::json& got);

/// A number that fits a float; refusals say `expected` and show `whole` (the value or its array),
/// or that the number does not fit.
float readFloat(const nlohmann::json& j, std::string_view expected, const nlohmann::json& whole);
/// A whole number (written as an integer or not) that fits an int.
int readInt(const nlohmann::json& j);

template <class M>
struct FieldCodec {
    static_assert(sizeof(M) == 0, "no scene-file codec for this field type");
};

template <>
struct FieldCodec<bool> {
    static std::string_view expected() { return "bool"; }
    static void read(bool& out, const nlohmann::json& j, FieldContext&) {
        if (!j.is_boolean()) throwExpected(expected(), j);
        out = j.get<bool>();
    }
};

template <>
struct FieldCodec<int> {
    static std::string_view expected() { return "integer"; }
    static void read(int& out, const nlohmann::json& j, FieldContext&) { out = readInt(j); }
};

template <>
struct FieldCodec<float> {
    static std::string_view expected() { return "number"; }
    static void read(float& out, const nlohmann::json& j, FieldContext&) {
        out = readFloat(j, expected(), j);
    }
};

template <>
struct FieldCodec<double> {
    static std::string_view expected() { return "number"; }
    static void read(double& out, const nlohmann::json& j, FieldContext&) {
        if (!j.is_number()) throwExpected(expected(), j);
        out = j.get<double>();
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string_view expected() { return "string"; }
    static void read(std::string& out, const nlohmann::json& j, FieldContext&) {
        if (!j.is_string()) throwExpected(expected(), j);
        out = j.get<std::string>();
    }
};

void readFloats(const nlohmann::json& j, float* out, std::size_t n, std::string_view expected);

template <>
struct FieldCodec<Vec2> {
    static std::string_view expected() { return "array of 2 numbers"; }
    static void read(Vec2& out, const nlohmann::json& j, FieldContext&) {
        readFloats(j, &out.x, 2, expected());
    }
};

template <>
struct FieldCodec<Vec3> {
    static std::string_view expected() { return "array of 3 numbers"; }
    static void read(Vec3& out, const nlohmann::json& j, FieldContext&) {
        readFloats(j, &out.x, 3, expected());
    }
};

template <>
struct FieldCodec<Quat> {
    static std::string_view expected() { return "array of 3 Euler angles in degrees"; }
    static void read(Quat& out, const nlohmann::json& j, FieldContext&) {
        Vec3 e;
        readFloats(j, &e.x, 3, expected());
        out = eulerToQuat(e);
    }
};

/// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
Color readColor(const nlohmann::json& j);

template <>
struct FieldCodec<Color> {
    static std::string_view expected() { return "colour ([r,g,b(,a)] or \"#rrggbb(aa)\")"; }
    static void read(Color& out, const nlohmann::json& j, FieldContext&) { out = readColor(j); }
};

template <>
struct FieldCodec<Ref<GameObject>> {
    static std::string_view expected() { return "object path (string) or null"; }
    static void read(Ref<GameObject>& out, const nlohmann::json& j, FieldContext& ctx) {
        if (j.is_null()) {
            out = {};
            return;
        }
        if (!j.is_string()) throwExpected(expected(), j);
        ctx.deferObject(j.get<std::string>(), [&out](GameObject& g) { out = g.ref(); });
    }
};

template <class C>
struct FieldCodec<Ref<C>> {
    static std::string_view expected() {
        return "path of an object with the component (string) or null";
    }
    static void read(Ref<C>& out, const nlohmann::json& j, FieldContext& ctx) {
        if (j.is_null()) {
            out = {};
            return;
        }
        if (!j.is_string()) throwExpected(expected(), j);
        ctx.deferObject(j.get<std::string>(), [&out](GameObject& g) {
            out = g.getComponent<C>();
            if (!out) throw FieldError("no " + out.what());
        });
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static std::string expected() { return "array of " + std::string(FieldCodec<E>::expected()); }
    static void read(std::vector<E>& out, const nlohmann::json& j, FieldContext& ctx) {
        if (!j.is_array()) throwExpected(expected(), j);
        out.clear();
        out.resize(j.size());  // sized once: deferred references point into it
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<E>::read(out[i], j[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
};

}  // namespace engine
