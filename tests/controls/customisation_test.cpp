/*
 * Plays the gun customisation through settings: a choice made in the menu is written under a key,
 * and the preview and the gun scene read that key back to pick a sprite or switch parts on and
 * off. Some tests drive whole scenes through GunScene, clicking buttons or writing keys and then
 * running frames before looking objects up. Others put one component on a bare Engine with
 * MemorySettings, which needs no scene. Keys are written before the frames in which the components
 * start, since the tests expect a starting component to pick up the stored value.
 */
#include <gtest/gtest.h>

#include "controls/customisation/button_interactable.hpp"
#include "controls/customisation/save_camo.hpp"
#include "controls/customisation/scrollbar.hpp"
#include "controls/customisation/set_active_object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/storage/memory_settings.hpp"
#include "engine/storage/sqlite_settings.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scrollbar.hpp"
#include "tests/support/gun_scene.hpp"
#include "tests/support/probe.hpp"
#include "tests/support/temp_dir.hpp"

using gametest::GunScene;
using quindrel::SetActiveObject;

namespace {

const std::string kSection = "Canvas/custom/guns/revolver";

// findAnyByPath also returns inactive objects, while the tests use find to ask whether something
// is shown. The result is dereferenced at once, so the path must name an existing object with a
// Button.
void click(GunScene& s, const std::string& path) {
    s.e.findAnyByPath(path)->getComponent<engine::Button>()->click();
}
void openStyle(GunScene& s) {
    click(s, "Canvas/list/viewport/content/revolver/customise");
}

}  // namespace

