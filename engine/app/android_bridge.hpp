// The bridge to Android classes and objects: what game code needs of JNI, as an interface.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/engine.hpp"

namespace engine {

/// The engine's own player activity on Android, and its static field that holds the running one.
inline constexpr std::string_view kPlayerActivityClass = "com.quindrel.player.QuindrelActivity";
inline constexpr std::string_view kCurrentActivityField = "currentActivity";

/// A Java object seen through the bridge: an opaque id, 0 for null.
struct JavaObject {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const JavaObject&) const = default;
};

/// A Java class seen through the bridge: an opaque id, 0 for none.
struct JavaClass {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const JavaClass&) const = default;
};

/// One argument of a call: a string, an int, a bool or an object. Its own type rather than a
/// bare variant so that a string literal never turns into a bool.
class JavaArg {
  public:
    using Value = std::variant<std::string, int, bool, JavaObject>;
    JavaArg(const char* s) : value_(std::string(s)) {}
    JavaArg(std::string s) : value_(std::move(s)) {}
    JavaArg(std::string_view s) : value_(std::string(s)) {}
    JavaArg(int i) : value_(i) {}
    JavaArg(bool b) : value_(b) {}
    JavaArg(JavaObject o) : value_(o) {}
    const Value& value() const { return value_; }

  private:
    Value value_;
};
using JavaArgs = std::vector<JavaArg>;

/// What a call or field read gives back; empty for void.
using JavaValue = std::variant<std::monostate, std::string, int, bool, JavaObject>;

/// The result type asked of a call (JNI needs it to pick the call and build the signature).
enum class JavaType { Void, String, Int, Bool, Object };

/// A failure reported by the Java side (an exception, a missing class, member or object).
class JavaError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    JavaError(const std::string& what, std::string exceptionClass, std::string exceptionMessage)
        : std::runtime_error(what),
          exceptionClass_(std::move(exceptionClass)),
          exceptionMessage_(std::move(exceptionMessage)) {}
    /// The Java exception's class ("java.lang.IllegalStateException"); "" when none was thrown.
    const std::string& exceptionClass() const { return exceptionClass_; }
    /// The Java exception's message; "" when it had none or none was thrown.
    const std::string& exceptionMessage() const { return exceptionMessage_; }

  private:
    std::string exceptionClass_, exceptionMessage_;
};

/// Game code calls the typed members; a backend (JNI on the phone, a recorder elsewhere)
/// implements the protected ones. Every call is synchronous on the frame thread.
class AndroidBridge : public Service {
  public:
    /// A class by its Java name ("android.content.Intent").
    JavaClass findClass(std::string_view name) { return lookUpClass(name); }
    /// A new instance of `cls`, its constructor chosen by the argument types.
    JavaObject newObject(JavaClass cls, const JavaArgs& args = {}) { return construct(cls, args); }
    /// A static field; R is std::string, int, bool or JavaObject.
    template <class R>
    R getStatic(JavaClass cls, std::string_view field) {
        return as<R>(readStatic(cls, field, typeOf<R>()), field);
    }
    /// A static method; R is void, std::string, int, bool or JavaObject.
    template <class R = void>
    R callStatic(JavaClass cls, std::string_view method, const JavaArgs& args = {}) {
        return as<R>(invokeStatic(cls, method, typeOf<R>(), args), method);
    }
    /// An instance method on `target`.
    template <class R = void>
    R call(JavaObject target, std::string_view method, const JavaArgs& args = {}) {
        return as<R>(invoke(target, method, typeOf<R>(), args), method);
    }
    /// The activity that hosts the app; null when there is none.
    JavaObject hostActivity() { return activity(); }

  protected:
    virtual JavaClass lookUpClass(std::string_view name) = 0;
    virtual JavaObject construct(JavaClass cls, const JavaArgs& args) = 0;
    virtual JavaValue readStatic(JavaClass cls, std::string_view field, JavaType type) = 0;
    virtual JavaValue invokeStatic(JavaClass cls, std::string_view method, JavaType result,
                                   const JavaArgs& args) = 0;
    virtual JavaValue invoke(JavaObject target, std::string_view method, JavaType result,
                             const JavaArgs& args) = 0;
    virtual JavaObject activity() = 0;

  private:
    template <class R>
    static constexpr JavaType typeOf() {
        if constexpr (std::is_void_v<R>)
            return JavaType::Void;
        else if constexpr (std::is_same_v<R, std::string>)
            return JavaType::String;
        else if constexpr (std::is_same_v<R, int>)
            return JavaType::Int;
        else if constexpr (std::is_same_v<R, bool>)
            return JavaType::Bool;
        else if constexpr (std::is_same_v<R, JavaObject>)
            return JavaType::Object;
        else
            static_assert(sizeof(R) == 0,
                          "bridge results are void, string, int, bool or JavaObject");
    }
    template <class R>
    static R as(JavaValue v, std::string_view member) {
        if constexpr (std::is_void_v<R>) {
            (void)v;
            (void)member;
        } else {
            if (std::holds_alternative<std::monostate>(v)) return R{};
            if (R* r = std::get_if<R>(&v)) return std::move(*r);
            throw JavaError("bridge: '" + std::string(member) +
                            "' gave a value of another type than asked");
        }
    }
};

}  // namespace engine
