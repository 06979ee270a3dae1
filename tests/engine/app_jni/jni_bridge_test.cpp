#include "engine/app/jni_bridge.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/app/android_url_opener.hpp"
#include "engine/app/application.hpp"
#include "engine/app/headless_app.hpp"
#include "tests/engine/app_jni/test_jvm.hpp"

using engine::AndroidBridge;
using engine::JavaArgs;
using engine::JavaClass;
using engine::JavaError;
using engine::JavaObject;

namespace {

// Expected texts are built from the package id of the build, so they follow a change of that
// setting.
const std::string kPackage = QUINDREL_PACKAGE_ID;
const std::string kPlayer = "com.quindrel.player.QuindrelActivity";

// A final line break adds no empty entry, and empty text gives an empty list. The tests rely on
// the latter when they expect that nothing was started.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The calls that reached Java straight from the bridge (the stand-ins indent the others).
std::vector<std::string> bridgeLevel(const std::vector<std::string>& calls) {
    // For the vibration scenario this keeps the activity's vibrate(60) and drops the indented "
    // android.os.Vibrator.vibrate(60)", which Java code called by itself.
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (!c.starts_with(" ")) out.push_back(c);
    return out;
}

// A RecordingBridge's trace in the stand-ins' notation, for the calls that reach Java (lookups
// and field reads do not).
std::vector<std::string> recordedCalls(const std::vector<std::string>& trace) {
    auto arg = [](const nlohmann::json& a) -> std::string {
        if (a.is_string()) return "\"" + a.get<std::string>() + "\"";
        if (a.is_object()) return a["class"].get<std::string>();
        return a.dump();
    };
    std::vector<std::string> out;
    for (const std::string& line : trace) {
        auto j = nlohmann::json::parse(line);
        // The trace also carries other kinds of events, which have no Java call in them.
        if (j["event"] != "android") continue;
        std::string call = j["call"];
        const auto& args = j["args"];
        std::string head;
        // Index of the first real argument in args. A constructor call has only the class before
        // it; the other two kinds have a target and a method name. So args of [{"class": C},
        // "vibrate", 60] become C.vibrate(60), with first at 2.
        size_t first = 0;
        if (call == "newObject") {
            head = args[0].get<std::string>() + ".<init>";
            first = 1;
        } else if (call == "callStatic") {
            head = args[0].get<std::string>() + "." + args[1].get<std::string>();
            first = 2;
        } else if (call == "call") {
            // An instance call records its target as an object, so the class name is read from
            // inside it; the static form above holds the name directly.
            head = args[0]["class"].get<std::string>() + "." + args[1].get<std::string>();
            first = 2;
        } else {
            continue;
        }
        head += "(";
        for (size_t k = first; k < args.size(); ++k) head += (k > first ? ", " : "") + arg(args[k]);
        out.push_back(head + ")");
    }
    return out;
}

// Gives a test a fresh bridge, emptied call lists and a launched activity. Code that uses the
// bridge must stay on the thread that runs the fixture's constructor, since the bridge refuses
// others. outputBefore marks how much the virtual machine had printed before the test body began.
struct JniFixture : ::testing::Test {
    JNIEnv* env = jnitest::env();
    std::unique_ptr<engine::JniBridge> bridge;
    size_t outputBefore = 0;