TEST(Customisation, MenuChoicesShowInTheGunSceneAndSurviveARestart) {
    // Declared ahead of the scenes, so it is destroyed after them and outlives the settings they
    // hold open on the file. The factory below captures the path by reference and must not outlive
    // it either.
    testsupport::TempDir dir;
    auto file = dir.path / "settings.db";
    auto sqlite = [&](engine::Engine& e) {
        return std::make_unique<engine::SqliteSettings>(e, file);
    };
    {
        // The block ends this scene and its settings before the next one opens the same file, so
        // what the second run shows can only have come from the file.
        GunScene s(gametest::kMenu, "", sqlite);
        s.run(2);
        openStyle(s);
        s.run(2);
        click(s, kSection + "/camo/swatch 3");
        click(s, kSection + "/rail switch");
        click(s, kSection + "/sights/ring");
        s.run(2);
        EXPECT_EQ(s.settings().getInt("grip camo1"), 3)
            << "the object's name followed by brojPuske";
        // For the rail, 1 means on and 2 means off. The sight is stored as a number too, and the
        // ring is 2.
        EXPECT_EQ(s.settings().getInt("revolver rail"), 1);
        EXPECT_EQ(s.settings().getInt("revolver sight"), 2);
        EXPECT_TRUE(s.e.find(kSection + "/preview/sight rail/ring"))
            << "the preview shows the choice at once";
        EXPECT_FALSE(s.e.find(kSection + "/preview/sight rail/post"));
        EXPECT_EQ(
            s.e.find(kSection + "/preview/grip camo")->getComponent<engine::Image>()->sprite(),
            "plate_3");
    }
    GunScene s(gametest::kRevolver, "", sqlite);  // a new run on the same file
    s.run(3);
    // The grip shows what was picked in the menu: swatch 3 was stored as 3, which selects plate_3.
    // With the ring chosen, the post and the dot must both be absent under the rail.
    auto plate = s.e.find("parts/grip/grip camo");
    ASSERT_TRUE(plate) << "mounted on the grip";
    EXPECT_EQ(plate->getComponent<engine::SpriteRenderer>()->sprite(), "plate_3");
    EXPECT_TRUE(s.e.find("parts/barrel/sight rail"));
    EXPECT_TRUE(s.e.find("parts/barrel/sight rail/ring"));
    EXPECT_FALSE(s.e.find("parts/barrel/sight rail/post"));
    EXPECT_FALSE(s.e.find("parts/barrel/sight rail/dot"));
    // Going back to the menu within the second run checks the other reader of the keys: the
    // preview has to start from the stored values, with nothing clicked but the button that opens
    // the section.
    s.e.loadScene(gametest::kMenu);
    s.run(3);
    openStyle(s);
    s.run(1);
    EXPECT_EQ(s.e.find(kSection + "/preview/grip camo")->getComponent<engine::Image>()->sprite(),
              "plate_3");
    EXPECT_TRUE(s.e.find(kSection + "/preview/sight rail"));
    EXPECT_TRUE(s.e.find(kSection + "/sights/dot")->getComponent<engine::Button>()->interactable())
        << "the sights are usable while the rail is on";
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

// The number at the end of the key keeps the guns apart. The snub reads "grip camo2", which holds
// 1, and shows plate_1; had it read the revolver's "grip camo1", which holds 2, it would show
// plate_2.
TEST(Customisation, SnubKeepsItsOwnKeys) {
    GunScene s(gametest::kSnub);
    s.settings().setInt("grip camo1", 2);
    s.settings().setInt("grip camo2", 1);
    s.run(3);
    EXPECT_EQ(s.e.find("parts/grip/grip camo")->getComponent<engine::SpriteRenderer>()->sprite(),
              "plate_1");
}

// The plates in use run from plate_0 to plate_3, so 4 is the first index past the end and -1 lies
// before the start. The string "3" would name a valid plate if it were converted, so plate_0 shows
// that a value of another type is ignored.
TEST(Customisation, StoredValuesOutOfRangeOrOfAnotherTypeKeepTheScenesSprite) {
    for (auto store : std::vector<std::function<void(engine::Settings&)>>{
             [](engine::Settings& st) { st.setInt("grip camo1", 4); },
             [](engine::Settings& st) { st.setInt("grip camo1", -1); },
             [](engine::Settings& st) { st.setString("grip camo1", "3"); }}) {
        GunScene s(gametest::kRevolver);
        store(s.settings());
        s.run(3);
        EXPECT_EQ(
            s.e.find("parts/grip/grip camo")->getComponent<engine::SpriteRenderer>()->sprite(),
            "plate_0");
    }
}

TEST(Customisation, ArrangementCodesSwitchTheirTargets) {
    // code -> targets 0..4 afterwards (all start on; 'x' marks an empty entry left alone)
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "11111"},  {1, "10011"},   {2, "01011"},   {3, "00111"}, {11, "11111"},
        {77, "01111"}, {112, "11110"}, {357, "11111"}, {5, "11111"}};
    for (const auto& [code, want] : cases) {
        engine::Engine e;
        e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
        e.service<engine::Settings>().setInt("arrangement", code);
        std::vector<engine::GameObject*> targets;
        for (int i = 0; i < 5; ++i) targets.push_back(&e.createObject("t" + std::to_string(i)));
        if (code == 112) targets[4]->setActive(true);
        auto& holder = e.createObject("holder");
        // The holder is inactive while the component is added, so that the component does not act
        // before its key and targets are filled in. Activating it below applies the code at once;
        // the targets are read without a frame in between.
        holder.setActive(false);
        auto& c = holder.addComponent<SetActiveObject>();
        c.ImeObjekta = "arrangement";
        for (auto* t : targets) c.GmTarget.push_back(t->ref());
        holder.setActive(true);
        std::string got;
        for (auto* t : targets) got += t->activeSelf() ? '1' : '0';
        EXPECT_EQ(got, want) << "code " << code;
    }
}

// Code 3 switches targets 0 and 1 off, as in the table above. Here entry 1 is an empty Ref and the
// list ends after it, so only the first object can change, and neither the empty entry nor the
// missing ones may throw.
TEST(Customisation, ShortTargetListsAndEmptyEntriesAreSkipped) {
    engine::Engine e;
    e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
    e.service<engine::Settings>().setInt("k", 3);
    auto& holder = e.createObject("holder");
    holder.setActive(false);
    auto& c = holder.addComponent<SetActiveObject>();
    c.ImeObjekta = "k";
    c.GmTarget = {e.createObject("only").ref(), engine::Ref<engine::GameObject>()};
    EXPECT_NO_THROW(holder.setActive(true));
    EXPECT_FALSE(e.findAnyByPath("only")->activeSelf());
}

