/*
 * Plays animation clips through Animation and Animator components in a small world and checks
 * which events fire, what poses result and what is logged. Each test builds its own World, writes
 * clips as JSON text or files, starts playback, and then steps time with run() or a single
 * frame(). Listener components collect the event arguments in call order, so a comparison of
 * vectors checks count and order together. Most runs step by 1/64 s, which binary floating point
 * holds exactly, so clip times such as 0.25 and 0.5 are reached without rounding drift.
 */
#include "engine/scene/scene_loader.hpp"
#include "tests/engine/animation/world.hpp"

using namespace engine;
using animtest::Listener;
using animtest::World;

namespace {

// Events at both ends, inside, and two at the same time (which keep their file order).
constexpr const char* kMarkedClip = R"({
  "name": "marked", "length": 1, "wrap": "%WRAP%",
  "events": [{"time": 1, "function": "Mark", "arg": 4},
             {"time": 0.5, "function": "Mark", "arg": 2},
             {"time": 0, "function": "Mark", "arg": 0},
             {"time": 0.5, "function": "Mark", "arg": 3},
             {"time": 0.25, "function": "Mark", "arg": 1}]})";

// Swaps the six characters of the first %WRAP% for the wrap mode. The text must contain the
// placeholder: without it find() gives npos and replace() throws std::out_of_range.
std::string withWrap(const char* text, const std::string& wrap) {
    std::string s = text;
    return s.replace(s.find("%WRAP%"), 6, wrap);
}

// Plays the same five events under different wraps, speeds and frame lengths. The arguments 0 to 4
// number the events by time, with file order deciding between the two at 0.5, so a forward pass
// reads 0,1,2,3,4 and a backward pass is its exact reverse.
TEST(AnimationEvents, EachFiresOncePerPassAtAnySpeedInCrossingOrder) {
    struct Case {
        const char* wrap;
        float speed;
        double dt, seconds;
        std::vector<int> expected;
    };
    const std::vector<int> fwd{0, 1, 2, 3, 4}, back{4, 3, 2, 1, 0};
    // Repeats one pass's marks n times, which is what a looping clip should deliver: passes(fwd,
    // 2) is 0,1,2,3,4,0,1,2,3,4.
    auto passes = [](const std::vector<int>& v, int n) {
        std::vector<int> r;
        for (int i = 0; i < n; ++i) r.insert(r.end(), v.begin(), v.end());
        return r;
    };
    // Each run covers whole passes. For example, loop at speed 3 with dt 0.125 advances 0.375 per
    // frame, so 8 frames give exactly 3 passes. A loop that ends right on the wrap has fired the
    // event at 1, but not yet the event at 0 of the following pass, so the expected list ends with
    // a full pass.
    const Case cases[] = {
        // Frames of 1/64 s land exactly on the event times and on the wrap.
        {"once", 1, 1.0 / 64, 2, fwd},
        {"once", 0.5, 1.0 / 64, 3, fwd},
        {"once", 3, 0.1, 1, fwd},  // several events in one frame
        {"once", -1, 1.0 / 64, 2, back},
        {"once", 1, 1.0 / 60, 2, fwd},
        {"clamp", 1, 1.0 / 64, 3, fwd},  // resting at the end fires nothing more
        {"loop", 1, 1.0 / 64, 2, passes(fwd, 2)},
        {"loop", -1, 1.0 / 64, 2, passes(back, 2)},
        {"loop", 3, 0.125, 1, passes(fwd, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wrap) + " at speed " + std::to_string(c.speed) + ", dt " +
                     std::to_string(c.dt));
        World w;
        GameObject& gun = w.e.createObject("gun");
        auto& listener = gun.addComponent<Listener>();
        auto& anim = gun.addComponent<Animation>();
        AnimationState& s = anim.addClip(w.clip(withWrap(kMarkedClip, c.wrap)));
        s.setSpeed(c.speed);
        // A backward clip has to begin at its end; from time 0 it would have nothing left to
        // cross. The time is set before play(), which keeps it as the starting point for a clip
        // that is not yet playing.
        if (c.speed < 0) s.setTime(s.length());
        ASSERT_TRUE(anim.play("marked"));
        w.run(c.seconds, c.dt);
        EXPECT_EQ(listener.marks, c.expected);
        // Only "once" finishes by itself. A clamped clip still counts as playing while it rests at
        // its end.
        EXPECT_EQ(anim.isPlaying(), std::string(c.wrap) != "once");
    }
}

