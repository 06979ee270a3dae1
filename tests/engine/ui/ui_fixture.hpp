// UI tests: a canvas built in code, widgets placed by anchors, and fingers on the screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/probe.hpp"
#include "tests/support/trace_query.hpp"

namespace uitest {

using namespace engine;

struct UiTest : ::testing::Test {
    Engine e;
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;

    void SetUp() override {
        e.trace().setRecording(true);
        root = &e.createObject("Canvas");
        canvas = &root->addComponent<Canvas>();
        root->addComponent<RectTransform>();
    }

    /// An object under `parent` (the canvas by default) with a rect of `size` whose centre is
    /// `centre` in canvas units from the parent's bottom left corner.
    GameObject& widget(const std::string& name, Vec2 centre, Vec2 size,
                       GameObject* parent = nullptr) {
        GameObject& g = e.createObject(name, parent ? parent : root);
        RectTransform& r = g.addComponent<RectTransform>();
        r.setAnchorMin({0, 0});
        r.setAnchorMax({0, 0});
        r.setAnchoredPosition(centre);
        r.setSizeDelta(size);
        return g;
    }

    Button& button(const std::string& name, Vec2 centre, Vec2 size, int* clicks,
                   GameObject* parent = nullptr) {
        Button& b = widget(name, centre, size, parent).addComponent<Button>();
        b.onClick().addListener([clicks] { ++*clicks; });
        return b;
    }

    void down(Vec2 at, int id = 1) {
        e.input().pointerDown(id, at);
        enginetest::step(e);
    }
    void move(Vec2 at, int id = 1) {
        e.input().pointerMove(id, at);
        enginetest::step(e);
    }
    void up(Vec2 at, int id = 1) {
        e.input().pointerUp(id, at);
        enginetest::step(e);
    }
    void tap(Vec2 at) {
        down(at);
        up(at);
    }

    /// The trace lines of one event kind.
    std::vector<std::string> traced(const std::string& event) {
        return testsupport::eventLines(e.trace().lines(), event);
    }
};

}  // namespace uitest
