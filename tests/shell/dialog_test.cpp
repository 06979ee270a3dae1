/*
 * Drives the shared dialog through real scenes, from content and buttons to its show states, and
 * checks who gets told what and when. A test fills the dialog, runs frames until an animation has
 * ended or is still under way, clicks a button or lets a scripted back key arrive, then reads the
 * state, the texts and the completions. The last two tests turn to the dialog's owner, which is
 * kept across scene loads and may not exist yet.
 */
#include <gtest/gtest.h>

#include "shell/dialog/pop_up_panel.hpp"
#include "shell/dialog/shared_manager.hpp"
#include "tests/support/gun_scene.hpp"

using gametest::GunScene;
using quindrel::PopUpPanel;
using quindrel::SharedManager;
using quindrel::ShowState;

namespace {

constexpr const char* kBox = "SharedManager/dialog canvas/PopUp/box";

// The lookup also has to reach inactive objects, because the button count test reads
// `activeSelf()` as false through the same kind of path.
engine::Button& dialogButton(GunScene& s, int i) {
    return *s.e.findAnyByPath(std::string(kBox) + "/button " + std::to_string(i))
                ->getComponent<engine::Button>();
}
// Serves both the title, which carries its text itself, and a button, whose caption is looked for
// below it as well.
std::string text(GunScene& s, const std::string& path) {
    return s.e.findAnyByPath(path)->getComponentInChildren<engine::Text>(true)->text();
}

struct Menu : GunScene {
    Menu() : GunScene(gametest::kMenu) { run(2); }
    PopUpPanel& dialog() { return *SharedManager::PopUpPanel(); }
};

}  // namespace

// Each answer gets a fresh scene. Button 0 must report false and button 1 true, and the callback
// appends " hiding" only if the dialog is already in its hide animation when it is called.
TEST(Dialog, ConfirmationPutsNoThenYesAndReportsAfterTheHideBegan) {
    for (bool yes : {false, true}) {
        Menu s;
        std::vector<std::string> got;
        s.dialog().ShowAsConfirmation("T", "M", [&](bool v) {
            got.push_back(
                std::string(v ? "yes" : "no") +
                (s.dialog().CurrentShowState() == ShowState::HideAnimation ? " hiding" : ""));
        });
        EXPECT_EQ(s.dialog().CurrentShowState(), ShowState::ShowAnimation);
        EXPECT_EQ(text(s, std::string(kBox) + "/button 0"), "No");
        EXPECT_EQ(text(s, std::string(kBox) + "/button 1"), "Yes");
        EXPECT_EQ(text(s, std::string(kBox) + "/title"), "T");
        s.run(30);
        EXPECT_EQ(s.dialog().CurrentShowState(), ShowState::Show);
        dialogButton(s, yes ? 1 : 0).click();
        // No frame has run since the click, so the report has to come from inside `click()`. A
        // single entry also proves that it came once.
        EXPECT_EQ(got, (std::vector<std::string>{yes ? "yes hiding" : "no hiding"}));
        s.run(30);
        EXPECT_EQ(s.dialog().CurrentShowState(), ShowState::Hide);
        EXPECT_FALSE(s.dialog().Showing());
    }
}

TEST(Dialog, ButtonCountsZeroExactAndOneTooMany) {
    Menu s;
    s.dialog().MViewModel({"none", "", {}});
    EXPECT_FALSE(s.e.findAnyByPath(std::string(kBox) + "/button 0")->activeSelf());
    EXPECT_FALSE(s.e.findAnyByPath(std::string(kBox) + "/button 1")->activeSelf());
    s.dialog().MViewModel({"two", "", {{"a", {}}, {"b", {}}}});
    EXPECT_TRUE(s.e.findAnyByPath(std::string(kBox) + "/button 1")->activeSelf());
    try {
        // The count has to be checked before anything is written, since the model and the visible
        // title must both still say "two" afterwards.
        s.dialog().MViewModel({"three", "", {{"a", {}}, {"b", {}}, {"c", {}}}});
        FAIL() << "three buttons on a dialog of two";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Too Many Buttons");
    }
    EXPECT_EQ(s.dialog().MViewModel().Title, "two") << "nothing changed";
    EXPECT_EQ(text(s, std::string(kBox) + "/title"), "two");
}