    JniFixture() {
        // The virtual machine and its static state outlive a single test, so notes and counters
        // left by an earlier one are cleared first. The activity is launched after the reset, and
        // hostActivity() depends on it.
        jnitest::callStatic("com/quindrel/test/Calls", "reset", "()V");
        jnitest::callStatic("com/quindrel/test/Echo", "resetCount", "()V");
        jnitest::callStatic("com/quindrel/test/RecordingPlayerActivity", "launch",
                            "()Lcom/quindrel/test/RecordingPlayerActivity;");
        bridge = std::make_unique<engine::JniBridge>(jnitest::vm());
        // Measured last, so output from earlier tests or from this setup is not blamed on the
        // test.
        outputBefore = jnitest::jvmOutput().size();
    }
    ~JniFixture() override {
        // The bridge is torn down before the check, so anything its destruction makes the virtual
        // machine print counts as well.
        bridge.reset();
        // -Xcheck:jni speaks up on pending exceptions, wrong call types and too many locals.
        EXPECT_EQ(jnitest::jvmOutput().substr(outputBefore), "");
    }
    std::vector<std::string> javaCalls() {
        return lines(
            jnitest::callStatic("com/quindrel/test/Calls", "take", "()Ljava/lang/String;"));
    }
    // One entry per activity start that went through. A refused start appears in javaCalls() but
    // not here: the plugin scenario has four startActivity calls and three entries.
    std::vector<std::string> started() {
        return lines(
            jnitest::callStatic("com/quindrel/test/Calls", "takeStarted", "()Ljava/lang/String;"));
    }
    JavaClass echo() { return bridge->findClass("com.quindrel.test.Echo"); }
};

// What the share button hands to the share sheet, step by step: a file:// URI of the JPEG.
void shareScreenshot(AndroidBridge& b) {
    JavaClass intentClass = b.findClass("android.content.Intent");
    JavaObject intent = b.newObject(intentClass);
    // The constant is read through the bridge, not written out here, so the recording bridge needs
    // a prepared answer for it or the two runs would pass different text.
    b.call(intent, "setAction", {b.getStatic<std::string>(intentClass, "ACTION_SEND")});
    JavaObject uri = b.callStatic<JavaObject>(b.findClass("android.net.Uri"), "parse",
                                              {"file:///data/files/2024-05-06-070809.jpg"});
    // putExtra is called here with an object and below with text; the bridge picks the Java
    // overload from the argument types.
    b.call(intent, "putExtra", {b.getStatic<std::string>(intentClass, "EXTRA_STREAM"), uri});
    b.call(intent, "putExtra",
           {b.getStatic<std::string>(intentClass, "EXTRA_TEXT"), "Here is how i build my gun!"});
    b.call(intent, "setType", {"image/jpeg"});
    JavaObject activity = b.hostActivity();
    // The chooser is a second intent that carries the first, so the started activity shows as
    // CHOOSER with the SEND intent inside its extras.
    JavaObject chooser =
        b.callStatic<JavaObject>(intentClass, "createChooser", {intent, "Share on"});
    b.call(activity, "startActivity", {chooser});
}

// The same share with a content URI from the file provider and read permission granted.
void shareScreenshotByContentUri(AndroidBridge& b) {
    JavaClass intentClass = b.findClass("android.content.Intent");
    JavaObject activity = b.hostActivity();
    // Only a step towards the URI. Creating a java.io.File leaves no note in Java, so the expected
    // list for this scenario starts with getUriForFile.
    JavaObject file =
        b.newObject(b.findClass("java.io.File"), {"/data/files/2024-05-06-070809.jpg"});
    JavaObject uri =
        b.callStatic<JavaObject>(b.findClass("androidx.core.content.FileProvider"), "getUriForFile",
                                 {activity, kPackage + ".fileprovider", file});
    JavaObject intent =
        b.newObject(intentClass, {b.getStatic<std::string>(intentClass, "ACTION_SEND")});
    b.call(intent, "putExtra", {b.getStatic<std::string>(intentClass, "EXTRA_STREAM"), uri});
    // The flag is read as an int and handed on as one. It shows as addFlags(1) in the calls and as
    // flg=0x1 in the started intent.
    b.call(intent, "addFlags", {b.getStatic<int>(intentClass, "FLAG_GRANT_READ_URI_PERMISSION")});
    b.call(intent, "setType", {"image/jpeg"});
    b.call(activity, "startActivity",
           {b.callStatic<JavaObject>(intentClass, "createChooser", {intent, "Share on"})});
}

// The app's plugin, as the social wrapper calls it.
void pluginCalls(AndroidBridge& b) {
    // Reads the activity from the player class's static field and not through hostActivity(), so a
    // recording bridge has to be prepared for both routes.
    JavaObject jo = b.getStatic<JavaObject>(b.findClass(kPlayer), "currentActivity");
    b.call(jo, "shareOnFacebook");
    b.call(jo, "shareOnTwitter");
    b.call(jo, "makeToast", {"Saved"});
    b.call(jo, "alert", {"Are you sure you want to quit?"});
    // The spaces at the ends of both texts belong to the message, and the expected lists check
    // that they survive.
    b.call(jo, "openShareIntent",
           {" Get Quindrel market://details?id=" + kPackage + " ", "Pellomar! "});
}

// A shot's vibration, as Application::vibrate asks for it on a phone.
void shotVibration(AndroidBridge& b) {
    b.call(b.hostActivity(), "vibrate", {60});
}

// The rate and more-games prompts' links, through the application's link service.
void storeLinks(AndroidBridge& b) {
    // A separate engine keeps the application's own trace lines apart from the trace of the bridge
    // passed in. The calls still reach that bridge, through the AndroidUrlOpener built on it.
    engine::Engine eng;
    engine::Application app(eng, {}, std::make_unique<engine::AndroidUrlOpener>(b));
    EXPECT_TRUE(app.openUrl("market://details?id=" + std::string(app.packageIdentifier())));
    EXPECT_TRUE(app.openUrl("market://search?q=pub:Tessaloo"));
}

// One sequence of bridge calls with everything Java should note about it. The run function must
// use nothing but the bridge it is given, because it is called a second time with a recording one.
struct Scenario {
    const char* name;
    std::function<void(AndroidBridge&)> run;
    const char* refuse;  // a package whose app is not installed, or nullptr
    // The full list, indented inner calls included. The recording run is compared only with the
    // entries that are not indented.
    std::vector<std::string> calls;
    std::vector<std::string> started;
};

const std::string kIntent = "android.content.Intent";
// The share functions above spell this path out themselves, so a change here has to be made there
// too.
const std::string kShot = "/data/files/2024-05-06-070809.jpg";

// The call lists follow the order in which Java is reached: constant reads are absent, and
// Uri.parse comes before the putExtra that uses its result. Where the Twitter app is refused, the
// plugin clears the package and starts a chooser instead. That chooser has a null title, so its
// description has no TITLE extra, while "Share on" yields one. In the last plugin share SUBJECT is
// printed before TEXT although it is put second, so the printed order is not the order of the
// calls.
std::vector<Scenario> scenarios() {
    return {
        {"file URI share",
         shareScreenshot,
         nullptr,
         {kIntent + ".<init>()", kIntent + ".setAction(\"android.intent.action.SEND\")",
          "android.net.Uri.parse(\"file://" + kShot + "\")",
          kIntent + ".putExtra(\"android.intent.extra.STREAM\", android.net.Uri)",
          kIntent + ".putExtra(\"android.intent.extra.TEXT\", \"Here is how i build my gun!\")",
          kIntent + ".setType(\"image/jpeg\")",
          kIntent + ".createChooser(android.content.Intent, \"Share on\")",
          kPlayer + ".startActivity(android.content.Intent)"},
         {"{act=android.intent.action.CHOOSER extras={android.intent.extra.INTENT={act=android."
          "intent.action.SEND typ=image/jpeg extras={android.intent.extra.STREAM=file://" +
          kShot +
          ", android.intent.extra.TEXT=Here is how i build my gun!}}, "
          "android.intent.extra.TITLE=Share on}}"}},
        {"content URI share",
         shareScreenshotByContentUri,
         nullptr,
         {"androidx.core.content.FileProvider.getUriForFile(" + kPlayer + ", \"" + kPackage +
              ".fileprovider\", java.io.File)",
          "  android.net.Uri.parse(\"content://" + kPackage +
              ".fileprovider/shots/2024-05-06-070809.jpg\")",
          kIntent + ".<init>(\"android.intent.action.SEND\")",
          kIntent + ".putExtra(\"android.intent.extra.STREAM\", android.net.Uri)",
          kIntent + ".addFlags(1)", kIntent + ".setType(\"image/jpeg\")",
          kIntent + ".createChooser(android.content.Intent, \"Share on\")",
          kPlayer + ".startActivity(android.content.Intent)"},
         {"{act=android.intent.action.CHOOSER extras={android.intent.extra.INTENT={act=android."
          "intent.action.SEND typ=image/jpeg flg=0x1 "
          "extras={android.intent.extra.STREAM=content://" +
          kPackage +
          ".fileprovider/shots/2024-05-06-070809.jpg}}, android.intent.extra.TITLE=Share on}}"}},
        {"plugin calls",
         pluginCalls,
         "com.twitter.android",
         {kPlayer + ".shareOnFacebook()",
          "  " + kIntent + ".<init>(\"android.intent.action.SEND\")",
          "  " + kIntent + ".setType(\"text/plain\")",
          "  " + kIntent +
              ".putExtra(\"android.intent.extra.TEXT\", \"market://details?id=" + kPackage + "\")",
          "  " + kIntent + ".setPackage(\"com.facebook.katana\")",
          "  " + kPlayer + ".startActivity(android.content.Intent)",
          kPlayer + ".shareOnTwitter()",
          "  " + kIntent + ".<init>(\"android.intent.action.SEND\")",
          "  " + kIntent + ".setType(\"text/plain\")",
          "  " + kIntent +
              ".putExtra(\"android.intent.extra.TEXT\", \"market://details?id=" + kPackage + "\")",
          "  " + kIntent + ".setPackage(\"com.twitter.android\")",
          "  " + kPlayer + ".startActivity(android.content.Intent)",  // refused: not installed
          "  " + kIntent + ".setPackage(null)",
          "  " + kIntent + ".createChooser(android.content.Intent, null)",
          "  " + kPlayer + ".startActivity(android.content.Intent)",
          kPlayer + ".makeToast(\"Saved\")",
          "  " + kPlayer + ".runOnUiThread(java.lang.Runnable)",
          "  android.widget.Toast.makeText(" + kPlayer + ", \"Saved\", 0)",
          "  android.widget.Toast.show()",
          kPlayer + ".alert(\"Are you sure you want to quit?\")",
          "  " + kPlayer + ".runOnUiThread(java.lang.Runnable)",
          "  android.app.AlertDialog$Builder.<init>(" + kPlayer + ")",
          "  android.app.AlertDialog$Builder.setMessage(\"Are you sure you want to quit?\")",
          "  android.app.AlertDialog$Builder.setPositiveButton(\"OK\", null)",
          "  android.app.AlertDialog$Builder.show()",
          kPlayer + ".openShareIntent(\" Get Quindrel market://details?id=" + kPackage +
              " \", \"Pellomar! \")",
          "  " + kIntent + ".<init>(\"android.intent.action.SEND\")",
          "  " + kIntent + ".setType(\"text/plain\")",
          "  " + kIntent + ".putExtra(\"android.intent.extra.TEXT\", \" Get Quindrel " +
              "market://details?id=" + kPackage + " \")",
          "  " + kIntent + ".putExtra(\"android.intent.extra.SUBJECT\", \"Pellomar! \")",
          "  " + kIntent + ".createChooser(android.content.Intent, null)",
          "  " + kPlayer + ".startActivity(android.content.Intent)"},
         {"{act=android.intent.action.SEND typ=text/plain pkg=com.facebook.katana "
          "extras={android.intent.extra.TEXT=market://details?id=" +
              kPackage + "}}",
          "{act=android.intent.action.CHOOSER extras={android.intent.extra.INTENT={act=android."
          "intent.action.SEND typ=text/plain extras={android.intent.extra.TEXT=market://"
          "details?id=" +
              kPackage + "}}}}",
          "{act=android.intent.action.CHOOSER extras={android.intent.extra.INTENT={act=android."
          "intent.action.SEND typ=text/plain extras={android.intent.extra.SUBJECT=Pellomar! , "
          "android.intent.extra.TEXT= Get Quindrel market://details?id=" +
              kPackage + " }}}}"}},
        {"a shot's vibration",
         shotVibration,
         nullptr,
         {kPlayer + ".vibrate(60)", "  android.os.Vibrator.vibrate(60)"},
         {}},
        {"store links",
         storeLinks,
         nullptr,
         {"android.net.Uri.parse(\"market://details?id=" + kPackage + "\")",
          kIntent + ".<init>(\"android.intent.action.VIEW\", android.net.Uri)",
          kPlayer + ".startActivity(android.content.Intent)",
          "android.net.Uri.parse(\"market://search?q=pub:Tessaloo\")",
          kIntent + ".<init>(\"android.intent.action.VIEW\", android.net.Uri)",
          kPlayer + ".startActivity(android.content.Intent)"},
         {"{act=android.intent.action.VIEW dat=market://details?id=" + kPackage + "}",
          "{act=android.intent.action.VIEW dat=market://search?q=pub:Tessaloo}"}},
    };
}

// Ties the two bridges together. The first half proves the written list against Java; the second
// runs the same steps on a RecordingBridge and compares its trace with the outer calls of that
// list. Tests elsewhere that read a recording can then take it for what Java would have been
// asked. The scenarios share one fixture, so whatever one leaves behind must be cleared in the
// loop.
TEST_F(JniFixture, CallSequencesReachJavaAsTheRecordingBridgeRecordsThem) {
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        // Set before the steps run, as the refusal has to be in place when startActivity is
        // reached.
        if (s.refuse)
            jnitest::callStatic("com/quindrel/test/Calls", "refusePackage", "(Ljava/lang/String;)V",
                                s.refuse);
        s.run(*bridge);
        std::vector<std::string> calls = javaCalls();
        EXPECT_EQ(calls, s.calls);
        EXPECT_EQ(started(), s.started);

        // A new engine for each scenario, so its trace holds the calls of this scenario alone.
        // Recording is on before the bridge is used.
        engine::Engine eng;
        eng.trace().setRecording(true);
        engine::installHeadlessApp(eng, {});
        // Dereferenced at once, so the headless app must have been installed on this engine
        // before.
        engine::RecordingBridge& rec = *engine::recordingBridge(eng);
        // Made with the player's class name because recordedCalls prints an object as its class;
        // another name would change each line that targets or passes the activity.
        JavaObject player = rec.makeObject(kPlayer);
        rec.setHostActivity(player);
        // The same object answers both hostActivity() and the static field, as pluginCalls takes
        // the second route and the other scenarios the first.
        rec.answer(kPlayer, "currentActivity", player);
        // The answers repeat the values Java gives for these constants. They come back as
        // arguments, as in setAction("android.intent.action.SEND"), so a wrong or absent one would
        // show as a difference in the lists.
        rec.answer(kIntent, "ACTION_SEND", std::string("android.intent.action.SEND"));
        rec.answer(kIntent, "ACTION_VIEW", std::string("android.intent.action.VIEW"));
        rec.answer(kIntent, "EXTRA_STREAM", std::string("android.intent.extra.STREAM"));
        rec.answer(kIntent, "EXTRA_TEXT", std::string("android.intent.extra.TEXT"));
        rec.answer(kIntent, "FLAG_GRANT_READ_URI_PERMISSION", 1);
        // For calls that return objects only the class of the answer matters here, since it is
        // what later lines print.
        rec.answer(kIntent, "createChooser", rec.makeObject(kIntent));
        rec.answer("android.net.Uri", "parse", rec.makeObject("android.net.Uri"));
        rec.answer("androidx.core.content.FileProvider", "getUriForFile",
                   rec.makeObject("android.net.Uri"));
        s.run(rec);
        std::vector<std::string> expected = bridgeLevel(s.calls);
        std::vector<std::string> recorded = recordedCalls(eng.trace().lines());
        // java.io.File is Java's own class, which records nothing.
        std::erase_if(recorded, [](const std::string& c) { return c.starts_with("java.io."); });
        EXPECT_EQ(recorded, expected);
        // The fixture's constructor does not run between scenarios, so its reset is repeated here.
        jnitest::callStatic("com/quindrel/test/Calls", "reset", "()V");
    }
}

