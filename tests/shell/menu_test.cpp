/*
 * Runs the main menu headless and checks how the back key, the shared dialog, the two panels and
 * the gun list act on one another. Each test builds a GunScene, steps it to a chosen frame, then
 * reads live components or the recorded trace events. Scripted input takes effect only as frames
 * are stepped, while a click made by the test acts at once, so the frame counts decide which state
 * an input meets. The trace keeps growing within one GunScene, so the event counts cover
 * everything since it was built.
 */
#include <gtest/gtest.h>

#include "engine/animation/animator.hpp"
#include "engine/app/application.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "shell/dialog/shared_manager.hpp"
#include "shell/menu/gun_list.hpp"
#include "shell/menu/main_manager.hpp"
#include "tests/support/gun_scene.hpp"

using gametest::GunScene;
using quindrel::SharedManager;

namespace {

constexpr const char* kBox = "SharedManager/dialog canvas/PopUp/box";

// Button 0 answers No and button 1 answers Yes in the questions asked here. The click goes
// straight to the button, not through the input script.
void clickDialog(GunScene& s, int i) {
    s.e.findAnyByPath(std::string(kBox) + "/button " + std::to_string(i))
        ->getComponent<engine::Button>()
        ->click();
}
// Returns the opened addresses in order since the scene was built, so a later check also sees the
// earlier ones.
std::vector<std::string> urls(GunScene& s) {
    std::vector<std::string> out;
    for (const auto& j : s.events("url")) out.push_back(j["url"]);
    return out;
}
std::string dialogTitle(GunScene& s) {
    return s.e.findAnyByPath(std::string(kBox) + "/title")->getComponent<engine::Text>()->text();
}

}  // namespace

TEST(Menu, BackKeyAsksBeforeQuittingYesQuitsNoGoesOn) {
    // Each answer gets a fresh scene, so a quit recorded for one cannot be counted for the other.
    for (int answer : {0, 1}) {
        GunScene s(gametest::kMenu, "10 back\n");
        // The key comes at 10, which leaves about 30 frames for the question to open before it is
        // answered.
        s.run(40);
        ASSERT_TRUE(SharedManager::PopUpPanel()->Showing());
        EXPECT_EQ(dialogTitle(s), "Confirm Exit?");
        clickDialog(s, answer);
        s.run(30);
        EXPECT_EQ(s.events("quit").size(), answer == 1 ? 1u : 0u);
        EXPECT_FALSE(SharedManager::PopUpPanel()->Showing());
    }
}

TEST(Menu, BackKeyWhileTheQuestionShowsOrLeavesOpensNoSecondOne) {
    // The press at 10 opens the question, the one at 40 dismisses it and the one at 43 arrives
    // while it is still leaving.
    GunScene s(gametest::kMenu, "10 back\n40 back\n43 back\n");
    s.run(80);
    EXPECT_FALSE(SharedManager::PopUpPanel()->Showing());
    // Text events on the title stand for questions asked: a count of 1 shows that the later
    // presses set no new title.
    EXPECT_EQ(s.frames("text", std::string(kBox) + "/title").size(), 1u) << "asked once";
    EXPECT_TRUE(s.events("quit").empty());
}

// Guards against one key press both opening the question and closing it again once the dialog has
// been used before.
TEST(Menu, AfterTheDialogWasShownOnceTheBackKeyLeavesTheNewQuestionOpen) {
    GunScene s(gametest::kMenu, "70 back\n");
    s.run(2);
    SharedManager::PopUpPanel()->ShowAsInfo("Hello", "", {});
    s.run(30);
    clickDialog(s, 0);
    // 2 + 30 + 36 = 68 frames have run by now, so the dialog must be gone before the key at 70.
    s.run(36);
    ASSERT_FALSE(SharedManager::PopUpPanel()->Showing());
    s.runTo(71);  // the back key's frame
    EXPECT_TRUE(SharedManager::PopUpPanel()->Showing());
    // Still in its opening animation: the press that asked the question has not also dismissed it.
    EXPECT_EQ(SharedManager::PopUpPanel()->CurrentShowState(), quindrel::ShowState::ShowAnimation);
    EXPECT_EQ(dialogTitle(s), "Confirm Exit?");
}