// One second over a clip of 0.5 s makes two passes. An exception from Boom at 0.1 must stop
// neither the other listener nor the later events, and it is logged each time. The unknown Nope is
// reported a single time, although it is crossed twice.
TEST(AnimationEvents, HandlerErrorsAreLoggedAndMissingOperationsWarnedOnce) {
    World w;
    GameObject& gun = w.e.createObject("gun");
    auto& first = gun.addComponent<Listener>();
    auto& second = gun.addComponent<Listener>();
    auto& anim = gun.addComponent<Animation>();
    anim.addClip(w.clip(R"({"name": "c", "length": 0.5, "wrap": "loop",
        "events": [{"time": 0.1, "function": "Boom"}, {"time": 0.2, "function": "Mark", "arg": 7},
                   {"time": 0.3, "function": "Nope", "arg": "x"}]})"));
    anim.play("c");
    w.run(1, 1.0 / 64);
    // Both listeners sit on the same object, and each gets the event once per pass.
    EXPECT_EQ(first.marks, (std::vector<int>{7, 7}));
    EXPECT_EQ(second.marks, first.marks);
    // Two passes, two listeners: four exceptions, each named with its component and object.
    EXPECT_EQ(w.logLines("Listener on 'gun': exception in animation event 'Boom'").size(), 4u);
    EXPECT_EQ(w.logLines("'Nope'").size(), 1u);
}

// Three events share time 0.1 and run in file order: Mark 1, Vanish, Mark 2. Once Vanish has
// destroyed the player, the third must not be delivered, even though the same frame crossed it.
TEST(AnimationEvents, AHandlerDestroyingThePlayerEndsTheRestOfTheFrame) {
    World w;
    GameObject& gun = w.e.createObject("gun");
    // The marks are kept outside the component, because the listener is gone by the time they are
    // compared.
    std::vector<int> marks;
    gun.addComponent<Listener>().sink = &marks;
    auto& anim = gun.addComponent<Animation>();
    anim.addClip(w.clip(R"({"name": "c", "events": [{"time": 0.1, "function": "Mark", "arg": 1},
        {"time": 0.1, "function": "Vanish"}, {"time": 0.1, "function": "Mark", "arg": 2}]})"));
    anim.play("c");
    // The Ref tests false once its component has been destroyed, which shows that Vanish really
    // ran.
    Ref<Listener> alive = gun.getComponent<Listener>();
    w.run(0.25, 1.0 / 64);
    EXPECT_FALSE(alive);
    EXPECT_EQ(marks, (std::vector<int>{1}));
}

// A clip of length 1 that moves its object from x = 0 to x = 1, with an event at 0.05 and 0.2.
constexpr const char* kSlide = R"({"name": "slide",
  "curves": [{"path": "", "property": "localPosition",
              "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]}],
  "events": [{"time": 0.05, "function": "Mark", "arg": 5}, {"time": 0.2, "function": "Mark", "arg": 20}]})";

// A second play() during playback sets the clock back to 0, and the events already passed fire
// again.
TEST(AnimationPlayer, PlayingAPlayingClipStartsItOver) {
    World w;
    GameObject& gun = w.e.createObject("gun");
    auto& listener = gun.addComponent<Listener>();
    auto& anim = gun.addComponent<Animation>();
    anim.addClip(w.clip(kSlide));
    anim.play("slide");
    w.run(0.5, 1.0 / 64);
    EXPECT_NEAR(gun.transform().localPosition().x, 0.5f, 1e-5);
    anim.play("slide");
    EXPECT_EQ(anim.state("slide").time(), 0.0f);
    // One frame after the restart the object is at 1/64, not at 0.5 + 1/64.
    w.e.frame(1.0 / 64);
    EXPECT_NEAR(gun.transform().localPosition().x, 1.0f / 64, 1e-5);
    // This takes the clock to 0.25 + 1/64, past both events of the second pass.
    w.run(0.25, 1.0 / 64);
    EXPECT_EQ(listener.marks, (std::vector<int>{5, 20, 5, 20}));
    EXPECT_EQ(w.traced("clip", "\"action\":\"play\"").size(), 2u);
}

