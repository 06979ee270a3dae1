/*
 * Calls into Java by name through JNI, from one thread, for callers that hold only numeric ids. A
 * call checks the thread, opens a local reference frame, picks the public member by reflection on
 * the argument types, marshals the arguments, makes the call that fits the declared return type
 * and converts the result. Resolved members are cached by class, name and argument types, so
 * reflection runs once per combination. Classes and objects that Java gives back are kept as
 * global references in tables indexed by id, and an object stays there until release or
 * destruction. A Java exception is cleared and rethrown as JavaError.
 */
#include "engine/app/jni_bridge.hpp"

#include <stdexcept>

namespace engine {

namespace {

// Bit values of java.lang.reflect.Modifier flags, as getModifiers returns them.
constexpr jint kStatic = 0x0008;
constexpr jint kBridge = 0x0040;  // compiler-made forwarders for covariant returns and generics
// Room for the locals of one call apart from string arguments; callers add args.size(), since
// marshal can make one local string per argument.
constexpr jint kLocalsPerCall = 32;

// Every call pushes one of these so that whatever it makes locally is gone when it returns.
class LocalFrame {
  public:
    // A failed push leaves an OutOfMemoryError pending, so it is cleared before the C++ exception
    // goes out. As the constructor then throws, the destructor does not run and no frame is popped
    // that was never pushed.
    LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
        if (env_->PushLocalFrame(capacity) != 0) {
            env_->ExceptionClear();
            throw JavaError("bridge: the JVM has no room for " + std::to_string(capacity) +
                            " local references");
        }
    }
    // Popping with nullptr carries no reference out of the frame, so a result must be converted or
    // turned into a global reference before the scope ends. This also runs when a JavaError
    // unwinds the call.
    ~LocalFrame() { env_->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

  private:
    JNIEnv* env_;
};

// Appends one code point in one to four bytes, the lead byte's high bits giving the length: U+00E9
// becomes C3 A9, U+1F600 becomes F0 9F 98 80. It does no checking; fromJavaString replaces lone
// surrogates before calling it.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// One code point from UTF-8 at `i`, advancing it; anything malformed is U+FFFD for one byte.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    // The cast to unsigned matters: where char is signed, bytes from 0x80 up would be negative and
    // fail the range tests below. The caller must ensure i < s.size().
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // The lead byte tells how many continuation bytes follow. A stray continuation byte (0x80 to
    // 0xBF) gives 0 and is rejected below, as are leads above 0xF4 and sequences cut off by the
    // end of the text.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (extra == 0 || b > 0xF4 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F for one continuation byte, 0x0F
    // for two and 0x07 for three.
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cont = byte(i + k);
        if ((cont & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    // Smallest code point that needs each length, which rejects overlong forms: C0 80 decodes to
    // 0, below 0x80, so it gives U+FFFD. Encoded surrogates and values past U+10FFFF are refused
    // by the same test.
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return c;
}

// Frees the characters that GetStringChars lent, however the conversion ends.
struct StringChars {
    JNIEnv* env;
    jstring s;
    const jchar* chars;
    // A null chars means GetStringChars failed and lent nothing, so there is nothing to give back.
    ~StringChars() {
        if (chars) env->ReleaseStringChars(s, chars);
    }
};

}  // namespace

// Builds the string from UTF-16 units instead of NewStringUTF, which expects JNI's modified UTF-8
// and would misread four-byte sequences and embedded zeros. Returns a local reference, or null
// with an exception pending when the JVM is out of memory, so callers follow it with
// throwIfPending.
jstring toJavaString(JNIEnv* env, std::string_view utf8) {
    std::vector<jchar> units;
    // No UTF-8 byte yields more than one unit (four bytes make two), so the byte count is an upper
    // bound.
    units.reserve(utf8.size());
    // decodeUtf8 moves i by at least one byte even on malformed input, so the loop ends.
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = decodeUtf8(utf8, i);
        if (c >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top ten bits
            // 0x3D give D83D and low ten bits 0x200 give DE00.
            c -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(c));
        }
    }
    return env->NewString(units.data(), static_cast<jsize>(units.size()));
}