// Looks at one refusal on two levels. The opener on its own lets the JavaError through with Java's
// class and message; behind Application the same failure becomes a false result and a trace line.
TEST_F(JniFixture, AStoreLinkWithNoStoreAppIsRefusedWithJavasReason) {
    jnitest::callStatic("com/quindrel/test/Calls", "refuseScheme", "(Ljava/lang/String;)V",
                        "market");
    engine::AndroidUrlOpener opener(*bridge);
    try {
        // FAIL() leaves the test when no exception comes, so the checks after the try block run
        // only once the refusal has been seen.
        opener.open("market://search?q=pub:Harnvik");
        FAIL() << "the refusal did not surface";
    } catch (const JavaError& e) {
        // The class and the message are Java's own, while what() also names the bridge call that
        // failed.
        EXPECT_EQ(e.exceptionClass(), "android.content.ActivityNotFoundException");
        EXPECT_NE(std::string(e.what()).find("startActivity"), std::string::npos) << e.what();
        EXPECT_NE(e.exceptionMessage().find("dat=market://search?q=pub:Harnvik"),
                  std::string::npos);
    }
    engine::Engine eng;
    eng.trace().setRecording(true);
    engine::Application app(eng, {}, std::make_unique<engine::AndroidUrlOpener>(*bridge));
    EXPECT_FALSE(app.openUrl("market://details?id=" + kPackage));
    EXPECT_TRUE(started().empty());
    bool logged = false;
    // Only the exception's class name is looked for, so the wording around it may change freely.
    for (const std::string& l : eng.trace().lines())
        logged = logged || l.find("ActivityNotFoundException") != std::string::npos;
    EXPECT_TRUE(logged);
    // An http link still opens: only the store is missing.
    EXPECT_TRUE(app.openUrl("https://example.org/privacy"));
    EXPECT_EQ(started(), std::vector<std::string>{
                             "{act=android.intent.action.VIEW dat=https://example.org/privacy}"});
}