// The stored 1 shows the rail on load, so the first press must store 2 and the second 1. A switch
// that counted presses from a fixed starting state, without looking at what is shown, could store
// 1 again on the first press.
TEST(Customisation, OnOffFollowsWhatIsShownAfterAReload) {
    GunScene s(gametest::kMenu);
    s.settings().setInt("revolver rail", 1);
    s.run(2);
    openStyle(s);
    s.run(1);
    ASSERT_TRUE(s.e.find(kSection + "/preview/sight rail"));
    click(s, kSection + "/rail switch");
    EXPECT_FALSE(s.e.find(kSection + "/preview/sight rail"))
        << "shown, so the first press hides it";
    EXPECT_EQ(s.settings().getInt("revolver rail"), 2);
    // No frame runs between the press and this check: the sight buttons have to follow the rail
    // within the click itself.
    EXPECT_FALSE(
        s.e.find(kSection + "/sights/post")->getComponent<engine::Button>()->interactable());
    click(s, kSection + "/rail switch");
    EXPECT_EQ(s.settings().getInt("revolver rail"), 1);
    EXPECT_TRUE(
        s.e.find(kSection + "/sights/post")->getComponent<engine::Button>()->interactable());
}

TEST(Customisation, ButtonGroupEnabledWhenTheStoredValueMatchesAbsentReadingZero) {
    engine::Engine e;
    e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
    auto& holder = e.createObject("holder");
    auto& b = e.createObject("b").addComponent<engine::Button>();
    // Starts disabled, so that being enabled after the step can only be the group's doing. The
    // later calls to SetButtonsInteractable flip the state each time.
    b.setInteractable(false);
    auto& group = holder.addComponent<quindrel::ButtonInteractable>();
    group.buttons = {b.refAs(&b)};
    group.imepuske = "absent";
    enginetest::step(e);
    EXPECT_TRUE(b.interactable()) << "PrefsBroj 0 equals an absent key";
    group.SetButtonsInteractable();
    EXPECT_FALSE(b.interactable());
    group.SetButtonsInteractable();
    EXPECT_TRUE(b.interactable());
}

TEST(Customisation, TheListKeepsItsRestoredScrollPosition) {
    // -1: no value stored, a first visit, which opens the list at its top (1); -2 and -3: a
    // value of another type, which opens it there too.
    for (float stored : {-1.0f, -2.0f, -3.0f, 0.0f, 0.4f, 1.0f}) {
        // No scene is loaded by the constructor call, which leaves room to lengthen the build list
        // and store the position before scene 0 starts and reads them.
        GunScene s(-1);
        auto list = s.e.buildList();
        while (list.size() < 30) list.push_back(list[1]);
        // The menu makes one card for each build entry but the first, so repeating entry 1 up to
        // 30 entries gives the list a long content to scroll.
        s.e.setBuildList(list);
        if (stored >= 0) s.settings().setFloat("ScrollBar", stored);
        // If the int were converted, the list would open at 0, and the string below would open it
        // at 0.3; both must give 1 instead.
        if (stored == -2.0f) s.settings().setInt("ScrollBar", 0);
        if (stored == -3.0f) s.settings().setString("ScrollBar", "0.3");
        s.e.loadScene(0);
        // Ninety frames give a slow drift time to add up, where a check right after loading would
        // see only the restored value.
        s.run(90);
        auto bar = s.e.find("Canvas/list/scrollbar")->getComponent<engine::Scrollbar>();
        EXPECT_NEAR(bar->value(), stored < 0 ? 1.0f : stored, 1e-4)
            << stored << ": no drift off the restored place";
    }
}