TEST(Menu, RateAndMoreGamesOpenTheStoreOnYesOnly) {
    GunScene s(gametest::kMenu);
    s.run(2);
    auto& app = s.e.service<engine::Application>();
    auto click = [&](const char* path) { s.e.find(path)->getComponent<engine::Button>()->click(); };
    click("Canvas/top/Rate");
    s.run(30);
    EXPECT_EQ(dialogTitle(s), "Rate us");
    // No comes first, while the address list is still empty; the same question is then asked again
    // and answered Yes.
    clickDialog(s, 0);
    s.run(30);
    EXPECT_TRUE(urls(s).empty()) << "No opens nothing";
    click("Canvas/top/Rate");
    s.run(30);
    clickDialog(s, 1);
    s.run(30);
    click("Canvas/top/More");
    s.run(30);
    EXPECT_EQ(dialogTitle(s), "More Games");
    clickDialog(s, 1);
    // Comparing the whole list checks the order too, and that neither the No nor anything else
    // added an address. No frame is run after the last click, so the address must be recorded
    // within the click itself.
    EXPECT_EQ(urls(s), (std::vector<std::string>{
                           "market://details?id=" + std::string(app.packageIdentifier()),
                           "market://search?q=pub:Tessaloo"}));
}

TEST(Menu, InformationPanelComesUpBlocksTheBackKeyAndOpensThePrivacyLink) {
    // The panel is opened after 2 frames and given 30 more, so the key at 60 finds it fully up.
    GunScene s(gametest::kMenu, "60 back\n");
    s.run(2);
    s.e.find("Canvas/top/Info")->getComponent<engine::Button>()->click();
    s.run(30);
    auto anim = s.e.find("Canvas/info")->getComponent<engine::Animator>();
    EXPECT_EQ(anim->currentState(0), "ShowInfo");
    EXPECT_EQ(s.e.find("Canvas/info")->transform().localScale(), engine::Vec3(1, 1, 1));
    s.runTo(70);
    EXPECT_FALSE(SharedManager::PopUpPanel()->Showing())
        << "no exit question while the panel is up";
    s.e.find("Canvas/info/privacy")->getComponent<engine::Button>()->click();
    EXPECT_EQ(urls(s), (std::vector<std::string>{"https://quindrel.example/privacy"}));
    s.e.find("Canvas/info/close")->getComponent<engine::Button>()->click();
    s.run(30);
    EXPECT_EQ(anim->currentState(0), "HideInfo");
}

TEST(Menu, GunListHasEveryBuildEntryAfterTheMenuWithItsTitleAndPicture) {
    // No scene is loaded yet, so the build list can be extended before the menu makes its cards
    // from it.
    GunScene s(-1);
    auto list = s.e.buildList();
    engine::SceneInfo bare;
    bare.name = "bare";
    // Borrows the first gun's scene file so that the entry can really be loaded, while its title
    // and picture stay unset.
    bare.file = list[1].file;
    list.push_back(bare);
    s.e.setBuildList(list);
    s.e.loadScene(0);
    s.run(2);
    const std::string content = "Canvas/list/viewport/content/";
    auto revolver = s.e.find(content + "revolver");
    ASSERT_TRUE(revolver);
    EXPECT_EQ(revolver->child("label")->getComponent<engine::Text>()->text(), "Six-shot revolver");
    EXPECT_EQ(revolver->child("icon")->getComponent<engine::Image>()->sprite(), "icon_revolver");
    auto entry = s.e.find(content + "bare");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->child("label")->getComponent<engine::Text>()->text(), "bare")
        << "no title: its name";
    EXPECT_FALSE(entry->child("icon")->activeSelf());
    EXPECT_FALSE(entry->child("customise")->activeSelf()) << "no customisation section for it";
    entry->getComponent<engine::Button>()->click();
    s.run(3);
    // The borrowed file belongs to two entries, so the index is what tells the added last entry
    // from the first gun.
    EXPECT_EQ(s.e.sceneIndex(), static_cast<int>(list.size()) - 1);
}