// Text is checked in each direction on its own before round trips are used, as two opposite
// conversion errors could cancel out in a round trip.
TEST_F(JniFixture, TextSurvivesTheTripBothWays) {
    // The expected bytes are standard UTF-8, with the first character in four bytes. JNI's
    // modified UTF-8 would give six for it, as two separately encoded surrogates.
    EXPECT_EQ(bridge->callStatic<std::string>(echo(), "text"),
              "\xF0\x9F\x94\xAB \xE2\x9C\x93 \xC3\xA9");
    // Here Java does the comparing, so the result depends only on the way in.
    EXPECT_TRUE(bridge->callStatic<bool>(echo(), "isText", {"🔫 ✓ é"}));
    EXPECT_TRUE(bridge->callStatic<bool>(echo(), "isText",
                                         {bridge->callStatic<std::string>(echo(), "text")}));
    EXPECT_EQ(bridge->getStatic<std::string>(echo(), "TEXT"), "🔫 ✓ é");

    // The utf16 field is the length Java reports, in 16-bit units; it is neither a byte count nor
    // a count of visible characters.
    struct Case {
        std::string in, out;
        int utf16;
    };
    // The mixed text counts 2 for the emoji, 1 for each of the two spaces, 1 for the tick and 1
    // for the accented letter: 6. The zero byte needs an explicit length, or the string would end
    // at "a". Malformed input is replaced, not refused: the three bytes of an encoded surrogate
    // become three replacement characters.
    const Case cases[] = {
        {"", "", 0},
        {"plain", "plain", 5},
        {"🔫 ✓ é", "🔫 ✓ é", 6},
        {std::string("a\0b", 3), std::string("a\0b", 3), 3},
        {"𝄞𝄞", "𝄞𝄞", 4},
        {"\xFF"
         "a",
         "\xEF\xBF\xBD"
         "a",
         2},                                                          // a stray byte: U+FFFD
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},  // an encoded surrogate
        {"\xF0\x9F\x94", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},  // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(bridge->callStatic<std::string>(echo(), "echo", {c.in}), c.out);
        // Catches text that Java holds wrongly but that the way back would restore. Two musical
        // clefs must count as 4.
        EXPECT_EQ(bridge->callStatic<int>(echo(), "length", {c.in}), c.utf16);
    }
}