TEST(Customisation, OutOfRangeChoicesAndKeysChangeAndStoreNothing) {
    struct Case {
        int brojPuske, choice;
        const char* shown;  // the sprite afterwards; "a" is the scene's
        bool stored;
    };
    // With two sprites the valid choices are 0 and 1, and the gun numbers tried show 0 and 8
    // accepted, 9 and -1 refused. For {8, 0} the sprite is "a" whether or not the call worked, so
    // there the stored key is what tells.
    const std::vector<Case> cases = {{0, 1, "b", true},   {8, 0, "a", true},  {9, 1, "a", false},
                                     {-1, 1, "a", false}, {0, 2, "a", false}, {0, -1, "a", false}};
    for (const Case& c : cases) {
        engine::Engine e;
        auto& settings =
            e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
        auto& object = e.createObject("camo");
        object.addComponent<engine::Image>().setSprite("a");
        auto& camo = object.addComponent<quindrel::SaveCamo>();
        camo.brojPuske = c.brojPuske;
        camo.sprites = {"a", "b"};
        enginetest::step(e);
        camo.SaveCamo_(c.choice);
        EXPECT_EQ(settings.hasKey("camo" + std::to_string(c.brojPuske)), c.stored)
            << c.brojPuske << " " << c.choice;
        EXPECT_EQ(object.getComponent<engine::Image>()->sprite(), c.shown)
            << c.brojPuske << " " << c.choice;
    }
}

// The object has neither an Image nor a SpriteRenderer. The stored 1 is a valid index into the two
// sprites, so the start has a choice to apply. Choice 0 is valid too and differs from the stored
// 1, so a write would be noticed.
TEST(Customisation, AnObjectWithNothingToShowASpriteOnStoresNothing) {
    engine::Engine e;
    auto& settings = e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
    settings.setInt("bare0", 1);
    auto& camo = e.createObject("bare").addComponent<quindrel::SaveCamo>();
    camo.sprites = {"a", "b"};
    EXPECT_NO_THROW(enginetest::step(e)) << "the stored choice finds no renderer at the start";
    camo.SaveCamo_(0);
    EXPECT_EQ(settings.getInt("bare0"), 1) << "a choice that cannot show is not kept";
}

// Two classes are called Scrollbar in different namespaces, but a registry name leads to one type.
// The plain name must lead to the game's class, and the engine's control is registered as
// UiScrollbar.
TEST(Customisation, TheGamesScrollbarOwnsTheNameTheEnginesControlHasAnother) {
    GunScene s(-1);
    const auto& registry = s.e.service<engine::Registry>();
    ASSERT_TRUE(registry.find("Scrollbar"));
    EXPECT_EQ(registry.find("Scrollbar")->type, std::type_index(typeid(quindrel::Scrollbar)));
    EXPECT_EQ(registry.find("UiScrollbar")->type, std::type_index(typeid(engine::Scrollbar)));
}