TEST(Menu, EveryGunOpensFromTheMenuAndItsBackButtonReturns) {
    GunScene s(gametest::kMenu);
    s.run(2);
    const auto list = s.e.buildList();
    // Without at least two guns after the menu, the loop below would prove little or nothing.
    ASSERT_GT(list.size(), 2u);
    // Entry 0 is the menu itself. One scene object serves the whole round, so every return must
    // leave a menu that can open the next gun; objects are looked up anew after each load.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const std::string gun = list[i].name;
        s.e.find("Canvas/list/viewport/content/" + gun)->getComponent<engine::Button>()->click();
        s.run(3);
        EXPECT_EQ(s.e.sceneName(), gun);
        s.e.find("Canvas/back")->getComponent<engine::Button>()->click();
        s.run(3);
        EXPECT_EQ(s.e.sceneIndex(), 0);
    }
    // Anything logged above "info" counts here, warnings included.
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Menu, APromptAskedWhileTheDialogShowsTakesTheQuestionAndIsRefused) {
    GunScene s(gametest::kMenu, "10 back\n");
    s.run(40);
    auto manager = s.e.find("menu manager")->getComponent<quindrel::MainManager>();
    // The call throws, yet the title has already changed by then: the refused prompt still takes
    // over the dialog that is showing.
    EXPECT_THROW(manager->RateApp(), quindrel::InvalidOperation);
    EXPECT_EQ(dialogTitle(s), "Rate us");
    EXPECT_TRUE(SharedManager::PopUpPanel()->Showing());
    clickDialog(s, 1);
    // Yes now opens the store once, and the exit question it replaced no longer quits.
    EXPECT_EQ(urls(s).size(), 1u) << "the answer goes to the new question";
    EXPECT_TRUE(s.events("quit").empty());
}

TEST(Menu, AfterAGunAndBackTheKeptDialogStillAnswersTheBackKeyInOrder) {
    // The kept dialog now comes before the menu's manager in the frame's order.
    GunScene s(gametest::kMenu, "30 back\n70 back\n");
    s.run(2);
    s.e.loadScene(gametest::kRevolver);
    s.run(5);
    s.e.loadScene(gametest::kMenu);
    // Stops right after the first key, to catch a dialog that opens and closes on the same press.
    s.runTo(31);
    EXPECT_TRUE(SharedManager::PopUpPanel()->Showing());
    EXPECT_EQ(dialogTitle(s), "Confirm Exit?");
    s.runTo(110);
    EXPECT_FALSE(SharedManager::PopUpPanel()->Showing()) << "the second back key closed it";
    // One title text in all: the second key dismissed the question and did not ask it again.
    EXPECT_EQ(s.frames("text", std::string(kBox) + "/title").size(), 1u);
}