TEST_F(JniFixture, MembersAreChosenByTheArgumentsTypes) {
    JavaClass intentClass = bridge->findClass("android.content.Intent");
    JavaObject uri = bridge->callStatic<JavaObject>(bridge->findClass("android.net.Uri"), "parse",
                                                    {"market://x"});
    struct Case {
        JavaArgs args;
        const char* overload;
    };
    // The last case passes null, which fits both String and Object; the more specific String wins.
    // A boolean must not slip into the int overload, and a Uri fits only Object.
    const Case cases[] = {{{"s"}, "String"},
                          {{7}, "int"},
                          {{true}, "boolean"},
                          {{uri}, "Object"},
                          {{JavaObject{}}, "String"}};
    for (const Case& c : cases)
        EXPECT_EQ(bridge->callStatic<std::string>(echo(), "kind", c.args), c.overload);
    EXPECT_EQ(bridge->callStatic<std::string>(echo(), "pair", {-3, false}), "-3/false");

    // Three constructors of one class: no arguments, text with a Uri, and another intent to copy.
    // The note for the last names android.content.Intent as the argument, and the copied action
    // "v" below confirms it.
    JavaObject plain = bridge->newObject(intentClass);
    JavaObject view = bridge->newObject(intentClass, {"v", uri});
    JavaObject copy = bridge->newObject(intentClass, {view});
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{"android.net.Uri.parse(\"market://x\")",
                                                     kIntent + ".<init>()",
                                                     kIntent + ".<init>(\"v\", android.net.Uri)",
                                                     kIntent + ".<init>(android.content.Intent)"}));
    EXPECT_EQ(bridge->call<std::string>(copy, "getAction"), "v");
    EXPECT_EQ(bridge->call<std::string>(plain, "getAction"), "");  // null reads as ""
    bridge->call(plain, "addFlags", {5});                          // returns the intent: dropped
    // The returned intent was dropped, yet the flags show that the call took effect.
    EXPECT_EQ(bridge->call<int>(plain, "getFlags"), 5);
    EXPECT_EQ(bridge->call<std::string>(uri, "getScheme"), "market");  // a hidden subclass's method

    EXPECT_EQ(bridge->getStatic<int>(echo(), "number"), 42);
    EXPECT_TRUE(bridge->getStatic<bool>(echo(), "flag"));
    // A null from Java arrives as an empty JavaObject, which tests false.
    EXPECT_FALSE(bridge->getStatic<JavaObject>(echo(), "nothing"));
    bridge->callStatic(echo(), "big");  // a long result, called as such and dropped
}