// Applying content has to replace the handler set before it. If handlers piled up, three rounds
// would leave three of them and one click would count 3.
TEST(Dialog, ReappliedContentLeavesOneCodeHandlerPerButton) {
    Menu s;
    int calls = 0;
    for (int i = 0; i < 3; ++i)
        s.dialog().MViewModel({"t", "", {{"a", [&] { ++calls; }}, {"b", {}}}});
    EXPECT_EQ(dialogButton(s, 0).onClick().listenerCount(), 1u);
    s.dialog().Show(false, {});
    dialogButton(s, 0).click();
    EXPECT_EQ(calls, 1);
}

TEST(Dialog, BackKeyHidesItAndReportsNothing) {
    GunScene s(gametest::kMenu, "40 back\n");
    s.run(2);
    int reports = 0;
    SharedManager::PopUpPanel()->ShowAsInfo("Info", "text", [&] { ++reports; });
    // With the 2 frames before, this ends at frame 42, just after the key scripted for 40, so the
    // hide animation is still running.
    s.run(40);
    EXPECT_EQ(SharedManager::PopUpPanel()->CurrentShowState(), ShowState::HideAnimation);
    s.run(30);
    EXPECT_FALSE(SharedManager::PopUpPanel()->Showing());
    EXPECT_EQ(reports, 0);
}

TEST(Dialog, HideDuringTheShowAnimationCancelsTheShowCompletion) {
    Menu s;
    int shown = 0, hidden = 0;
    s.dialog().Show(true, [&] { ++shown; });
    s.run(2);
    s.dialog().Hide(true, [&] { ++hidden; });
    s.dialog().Hide(true, [&] { hidden += 10; });  // a second hide: only its completion runs
    s.run(40);
    EXPECT_EQ(shown, 0);
    // A result of 1 would mean that the first hide's completion ran, and 11 that both did.
    EXPECT_EQ(hidden, 10);
    EXPECT_FALSE(s.dialog().Showing());
}

TEST(Dialog, AQuestionAskedWhileTheLastOneLeavesIsShown) {
    Menu s;
    s.dialog().ShowAsInfo("first", "", {});
    s.run(30);
    dialogButton(s, 0).click();
    s.run(2);
    // Guards the premise: had the dialog already finished hiding, the second question would be an
    // ordinary show and prove nothing.
    ASSERT_EQ(s.dialog().CurrentShowState(), ShowState::HideAnimation);
    bool answer = false;
    EXPECT_NO_THROW(s.dialog().ShowAsConfirmation("second", "", [&](bool v) { answer = v; }));
    s.run(30);
    EXPECT_EQ(s.dialog().CurrentShowState(), ShowState::Show);
    EXPECT_EQ(text(s, std::string(kBox) + "/title"), "second");
    dialogButton(s, 1).click();
    EXPECT_TRUE(answer);
}

TEST(Dialog, OwnerSurvivesLoadsAndALaterCopyGoes) {
    GunScene s(gametest::kMenu);
    s.run(2);
    auto first = SharedManager::Instance();
    ASSERT_TRUE(first);
    // This scene brings no manager of its own, so the handle stays valid only if the first manager
    // outlives the load.
    s.e.loadScene(gametest::kRevolver);
    s.run(2);
    EXPECT_TRUE(first) << "kept across the load";
    EXPECT_TRUE(SharedManager::PopUpPanel());
    s.e.loadScene(gametest::kMenu);
    s.run(2);
    EXPECT_EQ(SharedManager::Instance().get(), first.get());
    auto copies = s.frames("destroy", "SharedManager");
    ASSERT_EQ(copies.size(), 1u) << "the menu's second copy, and only it";
    EXPECT_EQ(s.e.findComponents<SharedManager>().size(), 1u);
}

TEST(Dialog, WithNoManagerYetTheDialogIsAnEmptyHandleNamingWhy) {
    GunScene s(gametest::kRevolver);
    s.run(2);
    auto dialog = SharedManager::PopUpPanel();
    EXPECT_FALSE(dialog);
    try {
        // The handle may be empty without harm until it is used; the dereference is what throws,
        // and the message has to name the missing manager.
        dialog->Show(false, {});
        FAIL();
    } catch (const engine::MissingReference& e) {
        EXPECT_NE(std::string(e.what()).find("SharedManager"), std::string::npos) << e.what();
    }
}
