/*
 * Exercises the scene loader, the component registry and the build list reader against real files
 * in a temporary asset folder. A fixture owns an engine, registers one sample component type with
 * it and writes JSON text to disk. Tests then build scenes either directly, where a refusal
 * arrives as a thrown `SceneError`, or through the engine, where a load is followed by a step and
 * the outcome is read from `sceneError()`. Refusal texts are compared in detail: file name first,
 * then a JSON pointer to the offending place, then the reason. Accepted scenes are checked by
 * looking objects up and reading the sample component's fields.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/scene_loader.hpp"
#include "tests/support/probe.hpp"

using namespace engine;
using enginetest::step;

namespace {

// A script component with one field of every kind a scene may set, and operations.
class Sample : public ScriptComponent {
  public:
    // The name scene files give under "type". It differs from the class name and holds a space,
    // and refusals quote it as written here.
    static constexpr std::string_view kType = "Sample Thing";
    // The default is not zero, so a component whose scene leaves count out can be told from one
    // that was cleared: untouched copies must still read 5.
    int count = 5;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 offset{0};
    Color tint;
    Ref<GameObject> target;
    Ref<Sample> peer;
    std::vector<Ref<GameObject>> list;
    std::vector<float> numbers;
    // Log of the operations run, in order. It is not registered as a field, so only the operations
    // below write to it.
    std::vector<std::string> calls;

    void Fire() { calls.push_back("Fire"); }
    void Set(int v) { calls.push_back("Set " + std::to_string(v)); }
    void Name(const std::string& s) { calls.push_back("Name " + s); }
    void Touch(GameObject& g) { calls.push_back("Touch " + g.name()); }
    // A coroutine that leaves one entry before its suspension and one after it, so the log shows
    // whether the engine resumed it on a later frame.
    Routine Later() {
        calls.push_back("Later begins");
        co_await nextFrame();
        calls.push_back("Later ends");
    }
};

// Gives each test its own engine, registry and asset folder, so no files or objects carry over
// from one test to the next.
struct SceneFiles : ::testing::Test {
    Engine e;
    // The process id and the test's name keep the folders apart when several tests run at once in
    // separate processes.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("quindrel-scene-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Borrowed: the engine receives the unique_ptr in SetUp, and this only points at the object it
    // hands back.
    Registry* registry = nullptr;

    void SetUp() override {
        // `write` does not create folders, and an ofstream opened in a folder that does not exist
        // writes nothing and raises no error, so both levels must exist first.
        std::filesystem::create_directories(root / "scenes" / "templates");
        e.setAssetRoot(root.string());
        registry = &e.setService(std::make_unique<Registry>());
        // The field names are the JSON keys a scene may use on this component, and the op names
        // are what `Registry::call` looks up. A member left out here can't be reached by either
        // way.
        registry->add<Sample>()
            .field("count", &Sample::count)
            .field("speed", &Sample::speed)
            .field("flag", &Sample::flag)
            .field("label", &Sample::label)
            .field("offset", &Sample::offset)
            .field("tint", &Sample::tint)
            .field("target", &Sample::target)
            .field("peer", &Sample::peer)
            .field("list", &Sample::list)
            .field("numbers", &Sample::numbers)
            .op("Fire", &Sample::Fire)
            .op("Set", &Sample::Set)
            .op("Name", &Sample::Name)
            .op("Touch", &Sample::Touch)
            .op("Later", &Sample::Later);
        installSceneLoader(e);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Replaces the file's whole content. The stream is a temporary, so it is flushed and closed by
    // the end of the statement and a load on the next line sees the full text. The name is
    // relative to the asset root.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root / name) << text;
    }
    // Turns a build into one comparable string: the refusal's message, or "accepted" if nothing
    // was thrown. Only `SceneError` is caught, so any other exception still fails the test. The
    // built roots are dropped.
    std::string refusal(const std::string& name) {
        try {
            buildScene(e, *registry, name);
        } catch (const SceneError& err) {
            return err.what();
        }
        return "accepted";
    }
};

}  // namespace

TEST_F(SceneFiles, BuildsObjectsFieldsReferencesAndTemplates) {
    // The inner component sets no fields, so its values come from the class defaults unless a
    // scene overrides them.
    write("scenes/templates/part.json",
          R"({"name": "part", "tag": "ok", "children": [{"name": "inner", "active": false,
              "components": [{"type": "Sample Thing"}]}]})");
    // The gun comes first yet refers to "other" and "holder/part/inner", which stand later in the
    // file, so references can only be resolved once all the objects exist. "./barrel" starts from
    // the gun itself, the other paths from the scene's roots. Template paths are relative to the
    // folder of the scene, here scenes/.
    write("scenes/main.json", R"({"objects": [
        {"name": "gun", "position": [1, 2, 3], "rotation": [0, 0, 35], "components": [
            {"type": "Sample Thing", "count": 6, "speed": 0.5, "flag": true, "label": "x",
             "offset": [1, 0, 0], "tint": "#ff000080", "target": "holder/part/inner",
             "peer": "other", "list": ["other", "./barrel"], "numbers": [1, 2.5]}],
         "children": [{"name": "barrel"}]},
        {"name": "other", "components": [{"type": "Sample Thing", "enabled": false}]},
        {"name": "holder", "children": [{"template": "templates/part.json", "position": [0, 1, 0]}]},
        {"name": "copy", "children": [{"template": "templates/part.json", "name": "second", "overrides": [
            {"path": "inner", "type": "Sample Thing", "fields": {"count": 11, "label": "over"}}]}]}
    ]})");
    e.loadSceneFile("scenes/main.json");
    step(e);
    // An assertion that ends the test, because the lookups below dereference what they find.
    ASSERT_EQ(e.sceneError(), "");
    Ref<Sample> s = e.find("gun")->getComponent<Sample>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, 6);
    EXPECT_FLOAT_EQ(s->speed, 0.5f);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->label, "x");
    // The last pair of hex digits is alpha: 0x80 is 128, hence 128/255.
    EXPECT_EQ(s->tint, (Color{1, 0, 0, 128.0f / 255.0f}));
    // An inactive object is still a valid target for a reference.
    EXPECT_EQ(s->target.get(), e.findAnyByPath("holder/part/inner").get());
    EXPECT_FALSE(s->target->activeSelf());
    EXPECT_EQ(s->peer.get(), e.find("other")->getComponent<Sample>().get());
    EXPECT_FALSE(s->peer->enabled());
    ASSERT_EQ(s->list.size(), 2u);
    EXPECT_EQ(s->list[1]->path(), "gun/barrel");
    EXPECT_EQ(s->numbers, (std::vector<float>{1, 2.5f}));
    EXPECT_NEAR(e.find("gun")->transform().eulerAngles().z, 35, 1e-3);
    // Both copies of the template carry this tag; the one that comes first in the scene is
    // expected.
    EXPECT_EQ(e.findWithTag("ok")->path(), "holder/part");
    // The position given beside "template" lands on the root object of the copy.
    EXPECT_NEAR(e.find("holder/part")->transform().position().y, 1, 1e-6);
    // "name" beside "template" renames the copy's root from part to second, while the override's
    // path, "inner", is counted from that root and so is unaffected by the new name.
    Ref<GameObject> inner = e.findAnyByPath("copy/second/inner");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->getComponent<Sample>()->count, 11);
    EXPECT_EQ(inner->getComponent<Sample>()->label, "over");
    EXPECT_EQ(e.findAnyByPath("holder/part/inner")->getComponent<Sample>()->count, 5)
        << "other copies keep theirs";
}

// Each scene is written under the same name and must be refused with the given message. The case
// with the key "x" also holds a peer path that leads nowhere, yet /x is what gets reported:
// unknown keys are found before references are resolved. For a missing template the message nests,
// with the place in the scene first and then the template's own file and pointer.
TEST_F(SceneFiles, RefusalsNameFileJsonPathAndExpectation) {
    struct Case {
        const char* scene;
        const char* expected;
    } cases[] = {
        {R"({"objects": [{"name": "a", "components": [{"type": "Sample Thing", "count": "six"}]}]})",
         "scenes/bad.json: /objects/0/components/0/count: expected integer, got string \"six\""},
        {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
         "scenes/bad.json: /objects/0/components/0/type: unknown component type 'Nope'"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Sample Thing", "target": "b/c"}]}]})",
         "scenes/bad.json: /objects/0/components/0/target: no object at path 'b/c'"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Sample Thing", "peer": "a/k"}]}, )"
         R"({"name": "a2"}], "x": 1})",
         "scenes/bad.json: /x: unknown key"},
        {R"({"objects": [{"name": "a", "children": [{"name": "k"}], "components": [)"
         R"({"type": "Sample Thing", "peer": "a/k"}]}]})",
         "scenes/bad.json: /objects/0/components/0/peer: no Sample Thing on 'a/k'"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Sample Thing", "offset": [1, 2]}]}]})",
         "scenes/bad.json: /objects/0/components/0/offset: expected array of 3 numbers, got array "
         "of 2"},
        {R"({"objects": [{"name": "a", "colour": 1}]})",
         "scenes/bad.json: /objects/0/colour: unknown key"},
        {R"({"objects": [{"template": "templates/missing.json"}]})",
         "scenes/bad.json: /objects/0/template: scenes/templates/missing.json: /: cannot open the "
         "file"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Sample Thing", "list": ["a", 3]}]}]})",
         "scenes/bad.json: /objects/0/components/0/list: [1]: expected object path (string) or "
         "null, got number 3"},
        {R"({"objects": [{"name": "a"})",
         "scenes/bad.json: /: not valid JSON: parse error at line 1"},
        {R"({"objects": [{"template": "templates/part.json", "overrides": [{"path": "nope", "type": "X", "fields": {}}]}]})",
         "scenes/bad.json: /objects/0/overrides/0/path: no object 'nope' in the template"},
        {R"({"objects": [{"template": "templates/part.json", "overrides": [{"path": "inner", "type": "Sample Thing", "fields": {"count": true}}]}]})",
         "scenes/bad.json: /objects/0/overrides/0/fields/count: expected integer, got bool"},
    };
    // Used by the two override cases at the end of the table. Their refusals point into the scene
    // that holds the override, not into this file.
    write(
        "scenes/templates/part.json",
        R"({"name": "part", "children": [{"name": "inner", "components": [{"type": "Sample Thing"}]}]})");
    for (const Case& c : cases) {
        write("scenes/bad.json", c.scene);
        std::string got = refusal("scenes/bad.json");
        // `rfind` with position 0 can only match at the start, so this is a prefix test; whatever
        // the parser adds after the expected text is left free.
        EXPECT_EQ(got.rfind(c.expected, 0), 0u) << "got: " << got << "\nexpected: " << c.expected;
    }
}

// Text from anywhere (a fuzzer's bytes included) is refused with the loader's error, never a crash.
TEST_F(SceneFiles, HostileTextIsRefusedWithFileAndPointer) {
    // The brackets balance, so the text is well-formed JSON and its depth is the only ground for
    // refusing it.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // The numbers fail at different stages. 1e400 is too large even for a double, so the parser
    // rejects the text and the pointer is the bare root. 1e308 fits a double but not a float,
    // whose largest value is about 3.4e38, so it parses and is refused at its own element, [1].
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {deep, "t.json: /: nested deeper than"},
        {"{\"objects\": [{\"name\": \"\xff\"}]}", "t.json: /: not valid JSON: "},
        {R"({"objects": [{"name": "a", "position": [1e400, 0, 0]}]})",
         "t.json: /: not valid JSON: "},
        {R"({"objects": [{"name": "a", "position": [0, 1e308, 0]}]})",
         "t.json: /objects/0/position: [1]: number 1e+308 does not fit a float"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Sample Thing", "tint": [1, -1e39, 0]}]}]})",
         "t.json: /objects/0/components/0/tint: [1]: number -1e+39 does not fit a float"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Sample Thing", "count": 1e12}]}]})",
         "t.json: /objects/0/components/0/count: expected integer, got number"},
        {R"({"objects": [{"template": "templates/part.json", "overrides": [{"path": 3, "type": "X", "fields": {}}]}]})",
         "t.json: /objects/0/overrides/0: expected {\"path\": string"},
        {R"({"objects": [{"name": ["a"]}]})",
         "t.json: /objects/0/name: expected the object's name"},
        {"", "t.json: /: not valid JSON: "},
    };
    write("scenes/templates/part.json", R"({"name": "part"})");
    for (const auto& c : cases) {
        // Stays in place if nothing is thrown, so the comparison below fails with a readable text.
        std::string got = "accepted";
        try {
            // The text is passed in directly: no t.json exists on disk, and the name serves to
            // label the refusals.
            buildSceneFromText(e, *registry, c.text, "t.json", "scenes");
        } catch (const SceneError& err) {
            got = err.what();
        }
        EXPECT_EQ(got.rfind(c.expected, 0), 0u) << "got: " << got << "\nexpected: " << c.expected;
    }
    EXPECT_THROW(parseBuildList(R"([{"name": "a", "file": 1}])", "b.json"), SceneError);
    // A repeated key keeps its last value: here an empty file name, refused where it stands.
    try {
        parseBuildList(R"([{"name": "a", "file": "a.json", "file": ""}])", "b.json");
        // Does not end the test, so the accepted list below is still checked.
        ADD_FAILURE() << "an empty scene file was accepted";
    } catch (const SceneError& err) {
        EXPECT_STREQ(err.what(), "b.json: /0/file: expected the scene's file, not an empty string");
    }
    EXPECT_EQ(parseBuildList(R"([{"name": "a", "file": "a.json"}])", "b.json")[0].file, "a.json");
}

// What one load may read and build is bounded, and the files it reads stay in the asset folder.
TEST_F(SceneFiles, LoadsAreBounded) {
    // Thirty small templates, each naming the next twice: 2^30 objects if it were built.
    for (int i = 0; i < 30; ++i) {
        // Files t0 to t28 each hold one object and two copies of the next file; t29 is a single
        // leaf and ignores this name.
        std::string next = "templates/t" + std::to_string(i + 1) + ".json";
        write("scenes/templates/t" + std::to_string(i) + ".json",
              i == 29 ? R"({"name": "leaf"})"
                      : R"({"name": "n", "children": [{"template": ")" + next +
                            R"("}, {"template": ")" + next + R"("}]})");
    }
    // t0 stands for 30 levels, 2^30 - 1 objects, far above the limit of 1000000.
    write("scenes/main.json", R"({"objects": [{"name": "a"}, {"template": "templates/t0.json"}]})");
    EXPECT_EQ(refusal("scenes/main.json"),
              "scenes/main.json: /: more than the limit of 1000000 objects in one load "
              "(templates included)");
    // Counted once each: eleven levels build 2^11 - 1 objects.
    write("scenes/main.json", R"({"objects": [{"template": "templates/t19.json"}]})");
    // The levels t19 to t29 add up to 1 + 2 + ... + 1024 = 2047 objects. They are accepted right
    // after the refused load, so the count starts anew with each load.
    auto roots = buildScene(e, *registry, "scenes/main.json");
    std::size_t leaves = 0;
    // A lambda has no name to call itself by, so it receives itself as `self`. The return type is
    // spelled out because the recursive call needs it before it could be deduced.
    auto count = [&](auto&& self, const GameObject& g) -> void {
        leaves += g.name() == "leaf";
        for (const auto& c : g.children()) self(self, *c);
    };
    for (const auto& r : roots) count(count, *r);
    // Only the lowest level is named leaf: 2^10 objects.
    EXPECT_EQ(leaves, 1024u);

    // The file really exists, one folder above scenes/, so the first three paths below are refused
    // for where they lead and not because nothing is there.
    write("secret.json", R"({"name": "secret"})");
    for (std::string path :
         {std::string("../secret.json"), std::string("templates/../../secret.json"),
          (root / "secret.json").string(), std::string()}) {
        write("scenes/main.json", R"({"objects": [{"template": ")" + path + R"("}]})");
        EXPECT_EQ(refusal("scenes/main.json"),
                  "scenes/main.json: /objects/0/template: expected a template file inside the "
                  "template folder, got string \"" +
                      path + "\"");
    }
    // Reading this device never reaches an end, so it has to be refused by its kind, before its
    // content is read.
    EXPECT_EQ(refusal("/dev/zero"), "/dev/zero: /: not a regular file");
}

// A name of ten megabytes is cut in the refusal, which says how long it was.
TEST_F(SceneFiles, LongNamesAreCutInRefusals) {
    // 10 << 20 is 10 * 1048576 = 10485760, the byte count the refusal must quote.
    const std::string name(10 << 20, 'x');
    // The long text stands in turn as a component type, a key, a value of the wrong kind and an
    // object path, since each of these is quoted by a different refusal.
    const std::string scenes[] = {
        R"({"objects": [{"name": "a", "components": [{"type": ")" + name + R"("}]}]})",
        R"({"objects": [{"name": "a", ")" + name + R"(": 1}]})",
        R"({"objects": [{"name": "a", "components": [{"type": "Sample Thing", "count": ")" + name +
            R"("}]}]})",
        R"({"objects": [{"name": "a", "components": [{"type": "Sample Thing", "target": ")" + name +
            R"("}]}]})",
    };
    for (const std::string& scene : scenes) {
        write("scenes/bad.json", scene);
        std::string got = refusal("scenes/bad.json");
        EXPECT_LT(got.size(), 300u) << got.substr(0, 300);
        // At least sixty of the name's characters must stand right before the ellipsis and the
        // full length.
        EXPECT_NE(got.find(std::string(60, 'x') + "... (10485760 bytes)"), std::string::npos)
            << got.substr(0, 300);
    }
}

// Read as it streams or read whole, a file means the same: a repeated key keeps its last value;
// a leading byte-order mark is passed over.
TEST_F(SceneFiles, ShapesOfTheFileAsAWhole) {
    write("scenes/main.json",
          R"({"objects": [{"name": "first"}], "objects": [{"name": "second"}]})");
    auto roots = buildScene(e, *registry, "scenes/main.json");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name(), "second");
    // The mark is a separate ordinary literal because escapes are not processed inside a raw
    // string.
    write("scenes/main.json",
          "\xEF\xBB\xBF"
          R"({"objects": [{"name": "a"}, {"name": "b"}]})");
    roots = buildScene(e, *registry, "scenes/main.json");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[1]->name(), "b");
    // An empty list is a valid scene with no roots, whereas the missing key below is refused.
    write("scenes/main.json", R"({"objects": []})");
    EXPECT_TRUE(buildScene(e, *registry, "scenes/main.json").empty());
    write("scenes/main.json", R"({})");
    EXPECT_EQ(refusal("scenes/main.json"),
              "scenes/main.json: /objects: expected an array of objects");
}

// The first object is valid and the second has a reference to nowhere, so the load fails with part
// of the scene already sound. Neither the object "half" nor its component may remain in the
// engine.
TEST_F(SceneFiles, RefusedFileLeavesNothingRunning) {
    write("scenes/bad.json",
          R"({"objects": [{"name": "half", "components": [{"type": "Sample Thing"}]},
        {"name": "b", "components": [{"type": "Sample Thing", "target": "nowhere"}]}]})");
    // Through the engine a refusal does not reach the caller as an exception; it is read from
    // `sceneError()` after the step.
    e.loadSceneFile("scenes/bad.json");
    step(e);
    EXPECT_NE(e.sceneError().find("nowhere"), std::string::npos);
    EXPECT_TRUE(e.roots().empty());
    EXPECT_TRUE(e.findComponents<Sample>().empty());
}

// A file loaded again is built from what its first load read while its text stays the same: the
// objects are new, their references point at the new ones, and a changed or broken file is read
// afresh.
TEST_F(SceneFiles, LoadedAgainAsItNowReads) {
    write("scenes/templates/part.json", R"({"name": "part", "children": [{"name": "inner"}]})");
    // The scenes differ only in the label, and "one" and "two" are equally long, so the file's
    // size can't reveal the change.
    auto scene = [](const std::string& label) {
        return R"({"objects": [{"name": "gun", "components": [{"type": "Sample Thing", "label": ")" +
               label + R"(", "target": "holder/part/inner"}]},
            {"name": "holder", "children": [{"template": "templates/part.json"}]}]})";
    };
    write("scenes/main.json", scene("one"));
    // One load in a sequence. An empty label means that the load must be refused.
    struct Case {
        const char* what;
        std::string text;  // empty: the file as it is
        std::string label;
    };
    // The order matters: each case starts from the file and the engine as the one before left
    // them. The last returns to the very first text after a broken one, so a refusal must not
    // spoil later loads.
    const Case cases[] = {
        {"first load", "", "one"},
        {"the same text again", "", "one"},
        {"changed, same length", scene("two"), "two"},
        {"the changed text again", "", "two"},
        {"broken", R"({"objects": [{"name": "gun", )", ""},
        {"mended", scene("one"), "one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.text.empty()) write("scenes/main.json", c.text);
        e.loadSceneFile("scenes/main.json");
        step(e);
        if (c.label.empty()) {
            EXPECT_NE(e.sceneError().find("scenes/main.json: /: not valid JSON"), std::string::npos)
                << e.sceneError();
            continue;
        }
        // Also shows that the error of the broken load is gone once a good one succeeds.
        ASSERT_EQ(e.sceneError(), "");
        Ref<Sample> s = e.find("gun")->getComponent<Sample>();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->label, c.label);
        // Both sides must be the same object in the scene now loaded; a reference kept from an
        // earlier load would point elsewhere.
        EXPECT_EQ(s->target.get(), e.find("holder/part/inner").get());
    }
}

// The template's root is the template itself, so expanding it would never end. The refusal must
// name the cycle.
TEST_F(SceneFiles, TemplateIncludingItselfIsRefused) {
    write("scenes/templates/loop.json", R"({"template": "templates/loop.json"})");
    write("scenes/main.json", R"({"objects": [{"template": "templates/loop.json"}]})");
    EXPECT_NE(refusal("scenes/main.json").find("includes itself"), std::string::npos);
}

// Calls operations by name and reads the outcome from the component's log. An unknown name returns
// false, while a known operation given an argument it can't take throws.
TEST_F(SceneFiles, OperationsByNameWithArguments) {
    Sample& s = e.createObject("s").addComponent<Sample>();
    GameObject& other = e.createObject("other");
    step(e);
    EXPECT_TRUE(registry->call(s, "Fire"));
    EXPECT_TRUE(registry->call(s, "Set", 3));
    EXPECT_TRUE(registry->call(s, "Set", 2.6f)) << "a number given to an integer operation rounds";
    EXPECT_TRUE(registry->call(s, "Name", std::string("abc")));
    // The operation takes a `GameObject&`; the caller passes a reference handle and the registry
    // turns it into the object.
    EXPECT_TRUE(registry->call(s, "Touch", other.ref()));
    // True means the operation was found and called, not that the routine has finished: its last
    // entry needs the step below.
    EXPECT_TRUE(registry->call(s, "Later"));
    EXPECT_FALSE(registry->call(s, "Missing"));
    EXPECT_THROW(registry->call(s, "Name", 3), std::invalid_argument);
    step(e);
    // "Set 3" appears twice, once from 3 and once from 2.6 rounded. The unknown name and the
    // refused argument leave no entry.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"Fire", "Set 3", "Set 3", "Name abc",
                                                 "Touch other", "Later begins", "Later ends"}));
}

TEST_F(SceneFiles, BuildListReadAndRefused) {
    write("build.json",
          R"([{"name": "menu", "file": "scenes/menu.json"}, {"name": "gun", "file": "g.json"}])");
    // The build list is read by its full path, unlike scenes, which are named relative to the
    // asset root.
    auto list = readBuildList((root / "build.json").string());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "gun");
    EXPECT_EQ(list[1].file, "g.json");
    write("build.json", R"([{"name": "menu"}])");
    EXPECT_THROW(readBuildList((root / "build.json").string()), SceneError);
}

TEST_F(SceneFiles, BuildListEntriesMayCarryATitleAndAnIcon) {
    write("build.json", R"([{"name": "menu", "file": "m.json", "extra": 1},
        {"name": "gun", "file": "g.json", "title": "A gun", "icon": {"atlas": "a.json", "sprite": "g"}}])");
    auto list = readBuildList((root / "build.json").string());
    EXPECT_EQ(list[0].title, "");
    EXPECT_EQ(list[0].iconSprite, "") << "unknown fields are ignored, absent ones empty";
    EXPECT_EQ(list[1].title, "A gun");
    EXPECT_EQ(list[1].iconAtlas, "a.json");
    EXPECT_EQ(list[1].iconSprite, "g");
    // A title of the wrong kind, then an icon without its sprite: optional fields may be absent,
    // but once present they must be well formed and complete.
    for (const char* bad : {R"([{"name": "g", "file": "g.json", "title": 3}])",
                            R"([{"name": "g", "file": "g.json", "icon": {"atlas": "a.json"}}])"}) {
        write("build.json", bad);
        try {
            readBuildList((root / "build.json").string());
            FAIL() << bad;
        } catch (const SceneError& e) {
            // The pointer must lead into the first entry; the rest of the message is left open.
            EXPECT_NE(std::string(e.what()).find("/0/"), std::string::npos) << e.what();
        }
    }
}

TEST_F(SceneFiles, InstantiateCopiesSettingsAndWakes) {
    GameObject& original = e.createObject("shell");
    // Set on the live component and different from the default 5, so the copy can only have got 9
    // from the original's current state.
    original.addComponent<Sample>().count = 9;
    e.createObject("inner", &original);
    step(e);
    GameObject& copy = instantiate(e, original);
    EXPECT_EQ(copy.getComponent<Sample>()->count, 9);
    EXPECT_TRUE(copy.child("inner"));
    EXPECT_NE(&copy, &original);
}