// A JavaObject is compared by its id, so the bridge must recognise a Java object it already holds
// and give back the same id. The id stops working once released.
TEST_F(JniFixture, AnObjectKeepsItsIdUntilReleased) {
    JavaObject a = bridge->callStatic<JavaObject>(echo(), "fresh");
    JavaObject b = bridge->callStatic<JavaObject>(echo(), "fresh");
    EXPECT_NE(a, b);
    EXPECT_EQ(bridge->callStatic<JavaObject>(echo(), "same", {a}), a);
    JavaObject activity = bridge->hostActivity();
    ASSERT_TRUE(activity);
    EXPECT_EQ(bridge->hostActivity(), activity);
    // Counted after the activity has its id, so the only change up to the next check is the
    // release of b.
    size_t live = bridge->liveObjects();
    bridge->release(b);
    EXPECT_EQ(bridge->liveObjects(), live - 1);
    // A released id must fail with an error and not reach some other object.
    EXPECT_THROW(bridge->callStatic<JavaObject>(echo(), "same", {b}), JavaError);
    EXPECT_NE(bridge->callStatic<JavaObject>(echo(), "same", {a}), b);

    jnitest::callStatic("com/quindrel/test/RecordingPlayerActivity", "finishCurrent", "()V");
    // The host activity is looked up anew on each call: once Java has finished it, the answer is
    // null, although the earlier handle is still around.
    EXPECT_FALSE(bridge->hostActivity());
}

