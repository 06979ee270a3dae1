/*
 * Checks what the script parser makes of a text, then what happens when a script asks for a touch
 * that cannot land. The parser tests look at the commands or the thrown message directly, without
 * an engine. The last test plays scripts in GunScene worlds and reads the trace afterwards: the
 * log for the refusal, and other events or scene state for proof that the command had no effect.
 */
#include "hosts/common/input_script.hpp"

#include <gtest/gtest.h>

#include "controls/menu_script.hpp"
#include "engine/render/camera.hpp"
#include "tests/support/gun_scene.hpp"

using host::parseInputScriptText;

TEST(InputScript, ParsesCommandsInFrameOrder) {
    auto cmds = parseInputScriptText(
        "# a comment\n"
        "30 tap tag:ok   # trailing comment\n"
        "\n"
        "2 down 540 960\n"
        "3 move 541 900\n"
        "4 up\n"
        "5 click Canvas/fire\n"
        "6 set Canvas/menu/slider 2\n"
        "7 back\n"
        "8 accel 0 -1 2.5\n"
        "9 screen 1920 1080\n"
        "10 tap trigger via camera options\n",
        "s.txt");
    ASSERT_EQ(cmds.size(), 10u);
    // The tap of frame 30 is written first but comes out last, since commands are ordered by
    // frame. Its line stays 2, counted from 1 with the comment line included.
    EXPECT_EQ(cmds[0].verb, "down");
    EXPECT_EQ(cmds.back().verb, "tap");
    EXPECT_EQ(cmds.back().frame, 30);
    EXPECT_EQ(cmds.back().line, 2);
    // Index 8 is the tap of frame 10, with only frame 30 after it. The word via is dropped, and
    // the camera's name stays one argument in spite of its space.
    EXPECT_EQ(cmds[8].args, (std::vector<std::string>{"trigger", "camera options"}));
}

TEST(InputScript, PathsMayHoldSpaces) {
    auto cmds = parseInputScriptText(
        "1 set Canvas/menu/Screen Rotation true\n2 click Canvas/menu/Screen Rotation\n"
        "3 down muzzle flash/flash\n4 down 10 20\n",
        "s.txt");
    // For set, the last word is the value and what stands between the verb and that word is the
    // path, spaces included.
    EXPECT_EQ(cmds[0].args, (std::vector<std::string>{"Canvas/menu/Screen Rotation", "true"}));
    EXPECT_EQ(cmds[1].args, (std::vector<std::string>{"Canvas/menu/Screen Rotation"}));
    EXPECT_EQ(cmds[2].args, (std::vector<std::string>{"muzzle flash/flash"}));
    // Two numbers after down are a position and come out apart, unlike the two words of the path
    // above.
    EXPECT_EQ(cmds[3].args, (std::vector<std::string>{"10", "20"}));
}

