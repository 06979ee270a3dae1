// A bridge to Android that records every call and answers from a table the caller fills in.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/android_bridge.hpp"

namespace engine {

/// Every call is traced `android` with `call` (findClass, newObject, getStatic, callStatic, call,
/// hostActivity) and `args`: a JSON array of the class (or target object), the member and the
/// arguments, objects written as {"object":id,"class":name}. Classes are always found and new
/// objects always made; static fields and methods and instance methods answer from the table by
/// class name and member, and give null, "", 0 or false when it has nothing. A call on a null
/// object throws JavaError, as Java would.
class RecordingBridge : public AndroidBridge {
  public:
    explicit RecordingBridge(Engine& engine);

    /// The answer for `member` (a field or method) of class `className`.
    void answer(std::string className, std::string member, JavaValue value);
    /// An object of `className` to hand out as an answer.
    JavaObject makeObject(std::string className);
    /// The host activity; by default an object of the engine's player activity class, which its
    /// static field kCurrentActivityField also gives.
    void setHostActivity(JavaObject activity) { activity_ = activity; }
    /// The class name of an object this bridge made, "" for others.
    std::string classOf(JavaObject object) const;

  protected:
    JavaClass lookUpClass(std::string_view name) override;
    JavaObject construct(JavaClass cls, const JavaArgs& args) override;
    JavaValue readStatic(JavaClass cls, std::string_view field, JavaType type) override;
    JavaValue invokeStatic(JavaClass cls, std::string_view method, JavaType result,
                           const JavaArgs& args) override;
    JavaValue invoke(JavaObject target, std::string_view method, JavaType result,
                     const JavaArgs& args) override;
    JavaObject activity() override;

  private:
    std::string className(JavaClass cls) const;
    JavaValue lookUp(const std::string& cls, std::string_view member, JavaType type) const;
    std::string objectJson(JavaObject o) const;
    void trace(std::string_view call, const std::string& head, std::string_view member,
               const JavaArgs* args);

    Engine& engine_;
    std::vector<std::string> classes_;              // id - 1 -> name
    std::map<std::uint64_t, std::string> objects_;  // id -> class name
    std::map<std::pair<std::string, std::string>, JavaValue> answers_;
    std::uint64_t nextObject_ = 1;
    JavaObject activity_;
};

}  // namespace engine