// Unlike a restart during playback, play() on a stopped clip keeps the time set beforehand.
TEST(AnimationPlayer, StopThenSetTimeThenPlayStartsAtTheSetTime) {
    World w;
    GameObject& gun = w.e.createObject("gun");
    auto& listener = gun.addComponent<Listener>();
    auto& anim = gun.addComponent<Animation>();
    anim.addClip(w.clip(kSlide));
    anim.play("slide");
    w.run(0.5, 1.0 / 64);
    // Stopping also rewinds, so without the later setTime() the clip would begin at 0.
    anim.stop();
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(anim.state("slide").time(), 0.0f);
    // Drops 5 and 20 from the first run, so that the final check sees only what fires after the
    // second play().
    listener.marks.clear();
    w.run(0.25, 1.0 / 64);
    EXPECT_FALSE(anim.advancing()) << "nothing plays: it rests until the next play";

    anim.state("slide").setTime(0.1f);
    anim.play("slide");
    EXPECT_FLOAT_EQ(anim.state("slide").time(), 0.1f);
    w.e.frame(1.0 / 64);
    EXPECT_NEAR(gun.transform().localPosition().x, 0.1f + 1.0f / 64, 1e-5);
    w.run(0.25, 1.0 / 64);
    EXPECT_EQ(listener.marks, (std::vector<int>{20}));  // 0.05 lay before the start
    EXPECT_EQ(w.traced("clip", "\"action\":\"stop\"").size(), 1u);
}

// Runs a clip of 1 s for 1.5 s: "loop" wraps to 0.5, "clamp" holds both time and pose at 1, and
// "once" stops with its time back at 0 while the object keeps x = 1.
TEST(AnimationPlayer, WrapModes) {
    struct Case {
        const char* wrap;
        bool playing;
        float time, x;
    };
    const Case cases[] = {
        {"once", false, 0, 1},  // rests on the last pose, rewound
        {"loop", true, 0.5f, 0.5f},
        {"clamp", true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrap);
        World w;
        GameObject& gun = w.e.createObject("gun");
        auto& anim = gun.addComponent<Animation>();
        std::string text = kSlide;
        // Position 1 lies just after the opening brace, so the text begins {"wrap": "loop",
        // "name": "slide" and remains valid JSON.
        text.insert(1, std::string("\"wrap\": \"") + c.wrap + "\", ");
        anim.addClip(w.clip(text));
        anim.play("slide");
        w.run(1.5, 1.0 / 64);
        EXPECT_EQ(anim.isPlaying(), c.playing);
        EXPECT_NEAR(anim.state("slide").time(), c.time, 1e-5);
        EXPECT_NEAR(gun.transform().localPosition().x, c.x, 1e-5);
    }
}