TEST(Menu, ALeavingDialogTakesNoMoreTaps) {
    // "No" then "Yes" while the exit question hides; "Yes" twice on the rate question.
    const std::string no = std::string(" click ") + kBox + "/button 0\n";
    // The leading space lets a frame number be put directly in front when the script is joined
    // together.
    const std::string yes = std::string(" click ") + kBox + "/button 1\n";
    // In order: back at 10, No at 40, Yes at 42, the rate button at 90, Yes at 130 and Yes again
    // at 132.
    GunScene s(gametest::kMenu, "10 back\n40" + no + "42" + yes + "90 click Canvas/top/Rate\n130" +
                                    yes + "132" + yes);
    s.runTo(43);  // the second tap lands
    // If the dialog were already hidden here, the second tap would meet nothing and the test would
    // prove nothing.
    ASSERT_EQ(SharedManager::PopUpPanel()->CurrentShowState(), quindrel::ShowState::HideAnimation)
        << "still leaving, on screen";
    s.runTo(133);
    ASSERT_EQ(SharedManager::PopUpPanel()->CurrentShowState(), quindrel::ShowState::HideAnimation);
    // Gives the dialog time to finish leaving, so that a wrongly accepted tap would show up in the
    // trace.
    s.run(40);
    EXPECT_TRUE(s.events("quit").empty()) << "the No stands";
    EXPECT_EQ(urls(s).size(), 1u) << "the store opens once";
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Menu, TheBackKeyAsAGunIsChosenLeavesNoQuestionOverTheGun) {
    // The list's click lands in frame 31 and asks for the load before the back key is read;
    // the other case asks for it after the question has opened in the same frame, as a
    // routine would.
    for (bool loadAfterTheQuestion : {false, true}) {
        GunScene s(gametest::kMenu,
                   loadAfterTheQuestion
                       ? "31 back\n"
                       : "30 click Canvas/list/viewport/content/revolver\n31 back\n");
        s.runTo(31);
        if (loadAfterTheQuestion) s.e.loadScene(gametest::kRevolver);
        // The question and the pending load must exist together at this point, or the case is not
        // the one meant.
        ASSERT_TRUE(s.e.isLoadingScene());
        ASSERT_EQ(dialogTitle(s), "Confirm Exit?");
        // Long enough for the load to finish; the question has to go without being answered, and
        // so without a quit.
        s.run(40);
        EXPECT_EQ(s.e.sceneIndex(), gametest::kRevolver);
        EXPECT_FALSE(SharedManager::PopUpPanel()->Showing()) << loadAfterTheQuestion;
        EXPECT_TRUE(s.events("quit").empty());
    }
}

TEST(Menu, TheBackKeyClosesTheOpenPanelBeforeItAsksToQuit) {
    const std::string style = "Canvas/custom";
    for (const char* opener :
         {"Canvas/list/viewport/content/revolver/customise", "Canvas/top/Info"}) {
        // The panel opens at 10, the key at 50 must only close it and the key at 90 must ask.
        GunScene s(gametest::kMenu, std::string("10 click ") + opener + "\n50 back\n90 back\n");
        // The information panel is judged by its animator's state, the customisation panel by
        // whether find returns it. Comparing with a std::string compares the text, not the
        // pointers.
        auto up = [&] {
            return opener == std::string("Canvas/top/Info")
                       ? s.e.find("Canvas/info")
                                 ->getComponent<engine::Animator>()
                                 ->currentState(0) == "ShowInfo"
                       : static_cast<bool>(s.e.find(style));
        };
        s.runTo(49);
        ASSERT_TRUE(up()) << opener;
        // Past the first key but before the one at 90, so only the first has acted.
        s.runTo(85);
        EXPECT_FALSE(up()) << opener;
        EXPECT_FALSE(SharedManager::PopUpPanel()->Showing()) << "no question over the panel";
        s.runTo(91);
        EXPECT_TRUE(SharedManager::PopUpPanel()->Showing()) << "nothing open: the question";
        EXPECT_EQ(dialogTitle(s), "Confirm Exit?");
    }
}

TEST(Menu, AMenuWithoutItsInformationPanelStillAsksBeforeQuitting) {
    // Nor does a manager without its customisation panel, whose open panel stays under the
    // question.
    struct Case {
        // The field removed from the manager's component in the scene document.
        const char* unset;
        const char* script;
        // Whether the customisation panel is expected to be still open under the question.
        bool styleOpen;
    };
    for (const Case& c :
         {Case{"infopanel", "30 back\n", false},
          Case{"customPanel", "5 click Canvas/list/viewport/content/revolver/customise\n30 back\n",
               true}}) {
        // The file name is made from the scene index and the test name, so both cases write the
        // same file; each loads it before the next overwrites it.
        auto file = GunScene::editedScene(gametest::kMenu, [&](gametest::json& doc) {
            GunScene::componentIn(GunScene::objectIn(doc, "menu manager"), "MainManager")
                .erase(c.unset);
        });
        GunScene s(-1, c.script);
        s.e.loadSceneFile(file);
        s.run(60);
        EXPECT_TRUE(SharedManager::PopUpPanel()->Showing()) << c.unset;
        EXPECT_EQ(dialogTitle(s), "Confirm Exit?");
        EXPECT_EQ(static_cast<bool>(s.e.find("Canvas/custom")), c.styleOpen);
        EXPECT_FALSE(s.errorsLogged()) << s.logs();
    }
}

