// Does: class lookup, new objects (constructor chosen by argument types), static fields and
// methods, instance calls, the host activity, on a running JVM, from the thread attached to it.
// Lacks: arrays, long/float/double/char/short/byte arguments (such results are only dropped),
// boxing, varargs, non-public members, calls from Java into the engine, other threads.
#pragma once

#include <jni.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/app/android_bridge.hpp"

namespace engine {

/// A Java string from UTF-8 text, through UTF-16 (not modified UTF-8), so characters beyond the
/// Basic Multilingual Plane and NULs survive; malformed bytes become U+FFFD. A local reference.
jstring toJavaString(JNIEnv* env, std::string_view utf8);
/// UTF-8 text of a Java string (null gives ""); unpaired surrogates become U+FFFD.
std::string fromJavaString(JNIEnv* env, jstring s);

struct JniBridgeSettings {
    /// The player class whose static field holds the running activity, and that field's name.
    std::string playerClass = "com.quindrel.player.QuindrelActivity";
    std::string activityField = "currentActivity";
    /// When set, the host activity (the bridge keeps a global reference of its own); otherwise
    /// it is read from `playerClass`.`activityField` on each ask.
    jobject activity = nullptr;
    /// The loader that classes are looked up through; null: the activity's when there is one,
    /// else the system class loader. On Android a native thread's FindClass sees only the
    /// platform's classes, hence a loader.
    jobject classLoader = nullptr;
};

/// Objects and classes handed to game code are global references kept until release() or the
/// bridge's end; the same Java object is always handed out under the same id. Every call runs in
/// a local frame of its own, so nothing local outlives it. A Java exception becomes a JavaError
/// naming the member, the exception's class and message, and is cleared.
class JniBridge : public AndroidBridge {
  public:
    /// Throws std::logic_error unless the calling thread is attached to `vm`; only that thread may
    /// use the bridge afterwards.
    explicit JniBridge(JavaVM* vm, JniBridgeSettings settings = {});
    ~JniBridge() override;
    JniBridge(const JniBridge&) = delete;
    JniBridge& operator=(const JniBridge&) = delete;

    /// Drops the bridge's reference to an object it handed out; its id is then unknown.
    void release(JavaObject object);
    /// How many objects the bridge holds references to.
    std::size_t liveObjects() const { return objects_.size(); }
    /// The global reference behind an id (the bridge still owns it); null for an unknown id.
    jobject reference(JavaObject object) const;
    /// The JNI environment of the owning thread; throws std::logic_error on any other thread.
    JNIEnv* env() const;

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
    // How a value crosses JNI: which Call/Get function, which jvalue member.
    enum class Kind : std::uint8_t {
        Void,
        Object,
        Boolean,
        Byte,
        Char,
        Short,
        Int,
        Long,
        Float,
        Double
    };
    struct ClassEntry {
        jclass ref;
        std::string name;
    };
    struct ObjectEntry {
        jobject ref;
        std::uint64_t classId;
        jint hash;  // identity hash, to find it again when Java hands it back
    };
    struct Member {
        jmethodID method = nullptr;
        jfieldID field = nullptr;
        Kind kind = Kind::Void;  // the result's or the field's
        bool stringOk = false;   // the declared type can hold a java.lang.String
        std::string declared;    // for messages: the declared signature
    };

    struct Reflection;  // the java.lang and java.lang.reflect members the lookups use

    JNIEnv* checkedEnv() const;
    const ClassEntry& classEntry(JavaClass cls) const;
    const ObjectEntry& objectEntry(JavaObject object, std::string_view member) const;
    std::uint64_t classIdOf(JNIEnv* env, jclass cls);
    JavaObject handOut(JNIEnv* env, jobject local);
    void throwIfPending(JNIEnv* env, std::string_view context);
    // `value` once no exception is pending; -Xcheck:jni wants that asked after every call.
    template <class T>
    T checked(JNIEnv* env, T value, std::string_view context) {
        throwIfPending(env, context);
        return value;
    }
    std::string argsDescription(const JavaArgs& args) const;
    std::string cacheKey(std::uint64_t classId, std::string_view member, char what,
                         const JavaArgs& args) const;
    const Member& resolveMethod(JNIEnv* env, std::uint64_t classId, std::string_view name,
                                bool isStatic, const JavaArgs& args);
    Kind kindOf(JNIEnv* env, jclass type) const;
    jobject selectExecutable(JNIEnv* env, jobjectArray candidates, std::string_view name,
                             bool isStatic, bool isConstructor, const JavaArgs& args,
                             const std::string& context);
    bool accepts(JNIEnv* env, jclass param, const JavaArg& arg) const;
    std::vector<jvalue> marshal(JNIEnv* env, const JavaArgs& args);
    JavaValue callAndConvert(JNIEnv* env, const Member& m, jobject target, jclass cls,
                             const jvalue* args, JavaType result, const std::string& context);
    JavaValue convertObject(JNIEnv* env, jobject value, JavaType result,
                            const std::string& context);
    void checkResult(const Member& m, JavaType result, const std::string& context) const;

    JavaVM* vm_;
    std::thread::id owner_;
    std::unique_ptr<Reflection> reflect_;
    jobject loader_ = nullptr;    // global
    jobject activity_ = nullptr;  // global, when given
    JniBridgeSettings settings_;

    std::vector<ClassEntry> classes_;  // id - 1
    std::unordered_multimap<jint, std::uint64_t> classesByHash_;
    std::map<std::string, std::uint64_t, std::less<>> classesByName_;
    std::unordered_map<std::uint64_t, ObjectEntry> objects_;
    std::unordered_multimap<jint, std::uint64_t> objectsByHash_;
    std::uint64_t nextObject_ = 1;
    std::unordered_map<std::string, Member> members_;
};

}  // namespace engine
