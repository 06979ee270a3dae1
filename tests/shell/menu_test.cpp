/*
 * Plays through the menu as a user would: the exit question, the store prompts, the information
 * panel and the gun list. The menu's manager and the shared dialog both listen to the back key, so
 * several tests place scripted presses at exact frames to show that one press is answered by only
 * one of them. Results are read from the trace, where quits, opened links and text changes are
 * recorded. The trace is not cleared here, so counts cover the whole test.
 */
#include <gtest/gtest.h>

#include "engine/animation/animator.hpp"
#include "engine/app/application.hpp"
#include "engine/ui/image.hpp"
#include "shell/dialog/shared_manager.hpp"
#include "shell/menu/main_manager.hpp"
#include "tests/support/gun_scene.hpp"

using gametest::GunScene;
using quindrel::SharedManager;

namespace {

constexpr const char* kBox = "SharedManager/dialog canvas/PopUp/box";

// Button 0 is the No of a question or the single button of an information dialog, and button 1 is
// the Yes.
void clickDialog(GunScene& s, int i) {
    s.e.findAnyByPath(std::string(kBox) + "/button " + std::to_string(i))
        ->getComponent<engine::Button>()
        ->click();
}
// Collects the links opened since the scene began, in order, so a later check sees the earlier
// links too.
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
    // The value is both the button index and the expected outcome: 0 clicks No and expects no
    // quit, 1 clicks Yes and expects one.
    for (int answer : {0, 1}) {
        GunScene s(gametest::kMenu, "10 back\n");
        s.run(40);
        ASSERT_TRUE(SharedManager::PopUpPanel()->Showing());
        EXPECT_EQ(dialogTitle(s), "Confirm Exit?");
        clickDialog(s, answer);
        s.run(30);
        EXPECT_EQ(s.events("quit").size(), answer == 1 ? 1u : 0u);
        EXPECT_FALSE(SharedManager::PopUpPanel()->Showing());
    }
}

// The press at 10 asks, the one at 40 closes the question, and the one at 43 falls into the hide
// animation. The last must not ask again, so the title is written once in all.
TEST(Menu, BackKeyWhileTheQuestionShowsOrLeavesOpensNoSecondOne) {
    GunScene s(gametest::kMenu, "10 back\n40 back\n43 back\n");
    s.run(80);
    EXPECT_FALSE(SharedManager::PopUpPanel()->Showing());
    EXPECT_EQ(s.frames("text", std::string(kBox) + "/title").size(), 1u) << "asked once";
    EXPECT_TRUE(s.events("quit").empty());
}

TEST(Menu, AfterTheDialogWasShownOnceTheBackKeyLeavesTheNewQuestionOpen) {
    GunScene s(gametest::kMenu, "70 back\n");
    s.run(2);
    SharedManager::PopUpPanel()->ShowAsInfo("Hello", "", {});
    s.run(30);
    clickDialog(s, 0);
    // Brings the count to 68 frames, with the dialog fully hidden and the key at 70 still to come.
    s.run(36);
    ASSERT_FALSE(SharedManager::PopUpPanel()->Showing());
    s.runTo(71);  // the back key's frame
    EXPECT_TRUE(SharedManager::PopUpPanel()->Showing());
    // If the press that opened the question also reached the dialog as a press to close it, the
    // state would already be the hide animation.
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
    clickDialog(s, 0);
    s.run(30);
    EXPECT_TRUE(urls(s).empty()) << "No opens nothing";
    // Asked again after a No, to show that declining does not use up the prompt.
    click("Canvas/top/Rate");
    s.run(30);
    clickDialog(s, 1);
    s.run(30);
    click("Canvas/top/More");
    s.run(30);
    EXPECT_EQ(dialogTitle(s), "More Games");
    clickDialog(s, 1);
    // Read straight after the click, so the second link is opened within it. The first link must
    // use the running app's own identifier.
    EXPECT_EQ(urls(s), (std::vector<std::string>{
                           "market://details?id=" + std::string(app.packageIdentifier()),
                           "market://search?q=pub:Tessaloo"}));
}

TEST(Menu, InformationPanelComesUpBlocksTheBackKeyAndOpensThePrivacyLink) {
    GunScene s(gametest::kMenu, "60 back\n");
    s.run(2);
    s.e.find("Canvas/top/Info")->getComponent<engine::Button>()->click();
    s.run(30);
    auto anim = s.e.find("Canvas/info")->getComponent<engine::Animator>();
    EXPECT_EQ(anim->currentState(0), "ShowInfo");
    EXPECT_EQ(s.e.find("Canvas/info")->transform().localScale(), engine::Vec3(1, 1, 1));
    // Runs past the press at 60, which arrives while the information panel is open.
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
    // Starts without a scene, because the build list has to be extended before the menu is loaded
    // and makes its entries from it.
    GunScene s(-1);
    auto list = s.e.buildList();
    engine::SceneInfo bare;
    bare.name = "bare";
    // Borrows the file of a real scene so that the entry can be opened, while title and picture
    // stay unset.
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
    // Two entries now share one file, so only the index tells that the entry clicked, the last
    // one, was the one loaded.
    EXPECT_EQ(s.e.sceneIndex(), static_cast<int>(list.size()) - 1);
}

TEST(Menu, EveryGunOpensFromTheMenuAndItsBackButtonReturns) {
    GunScene s(gametest::kMenu);
    s.run(2);
    const auto list = s.e.buildList();
    // Entry 0 is the menu, so this demands at least two guns; with a shorter list the loop would
    // prove little or nothing.
    ASSERT_GT(list.size(), 2u);
    for (std::size_t i = 1; i < list.size(); ++i) {
        const std::string gun = list[i].name;
        s.e.find("Canvas/list/viewport/content/" + gun)->getComponent<engine::Button>()->click();
        s.run(3);
        EXPECT_EQ(s.e.sceneName(), gun);
        s.e.find("Canvas/back")->getComponent<engine::Button>()->click();
        s.run(3);
        EXPECT_EQ(s.e.sceneIndex(), 0);
    }
    EXPECT_FALSE(s.errorsLogged()) << s.logs();
}

TEST(Menu, APromptAskedWhileTheDialogShowsTakesTheQuestionAndIsRefused) {
    GunScene s(gametest::kMenu, "10 back\n");
    s.run(40);
    auto manager = s.e.find("menu manager")->getComponent<quindrel::MainManager>();
    // The content is replaced before the show is refused. The call therefore throws, yet the open
    // dialog now carries the new question and its handlers, and Yes opens the store instead of
    // quitting.
    EXPECT_THROW(manager->RateApp(), quindrel::InvalidOperation);
    EXPECT_EQ(dialogTitle(s), "Rate us");
    EXPECT_TRUE(SharedManager::PopUpPanel()->Showing());
    clickDialog(s, 1);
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
    s.runTo(31);
    EXPECT_TRUE(SharedManager::PopUpPanel()->Showing());
    EXPECT_EQ(dialogTitle(s), "Confirm Exit?");
    // The press at 70 has closed the question and the hide animation has ended. If the manager had
    // taken the same press for a new request, the title would have been written twice.
    s.runTo(110);
    EXPECT_FALSE(SharedManager::PopUpPanel()->Showing()) << "the second back key closed it";
    EXPECT_EQ(s.frames("text", std::string(kBox) + "/title").size(), 1u);
}