// Curve paths are relative to the object that holds the Animation, so "pivot/hammer" names a
// grandchild of gun. One clip drives numeric, stepped, boolean and sprite curves together.
TEST(AnimationPlayer, CurvesAnimateObjectsBelowThePlayer) {
    World w;
    GameObject& gun = w.e.createObject("gun");
    GameObject& pivot = w.e.createObject("pivot", &gun);
    GameObject& hammer = w.e.createObject("hammer", &pivot);
    GameObject& flash = w.e.createObject("flash", &gun);
    auto& renderer = flash.addComponent<Renderer>();
    w.write("anim/cock.json", R"({
      "curves": [
        {"path": "pivot/hammer", "property": "localPosition",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 2, 0]}]},
        {"path": "pivot/hammer", "property": "localRotation",
         "keys": [{"time": 0, "value": [0, 0, 350]}, {"time": 1, "value": [0, 0, 10]}]},
        {"path": "pivot", "property": "localScale", "interpolation": "stepped",
         "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [2, 2, 2]}]},
        {"path": "flash", "property": "active",
         "keys": [{"time": 0, "value": true}, {"time": 0.75, "value": false}]},
        {"path": "flash", "property": "rendererEnabled",
         "keys": [{"time": 0, "value": true}, {"time": 0.5, "value": false}]},
        {"path": "flash", "property": "sprite",
         "keys": [{"time": 0, "value": "flash1"}, {"time": 0.25, "value": "flash2"}]}]})");
    auto& anim = gun.addComponent<Animation>();
    // The JSON gives no name, so the clip is played as "cock", its file name without folder or
    // extension.
    anim.clips = {"anim/cock.json"};
    ASSERT_TRUE(anim.play("cock"));

    w.run(0.5, 1.0 / 64);
    EXPECT_NEAR(hammer.transform().localPosition().y, 1.0f, 1e-5);
    // Halfway from 350 to 10 degrees is 0 (the shorter arc), not 180.
    EXPECT_LT(angleBetween(hammer.transform().localRotation(), identityQuat()), 0.01f);
    // A stepped curve takes a key's value at the key's own time: at 0.5 it is already 2, with no
    // blend from 1.
    EXPECT_EQ(pivot.transform().localScale(), Vec3(2));
    EXPECT_EQ(renderer.sprite(), "flash2");
    EXPECT_FALSE(renderer.enabled());
    EXPECT_TRUE(flash.activeSelf());

    // At 0.75 the flash reaches its "active" key and turns off, and the hammer has turned 0.75 of
    // the 20 degree arc: 350 + 15 = 365, which is 5 degrees.
    w.run(0.25, 1.0 / 64);
    EXPECT_FALSE(flash.activeSelf());
    EXPECT_NEAR(quatToEuler(hammer.transform().localRotation()).z, 5.0f, 0.1f);
}

// A bad file in the list costs only its own clip: it is logged once with object, file and place,
// and the good file beside it still loads and plays.
TEST(AnimationPlayer, BrokenClipFilesAreRefusedNamingFileAndPlace) {
    struct Case {
        const char* text;  // nullptr: no file at all
        const char* where;
    };
    const Case cases[] = {
        {R"({"curves": [{"property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]},
            {"time": "late", "value": [1, 1, 1]}]}]})",
         "/curves/0/keys/1/time: expected a number"},
        {R"({"curves": [{"property": "colour", "keys": [{"time": 0, "value": 1}]}]})",
         "/curves/0/property: unknown property 'colour'"},
        {R"({"curves": [{"property": "localScale", "keys": [{"time": 0, "value": [1, 1]}]}]})",
         "/curves/0/keys/0/value: expected an array of 3 numbers"},
        {R"({"length": 1, "events": [{"time": 2, "function": "Mark"}]})",
         "/events/0/time: the event is after the clip's end"},
        {R"({"wrap": "pingpong"})", "/wrap: expected \"once\", \"loop\" or \"clamp\""},
        {"{\"curves\": [", "anim/bad.json: /: not valid JSON"},
        {R"({"length": 1e300})", "/length: number 1e+300 does not fit a float"},
        {R"({"events": [{"time": 0, "function": "Mark", "arg": 3000000000}]})",
         "/events/0/arg: expected an integer"},
        {nullptr, "cannot open the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        World w;
        if (c.text) w.write("anim/bad.json", c.text);
        w.write("anim/good.json", kSlide);
        GameObject& gun = w.e.createObject("gun");
        auto& anim = gun.addComponent<Animation>();
        anim.clips = {"anim/bad.json", "anim/good.json"};
        // Asking for the count is enough to load the listed files; nothing has been played and no
        // frame has run.
        EXPECT_EQ(anim.clipCount(), 1u);
        auto lines = w.logLines("anim/bad.json");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Animation on 'gun': anim/bad.json: "), std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find(c.where), std::string::npos) << lines[0];
        // For a clip that did not load, play() returns false, whereas state() throws.
        EXPECT_FALSE(anim.play("bad"));
        EXPECT_TRUE(anim.play("slide"));
        EXPECT_THROW(anim.state("bad"), MissingReference);
    }
}

// A clip named by a path that leaves the asset folder is not read, even where the file exists.
TEST(AnimationPlayer, ClipFilesOutsideTheAssetFolderAreLeftOut) {
    World w;
    w.write("anim/good.json", kSlide);
    // Both paths lead to the file just written: one climbs out of the root and back in by its
    // folder name, the other is absolute. The refusal therefore depends on the form of the path,
    // not on a missing file.
    const std::string outside[] = {"../" + w.root.filename().string() + "/anim/good.json",
                                   (w.root / "anim/good.json").string()};
    for (const std::string& file : outside) {
        GameObject& gun = w.e.createObject("gun");
        auto& anim = gun.addComponent<Animation>();
        anim.clips = {file};
        EXPECT_EQ(anim.clipCount(), 0u) << file;
        auto lines = w.logLines(file + ": /: outside the asset folder");
        EXPECT_EQ(lines.size(), 1u) << file;
    }
}