// Covers two sources of failure: exceptions thrown in Java and calls that the bridge turns down
// itself. Both must surface as JavaError, and an ordinary call after each one shows that no trace
// of it remains.
TEST_F(JniFixture, FailuresBecomeJavaErrorsAndLeaveTheBridgeUsable) {
    JavaClass intentClass = bridge->findClass("android.content.Intent");
    JavaObject intent = bridge->newObject(intentClass);
    JavaObject activity = bridge->hostActivity();
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* javaClass;  // "" when the bridge itself refuses
        const char* fragment;   // in what()
    };
    // The first case fixes the form of the message: class, method with its parameter types, then
    // Java's exception and text, non-ASCII characters included. The later ones look for a telling
    // part only.
    const Case cases[] = {
        {"thrown by the method", [&] { bridge->callStatic(echo(), "fail", {"boom ✓"}); },
         "java.lang.IllegalStateException",
         "com.quindrel.test.Echo.fail(String): "
         "java.lang.IllegalStateException: boom ✓"},
        {"thrown by a stand-in",
         [&] {
             bridge->callStatic<JavaObject>(bridge->findClass("androidx.core.content.FileProvider"),
                                            "getUriForFile",
                                            {activity, "wrong.authority", JavaObject{}});
         },
         "java.lang.IllegalArgumentException", "Unknown authority wrong.authority"},
        {"no such class", [&] { bridge->findClass("android.content.NoSuchThing"); },
         "java.lang.ClassNotFoundException", "findClass(\"android.content.NoSuchThing\")"},
        {"no such field", [&] { bridge->getStatic<int>(intentClass, "NO_SUCH"); },
         "java.lang.NoSuchFieldException", "android.content.Intent.NO_SUCH"},
        {"instance field read as static", [&] { bridge->getStatic<int>(echo(), "notStatic"); }, "",
         "is not a static field"},
        {"no such method", [&] { bridge->call(intent, "setAction", {1}); }, "",
         "no public instance method setAction takes (int)"},
        {"static method called on an object",
         [&] {
             // The method exists but is static. A call on an object considers instance methods
             // alone, so none is found.
             bridge->call(intent, "createChooser", {intent, "t"});
         },
         "", "no public instance method createChooser"},
        {"no such constructor", [&] { bridge->newObject(intentClass, {true}); }, "",
         "no public constructor takes (boolean)"},
        {"ambiguous null",
         [&] {
             // A null second argument fits several putExtra overloads, none narrower than all the
             // others. The bridge reports this and does not pick one, unlike kind(null) above,
             // where String is narrower than Object.
             bridge->call(intent, "putExtra", {"k", JavaObject{}});
         },
         "", "none is the most specific"},
        {"wrong result type", [&] { bridge->callStatic<int>(echo(), "text"); }, "",
         "is asked for an int"},
        {"long asked as int", [&] { bridge->callStatic<int>(echo(), "big"); }, "",
         "is asked for an int"},
        {"object that is no string", [&] { bridge->callStatic<std::string>(echo(), "notAString"); },
         "", "gave an object that is not a string"},
        {"null target", [&] { bridge->call(JavaObject{}, "setType", {"x"}); }, "",
         "'setType' on a null object"},
        {"unknown object", [&] { bridge->call(JavaObject{9999}, "setType", {"x"}); }, "",
         "does not hold"},
        {"unknown class", [&] { bridge->newObject(JavaClass{}); }, "", "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const JavaError& e) {
            // An empty class name is how a refusal by the bridge is told apart from an exception
            // thrown in Java.
            EXPECT_EQ(e.exceptionClass(), c.javaClass);
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        // JNI forbids most calls while an exception is pending, so this one would go wrong if the
        // failure before it had not been cleared.
        EXPECT_EQ(bridge->callStatic<std::string>(echo(), "echo", {"still fine"}), "still fine");
    }
}