TEST(Customisation, TheLongGunsChoicesShowInTheirScenesAndSurviveARestart) {
    struct Gun {
        int scene;
        const char* name;
        const char* object;  // the same name in the menu's preview and the gun scene
        const char* part;    // what the gun scene mounts it on
        const char* key;
        int choice;  // each gun its own, so that crossed keys show
    };
    // Each key is the object's name followed by the gun's number, 3 to 8 here. Four guns share the
    // name "stock camo", so the number alone separates their choices.
    const std::vector<Gun> guns = {
        {gametest::kLauncher, "launcher", "stock camo", "launcher gun/receiver", "stock camo3", 1},
        {gametest::kTwoBarrel, "two_barrel", "stock camo", "parts/stock", "stock camo4", 2},
        {gametest::kCarbine, "carbine", "stock camo", "parts/stock", "stock camo5", 3},
        {gametest::kHunter, "hunter", "grip camo", "parts/grip", "grip camo6", 1},
        {gametest::kPistol, "pistol", "grip camo", "parts/frame", "grip camo7", 2},
        {gametest::kPump, "pump", "stock camo", "parts/stock", "stock camo8", 3}};
    testsupport::TempDir dir;
    auto file = dir.path / "settings.db";
    auto sqlite = [&](engine::Engine& e) {
        return std::make_unique<engine::SqliteSettings>(e, file);
    };
    auto preview = [](GunScene& s, const Gun& g) {
        return s.e.find(std::string("Canvas/custom/guns/") + g.name + "/preview/" + g.object)
            ->getComponent<engine::Image>()
            ->sprite();
    };
    // A missing piece comes back as text, so the comparison fails with a readable message and the
    // loop goes on to the next gun.
    auto mounted = [](GunScene& s, const Gun& g) -> std::string {
        auto piece = s.e.find(std::string(g.part) + "/" + g.object);
        if (!piece) return "not mounted";
        return piece->getComponent<engine::SpriteRenderer>()->sprite();
    };
    {
        GunScene s(gametest::kMenu, "", sqlite);
        s.run(2);
        for (const Gun& g : guns) {
            const std::string item = std::string("Canvas/list/viewport/content/") + g.name;
            ASSERT_TRUE(s.e.find(item + "/customise")) << g.name << " offers its Style button";
            click(s, item + "/customise");
            s.run(1);
            EXPECT_EQ(preview(s, g), "panel_0") << g.name << ": the scene's finish before a choice";
            click(s, std::string("Canvas/custom/guns/") + g.name + "/camo/swatch " +
                         std::to_string(g.choice));
            EXPECT_EQ(preview(s, g), "panel_" + std::to_string(g.choice)) << g.name;
        }
        // Read again only after the last gun's choice, so that a later gun overwriting an earlier
        // one's key shows. The default of -1 is no gun's choice, so an absent key fails as well.
        for (const Gun& g : guns) EXPECT_EQ(s.settings().getInt(g.key, -1), g.choice) << g.name;
        for (const Gun& g : guns) {
            s.e.loadScene(g.scene);
            s.run(3);
            EXPECT_EQ(mounted(s, g), "panel_" + std::to_string(g.choice))
                << g.name << " in the same run";
        }
    }
    for (const Gun& g : guns) {
        GunScene s(g.scene, "", sqlite);  // a new run on the same file
        s.run(3);
        EXPECT_EQ(mounted(s, g), "panel_" + std::to_string(g.choice))
            << g.name << " after a restart";
        EXPECT_FALSE(s.errorsLogged()) << s.logs();
    }
    GunScene s(gametest::kMenu, "", sqlite);
    s.run(2);
    for (const Gun& g : guns) {
        click(s, std::string("Canvas/list/viewport/content/") + g.name + "/customise");
        s.run(1);
        EXPECT_EQ(preview(s, g), "panel_" + std::to_string(g.choice)) << g.name << " reopened";
    }
}

TEST(Customisation, ARailCodeTheMenuNeverWritesLeavesTheSightsUsableExactlyWithTheRail) {
    // The menu writes 1 (rail on) and 2 (off); the others are what a hand in the store could
    // leave there: 357 shows the rail without being 1.
    for (int code : {1, 2, 3, 11, 77, 112, 357}) {
        GunScene s(gametest::kMenu);
        s.settings().setInt("revolver rail", code);
        s.run(2);
        openStyle(s);
        s.run(2);
        // Both lambdas look the objects up anew on each call, so they report the state after the
        // latest press.
        auto railShown = [&] {
            return static_cast<bool>(s.e.find(kSection + "/preview/sight rail"));
        };
        auto sightsUsable = [&] {
            return s.e.find(kSection + "/sights/post")
                ->getComponent<engine::Button>()
                ->interactable();
        };
        EXPECT_EQ(sightsUsable(), railShown()) << code << " as stored";
        EXPECT_EQ(railShown(), code == 1 || code == 357) << code;
        // The two states are compared with each other, not with fixed values, because the starting
        // state depends on the code: from 357 the first press hides the rail, from 3 it shows it.
        // Two presses cover both directions.
        for (int press = 1; press <= 2; ++press) {
            click(s, kSection + "/rail switch");
            EXPECT_EQ(sightsUsable(), railShown()) << code << " after press " << press;
        }
    }
}