namespace {

bool wholeInView(GunScene& s, const std::string& card) {
    auto rect = [&](const std::string& path) {
        return s.e.find(path)->getComponent<engine::RectTransform>()->screenRect();
    };
    engine::Rect view = rect("Canvas/list/viewport");
    engine::Rect r = rect("Canvas/list/viewport/content/" + card);
    // The far edges get 0.01 of slack for float rounding: in a view from 0 to 900, a card ending
    // at 900.005 still counts as whole, one ending at 901 does not.
    return r.x >= view.x && r.y >= view.y && r.x + r.width <= view.x + view.width + 0.01f &&
           r.y + r.height <= view.y + view.height + 0.01f;
}

}  // namespace

TEST(Menu, TheListKeepsItsPlaceWhenTheScreenTurns) {
    GunScene s(gametest::kMenu, "10 screen 2400 1080\n20 screen 1080 1920\n");
    s.run(5);
    auto list = s.e.find("Canvas/list")->getComponent<quindrel::GunList>();
    auto scroll = s.e.find("Canvas/list")->getComponent<engine::ScrollRect>();
    auto bar = s.e.find("Canvas/list/scrollbar")->getComponent<engine::Scrollbar>();
    EXPECT_EQ(list->columns(), 1);
    // Set in one column before the first turn. The place is kept as a fraction, so 0.4 must
    // survive the change to two columns and back.
    bar->setValue(0.4f);
    s.runTo(15);
    EXPECT_EQ(list->columns(), 2) << "cards side by side on the wide screen";
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.4f, 1e-3);
    EXPECT_NEAR(bar->value(), 0.4f, 1e-3);
    s.runTo(25);
    EXPECT_EQ(list->columns(), 1);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.4f, 1e-3);
}

TEST(Menu, AStoredListPositionOpensAtTheSameEndEitherWayTheScreenIsHeld) {
    struct Case {
        // 1 is the top of the list, where the revolver is, and 0 the bottom, where the pump is.
        float stored;
        const char* shown;  // the card that shows whole
    };
    for (const char* screen : {"1 screen 1080 1920\n", "1 screen 2400 1080\n"})
        for (const Case& c : {Case{1.0f, "revolver"}, Case{0.0f, "pump"}}) {
            SCOPED_TRACE(testing::Message() << screen << c.stored);
            GunScene s(-1, screen);
            // Must be stored before the menu loads, which is why the scene object starts with no
            // scene.
            s.settings().setFloat("ScrollBar", c.stored);
            s.e.loadScene(gametest::kMenu);
            s.run(10);
            EXPECT_TRUE(wholeInView(s, c.shown));
            EXPECT_NEAR(
                s.e.find("Canvas/list/scrollbar")->getComponent<engine::Scrollbar>()->value(),
                c.stored, 1e-3);
        }
}

TEST(Menu, AListWithoutItsContentSaysSoOnceAndTheMenuGoesOn) {
    auto file = GunScene::editedScene(gametest::kMenu, [](gametest::json& doc) {
        GunScene::componentIn(GunScene::objectIn(doc, "Canvas/list"), "GunList").erase("content");
    });
    GunScene s(-1, "30 back\n");
    s.e.loadSceneFile(file);
    s.run(40);
    int errors = 0;
    // The error must name GunList to count. With 40 frames run, a complaint repeated each frame
    // would push the count far above 1.
    for (const auto& j : s.events("log"))
        if (j["level"] == "error" &&
            j["text"].get<std::string>().find("GunList") != std::string::npos)
            ++errors;
    EXPECT_EQ(errors, 1) << "the missing content named once, not each frame";
    EXPECT_TRUE(SharedManager::PopUpPanel()->Showing()) << "the back key still asks";
}