// Checks the names that scene files and by-name calls rely on: fields filled from JSON, then
// operations run through the registry with string arguments.
TEST(AnimationRegistration, ScenesSetTheFieldsAndOperationsAreCalledByName) {
    World w;
    w.write("anim/slide.json", kSlide);
    w.write("anim/ab.json", R"({"parameters": [{"name": "go", "type": "trigger"}],
        "layers": [{"states": [{"name": "A"}, {"name": "B"}]}]})");
    w.write("scene.json", R"({"objects": [{"name": "gun", "components": [
        {"type": "Animation", "clips": ["anim/slide.json"], "clip": "slide", "playAutomatically": true},
        {"type": "Animator", "controller": "anim/ab.json"}]}]})");
    installSceneLoader(w.e);
    w.e.loadSceneFile("scene.json");
    w.run(0.25, 1.0 / 64);
    GameObject& gun = *w.e.find("gun");
    // No play() was called; "playAutomatically" started the clip named in "clip".
    EXPECT_NEAR(gun.transform().localPosition().x, 0.25f, 1e-5);

    Animation& anim = *gun.getComponent<Animation>();
    EXPECT_TRUE(w.registry.call(anim, "Stop"));
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_TRUE(w.registry.call(anim, "Play", std::string("slide")));
    EXPECT_TRUE(anim.isPlaying("slide"));
    Animator& animator = *gun.getComponent<Animator>();
    EXPECT_TRUE(w.registry.call(animator, "SetTrigger", std::string("go")));
    // A trigger reads as true until a transition uses it up, and this controller has no
    // transitions.
    EXPECT_TRUE(animator.getBool("go"));
    EXPECT_TRUE(w.registry.call(animator, "Play", std::string("B")));
    EXPECT_EQ(animator.currentState(), "B");

    // A copy plays on its own object, from the start.
    w.run(0.125, 1.0 / 64);
    // The original is at 0.125 and in state B when copied. After another 0.5 s it stands at 0.625,
    // but the copy is at 0.5 and in the default state A, so playback progress is not carried over.
    GameObject& copy = instantiate(w.e, gun);
    w.run(0.5, 1.0 / 64);
    EXPECT_NEAR(gun.transform().localPosition().x, 0.625f, 1e-5);
    EXPECT_NEAR(copy.transform().localPosition().x, 0.5f, 1e-5);
    EXPECT_EQ(copy.getComponent<Animator>()->currentState(), "A");
}

}  // namespace

// The two clips move different objects, so "open" has no curve that could bring gun back from
// where "slide" left it.
TEST(AnimationPlayer, AClipCutShortByAnotherPutsWhatItMovedBackToItsFirstPose) {
    World w;
    GameObject& gun = w.e.createObject("gun");
    GameObject& pivot = w.e.createObject("pivot", &gun);
    auto& anim = gun.addComponent<Animation>();
    anim.addClip(w.clip(kSlide));
    anim.addClip(
        w.clip(R"({"name": "open", "curves": [{"path": "pivot", "property": "localPosition",
        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, -1, 0]}]}]})"));
    anim.play("slide");
    w.run(0.5, 1.0 / 64);
    ASSERT_NEAR(gun.transform().localPosition().x, 0.5f, 1e-5);
    // The reset happens inside play() itself, before any frame has run.
    anim.play("open");
    EXPECT_EQ(gun.transform().localPosition(), Vec3(0, 0, 0)) << "not left halfway";
    w.run(0.5, 1.0 / 64);
    // Still at the origin: the interrupted clip no longer writes to gun while "open" moves only
    // the pivot.
    EXPECT_EQ(gun.transform().localPosition(), Vec3(0, 0, 0));
    EXPECT_NEAR(pivot.transform().localPosition().y, -0.5f, 1e-5);
}
