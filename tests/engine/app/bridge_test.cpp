/*
 * Drives the recording bridge through the general Android bridge interface and checks its answers,
 * its trace lines and its errors. The fixture installs the headless services and keeps two
 * pointers: tests prepare answers through `rec` and make calls through `bridge`. Each call is
 * compared as JSON text in the engine's trace, where an object shows up as its id and class. The
 * last test runs the Android link opener over the same bridge and compares its whole call
 * sequence.
 */
#include <gtest/gtest.h>

#include "engine/app/android_url_opener.hpp"
#include "engine/app/headless_app.hpp"
#include "tests/support/trace_query.hpp"

using engine::JavaArgs;
using engine::JavaClass;
using engine::JavaObject;

namespace {

struct BridgeFixture : ::testing::Test {
    engine::Engine eng;
    engine::RecordingBridge* rec = nullptr;
    engine::AndroidBridge* bridge = nullptr;
    BridgeFixture() {
        // Recording is switched on before the services are installed, and both pointers refer to
        // objects reached through the engine, so they must not outlive it.
        eng.trace().setRecording(true);
        engine::installHeadlessApp(eng, {});
        bridge = &eng.service<engine::AndroidBridge>();
        rec = engine::recordingBridge(eng);
    }
};

TEST_F(BridgeFixture, AnswersFromItsTableAndRecordsEveryCall) {
    ASSERT_NE(rec, nullptr);
    // Makes an object for use as a prepared answer. This adds no call to the trace, as the exact
    // list in the link opener test shows.
    JavaObject uri = rec->makeObject("android.net.Uri");
    rec->answer("android.content.Intent", "ACTION_SEND", std::string("android.intent.action.SEND"));
    rec->answer("android.net.Uri", "parse", uri);

    JavaClass intentClass = bridge->findClass("android.content.Intent");
    ASSERT_TRUE(intentClass);
    // Looking up the same class twice gives equal handles.
    EXPECT_EQ(bridge->findClass("android.content.Intent"), intentClass);
    JavaObject intent = bridge->newObject(intentClass);
    ASSERT_TRUE(intent);
    EXPECT_EQ(rec->classOf(intent), "android.content.Intent");

    std::string action = bridge->getStatic<std::string>(intentClass, "ACTION_SEND");
    EXPECT_EQ(action, "android.intent.action.SEND");
    bridge->call(intent, "setAction", {action});
    JavaObject parsed = bridge->callStatic<JavaObject>(bridge->findClass("android.net.Uri"),
                                                       "parse", {"file:///x.jpg"});
    EXPECT_EQ(parsed, uri);
    // Mixes a string, an object, an int and a bool in one call, so that the trace has to show each
    // in its own JSON form.
    bridge->call(intent, "putExtra", {"key", parsed, 3, true});

    // Nothing in the table: null, "", 0, false.
    EXPECT_EQ(bridge->getStatic<std::string>(intentClass, "EXTRA_TEXT"), "");
    // A method without a prepared answer yields a null object instead of an error, so code under
    // test runs on with null.
    EXPECT_FALSE(
        bridge->callStatic<JavaObject>(intentClass, "createChooser", {intent, "Share on"}));
    EXPECT_EQ(bridge->call<int>(intent, "getFlags"), 0);

    const auto& lines = eng.trace().lines();
    EXPECT_TRUE(
        testsupport::traced(lines, {R"("call":"findClass","args":["android.content.Intent"])"}));
    EXPECT_TRUE(
        testsupport::traced(lines, {R"("call":"newObject","args":["android.content.Intent"])"}));
    EXPECT_TRUE(testsupport::traced(
        lines, {R"("call":"getStatic","args":["android.content.Intent","ACTION_SEND"])"}));
    // The ids are read from the objects instead of being written as numbers, so the expected text
    // does not depend on how many objects were made earlier.
    std::string intentJson =
        R"({"object":)" + std::to_string(intent.id) + R"(,"class":"android.content.Intent"})";
    std::string uriJson =
        R"({"object":)" + std::to_string(uri.id) + R"(,"class":"android.net.Uri"})";
    // The trace holds the value read from the field, not the field's name, because that value is
    // what was passed to the call.
    EXPECT_TRUE(testsupport::traced(lines, {R"("call":"call","args":[)" + intentJson +
                                            R"(,"setAction","android.intent.action.SEND"])"}));
    EXPECT_TRUE(testsupport::traced(
        lines, {R"("call":"callStatic","args":["android.net.Uri","parse","file:///x.jpg"])"}));
    EXPECT_TRUE(testsupport::traced(lines, {R"("call":"call","args":[)" + intentJson +
                                            R"(,"putExtra","key",)" + uriJson + R"(,3,true])"}));
}

TEST_F(BridgeFixture, MisuseSurfacesAsAJavaError) {
    JavaClass intentClass = bridge->findClass("android.content.Intent");
    // The call is traced with `null` as its target even though it then throws, so a failed call
    // can still be found in the trace.
    EXPECT_THROW(bridge->call(JavaObject{}, "startActivity"), engine::JavaError);
    EXPECT_TRUE(testsupport::traced(eng.trace().lines(),
                                    {R"("call":"call","args":[null,"startActivity"])"}));
    // No object was made with this id; an unknown id is refused just as null is.
    EXPECT_THROW(bridge->call(JavaObject{999}, "startActivity"), engine::JavaError);
    EXPECT_THROW(bridge->newObject(JavaClass{}), engine::JavaError);

    // The prepared answer is an int but a string is asked for: a type mismatch raises an error and
    // is not converted.
    rec->answer("android.content.Intent", "EXTRA_STREAM", 5);
    EXPECT_THROW(bridge->getStatic<std::string>(intentClass, "EXTRA_STREAM"), engine::JavaError);
}

TEST_F(BridgeFixture, TheHostActivityIsAnObjectUnlessTakenAway) {
    JavaObject activity = bridge->hostActivity();
    ASSERT_TRUE(activity);
    EXPECT_EQ(rec->classOf(activity), engine::kPlayerActivityClass);
    rec->answer(std::string(engine::kPlayerActivityClass), "isFinishing", true);
    EXPECT_TRUE(bridge->call<bool>(activity, "isFinishing"));
    EXPECT_TRUE(testsupport::traced(eng.trace().lines(), {R"("call":"hostActivity","args":[])"}));

    // A null object stands for having no activity, and `hostActivity` then returns null instead of
    // throwing.
    rec->setHostActivity(JavaObject{});
    EXPECT_FALSE(bridge->hostActivity());
}

}  // namespace

namespace {

TEST_F(BridgeFixture, TheAndroidLinkOpenerStartsAViewIntentFromTheActivity) {
    JavaObject uri = rec->makeObject("android.net.Uri");
    rec->answer("android.content.Intent", "ACTION_VIEW", std::string("android.intent.action.VIEW"));
    rec->answer("android.net.Uri", "parse", uri);
    engine::AndroidUrlOpener opener(*bridge);
    opener.open("market://search?q=pub:Harnvik");

    std::vector<std::string> calls;
    // Keeps each bridge call from `"call":` onwards and drops the final closing brace, so a line
    // ending in `"args":[]}` is stored ending in `"args":[]`. Lines without that key are skipped.
    for (const std::string& line : eng.trace().lines())
        if (size_t at = line.find(R"("call":)"); at != std::string::npos)
            calls.push_back(line.substr(at, line.size() - at - 1));
    // The ids 1 and 3 follow from the order of creation: the activity during the install, then the
    // Uri above, then the intent inside `open`. Making another object before `open` would shift
    // them.
    std::string activity = R"({"object":1,"class":"com.quindrel.player.QuindrelActivity"})";
    std::string intent = R"({"object":3,"class":"android.content.Intent"})";
    std::string uriJson =
        R"({"object":)" + std::to_string(uri.id) + R"(,"class":"android.net.Uri"})";
    // Comparing the full list fixes the order of the calls and shows that the opener makes no
    // others.
    EXPECT_EQ(
        calls,
        (std::vector<std::string>{
            R"("call":"findClass","args":["android.content.Intent"])",
            R"("call":"findClass","args":["android.net.Uri"])",
            R"("call":"getStatic","args":["android.content.Intent","ACTION_VIEW"])",
            R"("call":"callStatic","args":["android.net.Uri","parse","market://search?q=pub:Harnvik"])",
            R"("call":"newObject","args":["android.content.Intent","android.intent.action.VIEW",)" +
                uriJson + "]",
            R"("call":"hostActivity","args":[])",
            R"("call":"call","args":[)" + activity + R"(,"startActivity",)" + intent + "]"}));

    // Without an activity, `startActivity` has a null target, so the opener reports a Java error
    // instead of returning quietly.
    rec->setHostActivity(JavaObject{});
    EXPECT_THROW(opener.open("market://details?id=x"), engine::JavaError);
}

}  // namespace