TEST(InputScript, BadLinesNameFileLineAndReason) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"0 back", "s.txt:1: '0' is not a frame number"},
        {"x back", "s.txt:1: 'x' is not a frame number"},
        {"\n\n3", "s.txt:3: a command must follow"},
        {"1 jump", "s.txt:1: unknown command 'jump'"},
        {"1 tap", "s.txt:1: usage: tap TARGET [via CAMERA]"},
        {"1 tap a via", "s.txt:1: usage: tap TARGET [via CAMERA]"},
        {"1 move 1", "s.txt:1: usage: move X Y"},
        {"1 accel 0 0 g", "s.txt:1: accel: 'g' is not a number"},
        {"1 screen 0 100", "s.txt:1: screen: '0' is not a size"},
        {"1 screen 1080 99999999999", "s.txt:1: screen: '99999999999' is not a size"},
        {"1 screen 16385 100", "s.txt:1: screen: '16385' is not a size"},
        {"1 move nan 0", "s.txt:1: move: 'nan' is not a number"},
        {"1 accel 0 inf 0", "s.txt:1: accel: 'inf' is not a number"},
        {"1 up now", "s.txt:1: usage: up"},
        {"1 set slider", "s.txt:1: usage: set CONTROL VALUE"},
        {"1 background", "s.txt:1: usage: background FRAMES"},
        {"1 background 0", "s.txt:1: usage: background FRAMES"},
        {"1 background 216001", "s.txt:1: usage: background FRAMES"},
    };
    for (const Case& c : cases) {
        try {
            parseInputScriptText(c.text, "s.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            // A match at position 0 makes this a prefix test: file and line must come first, but
            // the message may say more after the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// A script saved with a byte-order mark reads as one without; only regular files are scripts.
TEST(InputScript, ByteOrderMarkAndWhatIsNotAFile) {
    // The mark is a literal of its own because a hex escape takes in the hex digits that follow
    // it: joined, the 5 would become part of the last escape.
    auto cmds = parseInputScriptText(
        "\xEF\xBB\xBF"
        "5 back\n",
        "s.txt");
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].frame, 5);
    try {
        // /dev/zero never runs out of bytes, so a reader that went on to the end of the file would
        // not come back from this call.
        host::parseInputScript("/dev/zero");
        ADD_FAILURE() << "/dev/zero was read as a script";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "/dev/zero: cannot read the input script: not a regular file");
    }
}

TEST(InputScript, WhatNoFingerCouldDoIsNotDoneAndTheTraceSaysWhy) {
    using gametest::GunScene;
    struct Case {
        int scene;
        std::string script;  // the refused command is the last line
        std::string target, why;
        std::function<bool(GunScene&)> happened;  // what the command would have done
        // Runs at frame 20, between the two calls of run, to set up a state the script does not;
        // null where the script alone is enough.
        std::function<void(GunScene&)> before = nullptr;
    };
    // In the second case the click at frame 10 has to work: it opens the box that covers the snub
    // entry at frame 30.
    const std::vector<Case> cases = {
        {gametest::kRevolver, "30 click Canvas/menu/Smoke\n", "Canvas/menu/Smoke",
         "'Canvas/menu' is collapsed to nothing",
         [](GunScene& s) { return s.frames("control", "Canvas/menu/Smoke").back() >= 30; }},
        {gametest::kMenu,
         "10 click Canvas/list/viewport/content/revolver/customise\n"
         "30 click Canvas/list/viewport/content/snub\n",
         "Canvas/list/viewport/content/snub", "'Canvas/custom/box' covers it",
         [](GunScene& s) { return s.frames("scene", "", "action", "load").size() > 1; }},
        {gametest::kRevolver, "30 click Canvas/options\n", "Canvas/options",
         "its canvas 'Canvas' is off",
         [](GunScene& s) {
             return s.e.find("Canvas/menu")->getComponent<quindrel::MenuScript>()->open();
         },
         [](GunScene& s) {
             s.e.find("camera options")->getComponent<engine::Camera>()->setEnabled(false);
         }},
        {gametest::kLauncher,
         "30 tap launcher gun/barrel\n70 tap launcher ammo/grenade via camera options\n",
         "launcher ammo/grenade", "is off the 1080x1920 screen",
         [](GunScene& s) { return !s.frames("clip", "", "clip", "launcherAmmoIn").empty(); }},
    };
    for (const Case& c : cases) {
        GunScene s(c.scene, c.script);
        // Stops short of the refused commands at frames 30 and 70; the 70 frames after it go past
        // both.
        s.run(20);
        if (c.before) c.before(s);
        s.run(70);
        std::vector<std::string> warnings;
        for (const auto& j : s.events("log"))
            if (j["level"] == "warning") warnings.push_back(j["text"]);
        // Exactly one warning also means that the commands before the refused one went through
        // without any. It is an ASSERT because warnings[0] is read next.
        ASSERT_EQ(warnings.size(), 1u) << c.target << "\n" << s.logs();
        EXPECT_NE(warnings[0].find("'" + c.target + "' does nothing"), std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
        EXPECT_FALSE(c.happened(s)) << c.target;
    }
}