// Converts UTF-16 to standard UTF-8, with a null string giving an empty one. GetStringUTFChars is
// avoided because it would give modified UTF-8, where a zero takes two bytes and a surrogate pair
// six.
std::string fromJavaString(JNIEnv* env, jstring s) {
    if (!s) return {};
    jsize n = env->GetStringLength(s);
    StringChars held{env, s, env->GetStringChars(s, nullptr)};
    if (!held.chars) return {};  // out of memory: the caller sees the pending exception
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    for (jsize i = 0; i < n; ++i) {
        char32_t c = held.chars[i];
        // A high surrogate counts only with a low one right after it; the i + 1 < n test keeps the
        // look-ahead inside the string.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && held.chars[i + 1] >= 0xDC00 &&
            held.chars[i + 1] <= 0xDFFF) {
            // Joins the pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
            // ++i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (held.chars[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, so it becomes the replacement
            // character.
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Core classes and method ids looked up once by the constructor. The classes are global
// references, which also keeps the method ids valid; ids are not references and need no deletion.
struct JniBridge::Reflection {
    jclass classClass, stringClass, systemClass, throwableClass, methodClass, constructorClass,
        fieldClass, loaderClass;
    // The order is a contract: the constructor's boxes list fills it, accepts reads index 1 as
    // boolean and 5 as int, and kindOf turns the index into a Kind.
    jclass primitives[9];  // void, boolean, byte, char, short, int, long, float, double
    jmethodID getMethods, getConstructors, getField, getName, forName, getClassLoader,
        identityHashCode, methodName, methodParams, methodReturn, methodModifiers, ctorParams,
        ctorModifiers, fieldType, fieldModifiers, getMessage, systemLoader;
};

namespace {

// Promotes the class to a global reference because FindClass returns a local one that dies with
// the frame. The caller owns the result.
jclass globalClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (!local) {
        env->ExceptionClear();
        throw JavaError(std::string("bridge: the JVM lacks the core class ") + name);
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// Throws its own error instead of using throwIfPending, which needs getName and getMessage from
// the Reflection that is still being filled here.
jmethodID methodOf(JNIEnv* env, jclass cls, const char* name, const char* sig, bool isStatic) {
    jmethodID id =
        isStatic ? env->GetStaticMethodID(cls, name, sig) : env->GetMethodID(cls, name, sig);
    if (!id) {
        env->ExceptionClear();
        throw JavaError(std::string("bridge: the JVM lacks ") + name + sig);
    }
    return id;
}

// Phrases that complete checkResult's "is asked for ..." message.
const char* kindName(JavaType t) {
    switch (t) {
        case JavaType::Void:
            return "nothing";
        case JavaType::String:
            return "a string";
        case JavaType::Int:
            return "an int";
        case JavaType::Bool:
            return "a boolean";
        case JavaType::Object:
            return "an object";
    }
    return "?";
}

}  // namespace

// Binds the bridge to the constructing thread, which must already be attached to the JVM.
// Reflection ids come first, because finding the class loader and reporting its failures both use
// them.
JniBridge::JniBridge(JavaVM* vm, JniBridgeSettings settings)
    : vm_(vm), owner_(std::this_thread::get_id()), settings_(std::move(settings)) {
    if (!vm_) throw std::logic_error("JniBridge: no JVM given");
    JNIEnv* env = checkedEnv();
    // The frame holds two locals for each of the nine box classes (18), plus the activity's class
    // and the loader: 20 of the 32 reserved.
    LocalFrame frame(env, kLocalsPerCall);
    reflect_ = std::make_unique<Reflection>();
    Reflection& r = *reflect_;
    r.classClass = globalClass(env, "java/lang/Class");
    r.stringClass = globalClass(env, "java/lang/String");
    r.systemClass = globalClass(env, "java/lang/System");
    r.throwableClass = globalClass(env, "java/lang/Throwable");
    r.methodClass = globalClass(env, "java/lang/reflect/Method");
    r.constructorClass = globalClass(env, "java/lang/reflect/Constructor");
    r.fieldClass = globalClass(env, "java/lang/reflect/Field");
    r.loaderClass = globalClass(env, "java/lang/ClassLoader");
    // Primitive types have no name that FindClass accepts, so int.class is read from Integer.TYPE,
    // and likewise for the others.
    const char* boxes[9] = {"java/lang/Void",      "java/lang/Boolean", "java/lang/Byte",
                            "java/lang/Character", "java/lang/Short",   "java/lang/Integer",
                            "java/lang/Long",      "java/lang/Float",   "java/lang/Double"};
    for (int i = 0; i < 9; ++i) {
        jclass box = env->FindClass(boxes[i]);
        // With a null box the field lookup is skipped, since JNI must not be called on with the
        // exception pending; both failures then end in the same error.
        jfieldID type = box ? env->GetStaticFieldID(box, "TYPE", "Ljava/lang/Class;") : nullptr;
        if (!type) {
            env->ExceptionClear();
            throw JavaError(std::string("bridge: the JVM lacks ") + boxes[i] + ".TYPE");
        }
        jobject prim = env->GetStaticObjectField(box, type);
        r.primitives[i] = static_cast<jclass>(env->NewGlobalRef(prim));
    }
    r.getMethods =
        methodOf(env, r.classClass, "getMethods", "()[Ljava/lang/reflect/Method;", false);
    r.getConstructors =
        methodOf(env, r.classClass, "getConstructors", "()[Ljava/lang/reflect/Constructor;", false);
    r.getField = methodOf(env, r.classClass, "getField",
                          "(Ljava/lang/String;)Ljava/lang/reflect/Field;", false);
    r.getName = methodOf(env, r.classClass, "getName", "()Ljava/lang/String;", false);
    r.forName = methodOf(env, r.classClass, "forName",
                         "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;", true);
    r.getClassLoader =
        methodOf(env, r.classClass, "getClassLoader", "()Ljava/lang/ClassLoader;", false);
    r.identityHashCode =
        methodOf(env, r.systemClass, "identityHashCode", "(Ljava/lang/Object;)I", true);
    r.methodName = methodOf(env, r.methodClass, "getName", "()Ljava/lang/String;", false);
    r.methodParams =
        methodOf(env, r.methodClass, "getParameterTypes", "()[Ljava/lang/Class;", false);
    r.methodReturn = methodOf(env, r.methodClass, "getReturnType", "()Ljava/lang/Class;", false);
    r.methodModifiers = methodOf(env, r.methodClass, "getModifiers", "()I", false);
    r.ctorParams =
        methodOf(env, r.constructorClass, "getParameterTypes", "()[Ljava/lang/Class;", false);
    r.ctorModifiers = methodOf(env, r.constructorClass, "getModifiers", "()I", false);
    r.fieldType = methodOf(env, r.fieldClass, "getType", "()Ljava/lang/Class;", false);
    r.fieldModifiers = methodOf(env, r.fieldClass, "getModifiers", "()I", false);
    r.getMessage = methodOf(env, r.throwableClass, "getMessage", "()Ljava/lang/String;", false);
    r.systemLoader =
        methodOf(env, r.loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;", true);

    // The reference passed in may be a local one that ends with the caller's frame, so the bridge
    // takes its own.
    if (settings_.activity) activity_ = env->NewGlobalRef(settings_.activity);
    jobject loader = settings_.classLoader;
    // The loader is the one given, else the activity's, else the system loader. A null from the
    // activity's class, which Java uses for the bootstrap loader, also falls through to the system
    // one.
    if (!loader && activity_) {
        jclass activityClass = env->GetObjectClass(activity_);
        loader = checked(env, env->CallObjectMethod(activityClass, r.getClassLoader),
                         "bridge: the activity's class loader");
    }
    if (!loader) loader = env->CallStaticObjectMethod(r.loaderClass, r.systemLoader);
    throwIfPending(env, "bridge: finding the class loader");
    loader_ = env->NewGlobalRef(loader);
    settings_.activity = nullptr;  // only activity_ is kept
    settings_.classLoader = nullptr;
}

// Deletes the global references the bridge created, which the JVM would otherwise keep alive as
// long as it runs.
JniBridge::~JniBridge() {
    JNIEnv* env = nullptr;
    // References belong to the JVM; on a wrong or detached thread they are left rather than
    // deleted unsafely.
    if (std::this_thread::get_id() != owner_ ||
        vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
        return;
    for (auto& [id, o] : objects_) env->DeleteGlobalRef(o.ref);
    for (ClassEntry& c : classes_) env->DeleteGlobalRef(c.ref);
    if (loader_) env->DeleteGlobalRef(loader_);
    if (activity_) env->DeleteGlobalRef(activity_);
    if (reflect_) {
        Reflection& r = *reflect_;
        for (jclass c : {r.classClass, r.stringClass, r.systemClass, r.throwableClass,
                         r.methodClass, r.constructorClass, r.fieldClass, r.loaderClass})
            env->DeleteGlobalRef(c);
        for (jclass c : r.primitives) env->DeleteGlobalRef(c);
    }
}

// Gate for the calls that touch Java. A JNIEnv belongs to one thread and the tables have no lock,
// so calls from another thread are refused. Misuse of threads is a logic_error, whereas Java
// failures are JavaError.
JNIEnv* JniBridge::checkedEnv() const {
    if (std::this_thread::get_id() != owner_)
        throw std::logic_error(
            "JniBridge: called from another thread than the one it was made on; JNI references "
            "and the bridge's tables belong to the frame thread, so call it from there");
    JNIEnv* env = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
        throw std::logic_error(
            "JniBridge: the calling thread is not attached to the JVM (AttachCurrentThread it "
            "before making the bridge, and keep it attached while the bridge lives)");
    return env;
}

JNIEnv* JniBridge::env() const {
    return checkedEnv();
}

// Turns a pending Java exception into a JavaError reading "context: class: message", and returns
// at once if there is none. It must follow calls that can throw, because most JNI functions may
// not be used while an exception is pending.
void JniBridge::throwIfPending(JNIEnv* env, std::string_view context) {
    if (!env->ExceptionCheck()) return;
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before asking the exception for its class and text, as those are Java calls
    // themselves.
    env->ExceptionClear();
    std::string cls = "?", message;
    jclass thrownClass = env->GetObjectClass(thrown);
    auto name = static_cast<jstring>(env->CallObjectMethod(thrownClass, reflect_->getName));
    if (env->ExceptionCheck())
        env->ExceptionClear();
    else
        cls = fromJavaString(env, name);
    // getMessage can be overridden and may throw in turn; that second exception is dropped and the
    // first is reported without a message.
    auto text = static_cast<jstring>(env->CallObjectMethod(thrown, reflect_->getMessage));
    if (env->ExceptionCheck())
        env->ExceptionClear();
    else
        message = fromJavaString(env, text);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(thrownClass);
    env->DeleteLocalRef(thrown);
    throw JavaError(std::string(context) + ": " + cls + (message.empty() ? "" : ": " + message),
                    cls, message);
}

// Ids are positions plus one, so id 1 is classes_[0]. The callers do not use the returned entry
// after classIdOf, which can append to the table.
const JniBridge::ClassEntry& JniBridge::classEntry(JavaClass cls) const {
    if (!cls || cls.id > classes_.size())
        throw JavaError("bridge: use of a class that was not found");
    return classes_[cls.id - 1];
}

// Looks up a handle that must be live, throwing for a null or unknown one; member only names the
// call in the error text.
const JniBridge::ObjectEntry& JniBridge::objectEntry(JavaObject object,
                                                     std::string_view member) const {
    if (!object) throw JavaError("bridge: call of '" + std::string(member) + "' on a null object");
    auto it = objects_.find(object.id);
    if (it == objects_.end())
        throw JavaError("bridge: '" + std::string(member) + "' given object " +
                        std::to_string(object.id) +
                        ", which the bridge does not hold (released, or never handed out)");
    return it->second;
}

// Gives the global reference still owned by the bridge, or nullptr for an unknown id, without
// throwing. It is good until the object is released.
jobject JniBridge::reference(JavaObject object) const {
    auto it = objects_.find(object.id);
    return it == objects_.end() ? nullptr : it->second.ref;
}

// Returns the class's id, registering it on first sight. Identity hashes can collide, so the hash
// only narrows the search and IsSameObject decides. Two classes with the same name from different
// loaders therefore get different ids.
std::uint64_t JniBridge::classIdOf(JNIEnv* env, jclass cls) {
    jint hash = checked(
        env, env->CallStaticIntMethod(reflect_->systemClass, reflect_->identityHashCode, cls),
        "bridge: hashing a class");
    auto [from, to] = classesByHash_.equal_range(hash);
    for (auto it = from; it != to; ++it)
        if (env->IsSameObject(classes_[it->second - 1].ref, cls)) return it->second;
    // The name is fetched before the table grows, so an exception here leaves both tables
    // unchanged.
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, reflect_->getName));
    throwIfPending(env, "bridge: naming a class");
    classes_.push_back({static_cast<jclass>(env->NewGlobalRef(cls)), fromJavaString(env, name)});
    env->DeleteLocalRef(name);
    // After the push the size equals the new entry's position plus one, which is its id.
    classesByHash_.emplace(hash, classes_.size());
    return classes_.size();
}

// Gives a handle for a local reference, with null giving an empty handle. An object already held
// gets its existing id back, so handles can be compared for identity, and a single release ends it
// however often it was handed out.
JavaObject JniBridge::handOut(JNIEnv* env, jobject local) {
    if (!local) return {};
    jint hash = checked(
        env, env->CallStaticIntMethod(reflect_->systemClass, reflect_->identityHashCode, local),
        "bridge: hashing an object");
    auto [from, to] = objectsByHash_.equal_range(hash);
    for (auto it = from; it != to; ++it)
        if (env->IsSameObject(objects_.at(it->second).ref, local)) return JavaObject{it->second};
    jclass cls = env->GetObjectClass(local);
    std::uint64_t classId = classIdOf(env, cls);
    env->DeleteLocalRef(cls);
    // Ids count up and are not reused, so a stale handle to a released object is reported as
    // unknown instead of reaching a newer one.
    std::uint64_t id = nextObject_++;
    objects_[id] = {env->NewGlobalRef(local), classId, hash};
    objectsByHash_.emplace(hash, id);
    return JavaObject{id};
}

// Drops the bridge's hold on an object; an id it does not hold is ignored, so releasing twice does
// nothing the second time.
void JniBridge::release(JavaObject object) {
    JNIEnv* env = checkedEnv();
    auto it = objects_.find(object.id);
    if (it == objects_.end()) return;
    // Several objects may share a hash, so the entry is matched by id. The stored hash saves
    // asking Java again, and the loop stops after the erase because h is no longer valid.
    auto [from, to] = objectsByHash_.equal_range(it->second.hash);
    for (auto h = from; h != to; ++h)
        if (h->second == object.id) {
            objectsByHash_.erase(h);
            break;
        }
    env->DeleteGlobalRef(it->second.ref);
    objects_.erase(it);
}

// Maps void at index 0 to Kind 0 and the other primitives to index plus one, so int at index 5
// becomes 6. The Kind enum must keep this order. Anything else, arrays included, is Object.
JniBridge::Kind JniBridge::kindOf(JNIEnv* env, jclass type) const {
    for (int i = 0; i < 9; ++i)
        if (env->IsSameObject(type, reflect_->primitives[i]))
            return static_cast<Kind>(i == 0 ? 0 : i + 1);
    return Kind::Object;
}

// Whether an argument can go to a parameter type. A string fits String and its supertypes, such as
// CharSequence or Object. An int fits only int and a bool only boolean: there is no widening to
// long and no boxing to Integer.
bool JniBridge::accepts(JNIEnv* env, jclass param, const JavaArg& arg) const {
    const auto& v = arg.value();
    if (std::holds_alternative<std::string>(v))
        return env->IsAssignableFrom(reflect_->stringClass, param);
    if (std::holds_alternative<int>(v)) return env->IsSameObject(param, reflect_->primitives[5]);
    if (std::holds_alternative<bool>(v)) return env->IsSameObject(param, reflect_->primitives[1]);
    JavaObject o = std::get<JavaObject>(v);
    // Null fits any reference type but no primitive.
    if (!o) return kindOf(env, param) == Kind::Object;
    auto it = objects_.find(o.id);
    // A live object is tested by its runtime class, so a subclass or an implementation of an
    // interface fits.
    return it != objects_.end() && env->IsInstanceOf(it->second.ref, param);
}

// Used for error texts and Member::declared, so an object that is not held is written as such
// instead of throwing. A string and an int give "(String, int)".
std::string JniBridge::argsDescription(const JavaArgs& args) const {
    std::string out = "(";
    for (const JavaArg& a : args) {
        if (out.size() > 1) out += ", ";
        const auto& v = a.value();
        if (std::holds_alternative<std::string>(v))
            out += "String";
        else if (std::holds_alternative<int>(v))
            out += "int";
        else if (std::holds_alternative<bool>(v))
            out += "boolean";
        else if (JavaObject o = std::get<JavaObject>(v); !o)
            out += "null";
        else if (auto it = objects_.find(o.id); it != objects_.end())
            out += classes_[it->second.classId - 1].name;
        else
            out += "unknown object";
    }
    return out + ")";
}

// Builds the cache key from what overload choice depends on: the class, the member and the
// argument types, not their values. Class 7, instance method f, with a string and an int gives
// "7if(si"; an object argument adds its class id and ';'. A handle that is not held throws here,
// before any reflection.
std::string JniBridge::cacheKey(std::uint64_t classId, std::string_view member, char what,
                                const JavaArgs& args) const {
    std::string key = std::to_string(classId);
    key += what;
    key += member;
    key += '(';
    for (const JavaArg& a : args) {
        const auto& v = a.value();
        if (std::holds_alternative<std::string>(v))
            key += 's';
        else if (std::holds_alternative<int>(v))
            key += 'i';
        else if (std::holds_alternative<bool>(v))
            key += 'z';
        else if (JavaObject o = std::get<JavaObject>(v); !o)
            key += 'n';
        else
            key += std::to_string(objectEntry(o, member).classId) + ';';
    }
    return key;
}

// Picks the one member that takes these arguments in two passes: first keep the applicable
// candidates, then find the most specific. The result is a local reference in the caller's frame.
jobject JniBridge::selectExecutable(JNIEnv* env, jobjectArray candidates, std::string_view name,
                                    bool isStatic, bool isConstructor, const JavaArgs& args,
                                    const std::string& context) {
    struct Applicable {
        jobject exec;
        jobjectArray params;
    };
    std::vector<Applicable> fit;
    jsize n = env->GetArrayLength(candidates);
    for (jsize i = 0; i < n; ++i) {
        jobject exec = env->GetObjectArrayElement(candidates, i);
        bool ok = true;
        if (!isConstructor) {
            auto execName = static_cast<jstring>(
                checked(env, env->CallObjectMethod(exec, reflect_->methodName), context));
            ok = fromJavaString(env, execName) == name;
            env->DeleteLocalRef(execName);
            jint mods = checked(env, env->CallIntMethod(exec, reflect_->methodModifiers), context);
            // Static and instance members are kept apart. Forwarders are skipped because one can
            // share its parameter types with the real method, and both would then count as most
            // specific.
            ok = ok && ((mods & kStatic) != 0) == isStatic && (mods & kBridge) == 0;
        }
        jobjectArray params = nullptr;
        if (ok) {
            params = static_cast<jobjectArray>(
                checked(env,
                        env->CallObjectMethod(
                            exec, isConstructor ? reflect_->ctorParams : reflect_->methodParams),
                        context));
            // The count is compared first, so the loop below never reads past the parameter array.
            // A variable argument list counts as its single array parameter.
            ok = env->GetArrayLength(params) == static_cast<jsize>(args.size());
            for (std::size_t k = 0; ok && k < args.size(); ++k) {
                auto p =
                    static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(k)));
                ok = accepts(env, p, args[k]);
                env->DeleteLocalRef(p);
            }
        }
        throwIfPending(env, context);
        if (ok) {
            fit.push_back({exec, params});
        } else {
            // A class can have far more methods than the frame has room for, so rejected
            // candidates give up their references at once.
            env->DeleteLocalRef(params);
            env->DeleteLocalRef(exec);
        }
    }
    // Java's rule: the one whose every parameter type fits every other's (String over Object).
    auto atLeastAsSpecific = [&](const Applicable& a, const Applicable& b) {
        for (std::size_t k = 0; k < args.size(); ++k) {
            auto pa =
                static_cast<jclass>(env->GetObjectArrayElement(a.params, static_cast<jsize>(k)));
            auto pb =
                static_cast<jclass>(env->GetObjectArrayElement(b.params, static_cast<jsize>(k)));
            bool fits = env->IsAssignableFrom(pa, pb);
            env->DeleteLocalRef(pa);
            env->DeleteLocalRef(pb);
            if (!fits) return false;
        }
        return true;
    };
    jobject chosen = nullptr;
    int best = 0;
    // A candidate must match or beat all the others. A null given to f(String) and f(Integer)
    // leaves best at 0, as neither type fits the other, and is reported as ambiguous.
    for (const Applicable& a : fit) {
        bool beatsAll = true;
        for (const Applicable& b : fit)
            if (&a != &b && !atLeastAsSpecific(a, b)) beatsAll = false;
        if (beatsAll) {
            chosen = a.exec;
            ++best;
        }
    }
    if (fit.empty())
        throw JavaError(context + ": no public " +
                        (isConstructor ? std::string("constructor")
                                       : std::string(isStatic ? "static" : "instance") +
                                             " method " + std::string(name)) +
                        " takes " + argsDescription(args));
    if (best != 1)
        throw JavaError(context + ": " + std::to_string(fit.size()) + " overloads take " +
                        argsDescription(args) + " and none is the most specific");
    return chosen;
}

// Returns the cached member or resolves and stores it; an empty name stands for a constructor. A
// failure throws before anything is stored, so the next call tries again.
const JniBridge::Member& JniBridge::resolveMethod(JNIEnv* env, std::uint64_t classId,
                                                  std::string_view name, bool isStatic,
                                                  const JavaArgs& args) {
    bool isConstructor = name.empty();
    std::string key = cacheKey(classId, name, isConstructor ? 'c' : isStatic ? 's' : 'i', args);
    if (auto it = members_.find(key); it != members_.end()) return it->second;

    const ClassEntry& cls = classes_[classId - 1];
    std::string context =
        "bridge: " + cls.name + "." + (isConstructor ? "<init>" : std::string(name));
    // getMethods also lists inherited public methods, so a method of a superclass is found through
    // the object's own class.
    auto all = static_cast<jobjectArray>(env->CallObjectMethod(
        cls.ref, isConstructor ? reflect_->getConstructors : reflect_->getMethods));
    throwIfPending(env, context);
    jobject exec = selectExecutable(env, all, name, isStatic, isConstructor, args, context);
    Member m;
    if (isConstructor) {
        m.method = env->FromReflectedMethod(exec);
        m.kind = Kind::Object;
    } else {
        m.method = env->FromReflectedMethod(exec);
        auto ret = static_cast<jclass>(env->CallObjectMethod(exec, reflect_->methodReturn));
        throwIfPending(env, context);
        m.kind = kindOf(env, ret);
        // True for a declared type that can hold a String, such as Object or CharSequence, not
        // just String itself; convertObject checks the actual value later.
        m.stringOk = m.kind == Kind::Object && env->IsAssignableFrom(reflect_->stringClass, ret);
        env->DeleteLocalRef(ret);
    }
    m.declared =
        cls.name + "." + (isConstructor ? "<init>" : std::string(name)) + argsDescription(args);
    env->DeleteLocalRef(exec);
    env->DeleteLocalRef(all);
    return members_.emplace(std::move(key), std::move(m)).first->second;
}

// Compares the wanted result with the declared type before the call, so a mismatch throws without
// running any Java code. Void is accepted for every kind, as a result may be ignored.
void JniBridge::checkResult(const Member& m, JavaType result, const std::string& context) const {
    bool ok = false;
    switch (result) {
        case JavaType::Void:
            ok = true;
            break;
        case JavaType::String:
            ok = m.stringOk;
            break;
        case JavaType::Int:
            ok = m.kind == Kind::Int;
            break;
        case JavaType::Bool:
            ok = m.kind == Kind::Boolean;
            break;
        case JavaType::Object:
            ok = m.kind == Kind::Object;
            break;
    }
    if (!ok)
        throw JavaError(context + " is asked for " + kindName(result) +
                        ", which its declared type cannot give");
}

// Fills the argument array in the order given. New strings are locals in the caller's frame, while
// objects are passed as the global references the table owns, so nothing here needs freeing.
std::vector<jvalue> JniBridge::marshal(JNIEnv* env, const JavaArgs& args) {
    std::vector<jvalue> out(args.size());
    for (std::size_t k = 0; k < args.size(); ++k) {
        const auto& v = args[k].value();
        if (auto* s = std::get_if<std::string>(&v)) {
            out[k].l = toJavaString(env, *s);
            // Checked per string because making the next one with an exception pending is not
            // allowed.
            throwIfPending(env, "bridge: making a Java string");
        } else if (auto* i = std::get_if<int>(&v)) {
            out[k].i = *i;
        } else if (auto* b = std::get_if<bool>(&v)) {
            out[k].z = *b ? JNI_TRUE : JNI_FALSE;
        } else if (JavaObject o = std::get<JavaObject>(v)) {
            out[k].l = objectEntry(o, "an argument").ref;
        } else {
            out[k].l = nullptr;
        }
    }
    return out;
}

JavaValue JniBridge::convertObject(JNIEnv* env, jobject value, JavaType result,
                                   const std::string& context) {
    if (result == JavaType::String) {
        // A null string comes back as an empty one, so the caller cannot tell the two apart.
        if (!value) return std::string();
        // Needed for members declared as Object or another supertype: checkResult lets them
        // through, but the value may be something else.
        if (!env->IsInstanceOf(value, reflect_->stringClass))
            throw JavaError(context + " gave an object that is not a string");
        std::string s = fromJavaString(env, static_cast<jstring>(value));
        throwIfPending(env, context);
        return s;
    }
    if (result == JavaType::Object) return handOut(env, value);
    return std::monostate{};
}

// Makes the call and converts its result. A null target means a static call on cls; otherwise cls
// is unused. The switch follows the declared kind, not the wanted result, because JNI requires the
// Call function that matches the method's return type.
JavaValue JniBridge::callAndConvert(JNIEnv* env, const Member& m, jobject target, jclass cls,
                                    const jvalue* a, JavaType result, const std::string& context) {
    checkResult(m, result, context);
    JavaValue out;
    bool st = target == nullptr;
    switch (m.kind) {
        case Kind::Void:
            st ? env->CallStaticVoidMethodA(cls, m.method, a)
               : env->CallVoidMethodA(target, m.method, a);
            throwIfPending(env, context);
            return std::monostate{};
        case Kind::Object: {
            jobject r = st ? env->CallStaticObjectMethodA(cls, m.method, a)
                           : env->CallObjectMethodA(target, m.method, a);
            // Must come before the result is used, since the value returned along with an
            // exception is meaningless.
            throwIfPending(env, context);
            return convertObject(env, r, result, context);
        }
        case Kind::Boolean: {
            jboolean r = st ? env->CallStaticBooleanMethodA(cls, m.method, a)
                            : env->CallBooleanMethodA(target, m.method, a);
            throwIfPending(env, context);
            if (result == JavaType::Bool) out = r == JNI_TRUE;
            return out;
        }
        case Kind::Int: {
            jint r = st ? env->CallStaticIntMethodA(cls, m.method, a)
                        : env->CallIntMethodA(target, m.method, a);
            throwIfPending(env, context);
            if (result == JavaType::Int) out = static_cast<int>(r);
            return out;
        }
        // Results the bridge cannot carry are still called the right way, then dropped.
        case Kind::Byte:
            st ? env->CallStaticByteMethodA(cls, m.method, a)
               : env->CallByteMethodA(target, m.method, a);
            break;
        case Kind::Char:
            st ? env->CallStaticCharMethodA(cls, m.method, a)
               : env->CallCharMethodA(target, m.method, a);
            break;
        case Kind::Short:
            st ? env->CallStaticShortMethodA(cls, m.method, a)
               : env->CallShortMethodA(target, m.method, a);
            break;
        case Kind::Long:
            st ? env->CallStaticLongMethodA(cls, m.method, a)
               : env->CallLongMethodA(target, m.method, a);
            break;
        case Kind::Float:
            st ? env->CallStaticFloatMethodA(cls, m.method, a)
               : env->CallFloatMethodA(target, m.method, a);
            break;
        case Kind::Double:
            st ? env->CallStaticDoubleMethodA(cls, m.method, a)
               : env->CallDoubleMethodA(target, m.method, a);
            break;
    }
    throwIfPending(env, context);
    return std::monostate{};
}

// Finds a class by name, with dots or slashes, and returns its id. The thread check comes before
// the cache, so a call from another thread fails even for a known name.
JavaClass JniBridge::lookUpClass(std::string_view name) {
    JNIEnv* env = checkedEnv();
    if (auto it = classesByName_.find(name); it != classesByName_.end())
        return JavaClass{it->second};
    LocalFrame frame(env, kLocalsPerCall);
    std::string dotted(name);
    // Class.forName wants dots where JNI names use slashes. The cache keeps the name as it was
    // given, so both spellings get an entry leading to the same id.
    for (char& c : dotted)
        if (c == '/') c = '.';
    jstring jname = toJavaString(env, dotted);
    throwIfPending(env, "bridge: making a Java string");
    // Uses forName with the chosen loader because FindClass on a thread attached from native code
    // sees only the system loader, which on Android does not know the app's classes. JNI_TRUE also
    // runs the class's static initialisers.
    auto cls = static_cast<jclass>(env->CallStaticObjectMethod(
        reflect_->classClass, reflect_->forName, jname, JNI_TRUE, loader_));
    throwIfPending(env, "bridge: findClass(\"" + std::string(name) + "\")");
    std::uint64_t id = classIdOf(env, cls);
    classesByName_.emplace(std::string(name), id);
    return JavaClass{id};
}

// Creates an object and returns its handle. NewObjectA gives a local reference that ends with the
// frame, so handOut takes a global one before returning.
JavaObject JniBridge::construct(JavaClass cls, const JavaArgs& args) {
    JNIEnv* env = checkedEnv();
    const ClassEntry& entry = classEntry(cls);
    LocalFrame frame(env, kLocalsPerCall + static_cast<jint>(args.size()));
    const Member& m = resolveMethod(env, cls.id, {}, false, args);
    std::string context = "bridge: new " + classes_[cls.id - 1].name;
    std::vector<jvalue> a = marshal(env, args);
    jobject made = env->NewObjectA(entry.ref, m.method, a.data());
    throwIfPending(env, context);
    return handOut(env, made);
}

JavaValue JniBridge::readStatic(JavaClass cls, std::string_view field, JavaType type) {
    JNIEnv* env = checkedEnv();
    // Called only for its check, so that a bad id throws before the indexing below.
    classEntry(cls);
    LocalFrame frame(env, kLocalsPerCall);
    std::string context = "bridge: " + classes_[cls.id - 1].name + "." + std::string(field);
    // The letter f keeps field keys apart from those of methods and constructors, which use c, s
    // or i in that place.
    std::string key = std::to_string(cls.id) + 'f' + std::string(field);
    auto it = members_.find(key);
    if (it == members_.end()) {
        jstring jname = toJavaString(env, field);
        throwIfPending(env, context);
        // getField finds public fields only, inherited ones included, and throws
        // NoSuchFieldException otherwise.
        jobject f = env->CallObjectMethod(classes_[cls.id - 1].ref, reflect_->getField, jname);
        throwIfPending(env, context);
        jint mods = checked(env, env->CallIntMethod(f, reflect_->fieldModifiers), context);
        auto t = static_cast<jclass>(
            checked(env, env->CallObjectMethod(f, reflect_->fieldType), context));
        // Tested before the field id is made and cached, because the GetStatic functions below
        // must not be given an instance field's id.
        if ((mods & kStatic) == 0) throw JavaError(context + " is not a static field");
        Member m;
        m.field = env->FromReflectedField(f);
        m.kind = kindOf(env, t);
        m.stringOk = m.kind == Kind::Object && env->IsAssignableFrom(reflect_->stringClass, t);
        m.declared = context;
        it = members_.emplace(std::move(key), std::move(m)).first;
    }
    const Member& m = it->second;
    // checkResult would accept Void for any field, so it is refused here first.
    if (type == JavaType::Void) throw JavaError(context + ": a field read must ask for a type");
    checkResult(m, type, context);
    jclass ref = classes_[cls.id - 1].ref;
    switch (m.kind) {
        case Kind::Object: {
            jobject v = env->GetStaticObjectField(ref, m.field);
            throwIfPending(env, context);
            return convertObject(env, v, type, context);
        }
        case Kind::Int:
            return static_cast<int>(env->GetStaticIntField(ref, m.field));
        case Kind::Boolean:
            return env->GetStaticBooleanField(ref, m.field) == JNI_TRUE;
        default:
            throw JavaError(context + " has a type the bridge does not read");
    }
}

JavaValue JniBridge::invokeStatic(JavaClass cls, std::string_view method, JavaType result,
                                  const JavaArgs& args) {
    JNIEnv* env = checkedEnv();
    const ClassEntry& entry = classEntry(cls);
    // The reference is copied out, so the call does not depend on the table entry while Java runs
    // or while the result registers a new class.
    jclass ref = entry.ref;
    LocalFrame frame(env, kLocalsPerCall + static_cast<jint>(args.size()));
    const Member& m = resolveMethod(env, cls.id, method, true, args);
    std::vector<jvalue> a = marshal(env, args);
    return callAndConvert(env, m, nullptr, ref, a.data(), result, "bridge: " + m.declared);
}

JavaValue JniBridge::invoke(JavaObject target, std::string_view method, JavaType result,
                            const JavaArgs& args) {
    JNIEnv* env = checkedEnv();
    // Copied, not referenced, so the values last through the call even if objects_ changes. The
    // class id is that of the object's runtime class, so its overrides and added methods are
    // found.
    ObjectEntry o = objectEntry(target, method);
    LocalFrame frame(env, kLocalsPerCall + static_cast<jint>(args.size()));
    const Member& m = resolveMethod(env, o.classId, method, false, args);
    std::vector<jvalue> a = marshal(env, args);
    return callAndConvert(env, m, o.ref, nullptr, a.data(), result, "bridge: " + m.declared);
}

// Returns the activity's handle, either the one given at construction or the value of a static
// field on the configured player class. The field is read again on each call, so a replaced
// activity is picked up, and a null field gives an empty handle.
JavaObject JniBridge::activity() {
    JNIEnv* env = checkedEnv();
    if (activity_) {
        LocalFrame frame(env, kLocalsPerCall);
        // handOut takes its own global reference, so releasing the handle leaves activity_ usable
        // and a later call can hand it out again.
        return handOut(env, activity_);
    }
    JavaClass player = lookUpClass(settings_.playerClass);
    return std::get<JavaObject>(readStatic(player, settings_.activityField, JavaType::Object));
}

}  // namespace engine
