// One JVM per process for the JNI tests and benchmark, with the Android stand-ins on its class
// path.
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef QUINDREL_JNI_CLASSES
#error "QUINDREL_JNI_CLASSES must name the folder of the compiled stand-in classes"
#endif

namespace jnitest {

inline std::mutex& outputMutex() {
    static std::mutex m;
    return m;
}
inline std::string& output() {
    static std::string s;
    return s;
}

// The JVM prints through this hook, so what -Xcheck:jni warns of can be asserted on.
inline jint JNICALL collectOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char buffer[2048];
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n > 0) {
        std::lock_guard lock(outputMutex());
        output().append(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
    }
    return std::vfprintf(stream ? stream : stderr, format, args);
}

/// Everything the JVM has printed so far.
inline std::string jvmOutput() {
    std::lock_guard lock(outputMutex());
    return output();
}

/// The JVM, started on the first call (on the calling thread, which stays attached). With
/// `checkJni`, -Xcheck:jni reports misuse, local reference overflow included.
inline JavaVM* vm(bool checkJni = true) {
    static JavaVM* started = [checkJni] {
        std::vector<std::string> texts = {"-Djava.class.path=" QUINDREL_JNI_CLASSES, "-Xmx128m",
                                          "-XX:+UseSerialGC", "-XX:-UsePerfData"};
        if (checkJni) texts.push_back("-Xcheck:jni");
        std::vector<JavaVMOption> options;
        for (std::string& t : texts) options.push_back({t.data(), nullptr});
        options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&collectOutput)});
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* jvm = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&jvm, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            throw std::runtime_error("JNI_CreateJavaVM failed");
        return jvm;
    }();
    return started;
}

inline JNIEnv* env() {
    JNIEnv* e = nullptr;
    if (vm()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8) != JNI_OK)
        throw std::runtime_error("this thread is not attached to the test JVM");
    return e;
}

/// Calls a static method of the stand-ins by hand, without the bridge: ()V or ()Ljava/lang/String;
/// or (Ljava/lang/String;)V. Any exception fails loudly.
inline std::string callStatic(const char* cls, const char* method, const char* sig,
                              const char* arg = nullptr) {
    JNIEnv* e = env();
    std::string result;
    e->PushLocalFrame(8);
    jclass c = e->FindClass(cls);
    jmethodID m = c ? e->GetStaticMethodID(c, method, sig) : nullptr;
    if (m) {
        jstring s = arg ? e->NewStringUTF(arg) : nullptr;
        std::string_view signature(sig);
        if (signature.ends_with(")V")) {
            if (arg)
                e->CallStaticVoidMethod(c, m, s);
            else
                e->CallStaticVoidMethod(c, m);
        } else {
            jobject r = e->CallStaticObjectMethod(c, m);
            if (!e->ExceptionCheck() && r && e->IsInstanceOf(r, e->FindClass("java/lang/String"))) {
                const char* utf = e->GetStringUTFChars(static_cast<jstring>(r), nullptr);
                result = utf;
                e->ReleaseStringUTFChars(static_cast<jstring>(r), utf);
            }
        }
    }
    bool failed = e->ExceptionCheck() || !m;
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
    }
    e->PopLocalFrame(nullptr);
    if (failed)
        throw std::runtime_error(std::string("test JVM: ") + cls + "." + method + " failed");
    return result;
}

}  // namespace jnitest