// A long loop with text arguments, results and exceptions. A single reference left per call would
// pile up, as the test never returns to Java in between.
TEST_F(JniFixture, ManyCallsSomeThrowingKeepLocalReferencesBounded) {
    JavaClass e = echo();
    JavaObject activity = bridge->hostActivity();
    // Taken after the activity has been fetched, so the repeated hostActivity() calls in the loop
    // may not raise it.
    size_t live = bridge->liveObjects();
    int thrown = 0, last = 0;
    for (int i = 0; i < 100'000; ++i) {
        try {
            last = bridge->callStatic<int>(e, "count", {"call ✓", 7});
        } catch (const JavaError& err) {
            ++thrown;
            // ASSERT ends the test at the first wrong class, where EXPECT could repeat the message
            // thousands of times.
            ASSERT_EQ(err.exceptionClass(), "java.lang.IllegalArgumentException");
        }
        if (i % 100 == 0) {
            ASSERT_EQ(bridge->hostActivity(), activity);
        }
    }
    // Every seventh call throws: 100,000 / 7 is 14,285 in whole numbers. The fixture resets the
    // counter, so earlier tests do not shift the result.
    EXPECT_EQ(thrown, 100'000 / 7);
    // The counter also advances on calls that throw. If it counted successes alone, it would stop
    // at 85,715.
    EXPECT_GT(last, 99'990);
    EXPECT_EQ(bridge->liveObjects(), live);
    // A local reference left behind by any of these calls would have made -Xcheck:jni warn,
    // which the fixture's end asserts against.
}

TEST_F(JniFixture, TheLocalReferenceCheckSeesALeak) {
    // The fixture relies on -Xcheck:jni to report leaked locals; show that it does.
    ASSERT_EQ(env->PushLocalFrame(4), 0);
    // Forty references in a frame that asked for room for four, well past what the check
    // tolerates.
    for (int i = 0; i < 40; ++i) env->NewStringUTF("leaked");
    // Frees the forty strings, so the deliberate leak ends here.
    env->PopLocalFrame(nullptr);
    std::string said = jnitest::jvmOutput().substr(outputBefore);
    EXPECT_NE(said.find("JNI local refs"), std::string::npos) << said;
    // Moves the mark past the warning provoked here. Without this the fixture's destructor would
    // find it and fail the test.
    outputBefore = jnitest::jvmOutput().size();
}

// The bridge belongs to the thread that made it. The second thread tries it unattached, tries to
// make a bridge of its own, then attaches and tries again; the three outcomes are kept apart.
TEST_F(JniFixture, OnlyTheMakingThreadMayCall) {
    JavaClass e = echo();
    bool refused = false, refusedAttached = false, refusedMaking = false;
    // The flags are plain booleans, read only after join(), which orders the thread's writes
    // before the checks. Each expected exception is caught inside the thread, as one that escaped
    // would end the program.
    std::thread([&] {
        try {
            bridge->callStatic<std::string>(e, "text");
        } catch (const std::logic_error&) {
            refused = true;
        }
        try {
            engine::JniBridge other(jnitest::vm());
        } catch (const std::logic_error&) {
            refusedMaking = true;  // not attached
        }
        JNIEnv* threadEnv = nullptr;
        // Once attached, the thread has a valid JNIEnv, so a refusal can only come from the
        // bridge's own rule about its thread. The unattached attempts have to come before this.
        if (jnitest::vm()->AttachCurrentThread(reinterpret_cast<void**>(&threadEnv), nullptr) ==
            JNI_OK) {
            try {
                bridge->callStatic<std::string>(e, "text");
            } catch (const std::logic_error&) {
                refusedAttached = true;
            }
            // An attached thread must detach before it ends. The catch above lets control get here
            // after the refusal.
            jnitest::vm()->DetachCurrentThread();
        }
    }).join();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(refusedMaking);
    EXPECT_TRUE(refusedAttached);
    // The refused attempts must not have disturbed the bridge for its own thread.
    EXPECT_EQ(bridge->callStatic<std::string>(e, "echo", {"here"}), "here");
}

}  // namespace
