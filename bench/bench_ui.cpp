// The UI's cost: a finger on a menu of many buttons, layout of nested rects, text wrapping.
#include <benchmark/benchmark.h>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_pointer.hpp"

using namespace engine;

namespace {

RectTransform& place(GameObject& g, Vec2 anchor, Vec2 position, Vec2 size) {
    RectTransform& r = g.addComponent<RectTransform>();
    r.setAnchorMin(anchor);
    r.setAnchorMax(anchor);
    r.setAnchoredPosition(position);
    r.setSizeDelta(size);
    return r;
}

// A main-menu-like canvas: a scroll list of `items` buttons, each with an image and a label,
// and a few buttons over it.
struct Menu {
    Engine e;
    int clicks = 0;

    explicit Menu(int items) {
        GameObject& root = e.createObject("Canvas");
        root.addComponent<Canvas>();
        root.addComponent<RectTransform>();
        GameObject& list = e.createObject("list", &root);
        place(list, {0.5f, 0.5f}, {0, 0}, {1000, 1600});
        list.addComponent<Image>();
        GameObject& content = e.createObject("content", &list);
        RectTransform& c = place(content, {0.5f, 1}, {0, 0}, {1000, 200.f * items});
        c.setPivot({0.5f, 1});
        for (int i = 0; i < items; ++i) {
            GameObject& item = e.createObject("item" + std::to_string(i), &content);
            place(item, {0.5f, 1}, {0, -100 - 200.f * i}, {900, 180});
            item.addComponent<Image>();
            item.addComponent<Button>().onClick().addListener([this] { ++clicks; });
            GameObject& label = e.createObject("label", &item);
            place(label, {0.5f, 0.5f}, {0, 0}, {800, 100});
            label.addComponent<Text>().setText("Gun " + std::to_string(i));
        }
        ScrollRect& view = list.addComponent<ScrollRect>();
        view.setContent(c.refAs(&c));
        for (int i = 0; i < 4; ++i) {
            GameObject& b = e.createObject("top" + std::to_string(i), &root);
            place(b, {0, 1}, {100 + 200.f * i, -100}, {180, 180});
            b.addComponent<Image>();
            b.addComponent<Button>();
        }
        e.frame(1.0 / 60);
    }
};

// One frame in which a finger goes down on a list item or comes up from it (a click every
// second frame): the UI step's hit test dominates.
void BM_FrameWithTapOnMenu(benchmark::State& state) {
    Menu menu(static_cast<int>(state.range(0)));
    bool down = false;
    Vec2 at{540, 1660};  // the first item, under the list's top
    for (auto _ : state) {
        if (!down)
            menu.e.input().pointerDown(1, at);
        else
            menu.e.input().pointerUp(1, at);
        down = !down;
        menu.e.frame(1.0 / 60);
    }
    if (state.iterations() >= 2 && menu.clicks == 0) state.SkipWithError("the taps did not click");
}
BENCHMARK(BM_FrameWithTapOnMenu)->Arg(10)->Arg(50)->Arg(200);

void BM_HitTest(benchmark::State& state) {
    Menu menu(static_cast<int>(state.range(0)));
    UiPointer& pointer = UiPointer::of(menu.e);
    for (auto _ : state) benchmark::DoNotOptimize(pointer.hitObject(menu.e, {540, 1660}));
}
BENCHMARK(BM_HitTest)->Arg(10)->Arg(50)->Arg(200);

// The screen rect of a label six rects deep.
void BM_ScreenRectDeep(benchmark::State& state) {
    Engine e;
    GameObject& root = e.createObject("Canvas");
    root.addComponent<Canvas>();
    GameObject* parent = &root;
    RectTransform* leaf = nullptr;
    for (int depth = 0; depth < 6; ++depth) {
        GameObject& g = e.createObject("level" + std::to_string(depth), parent);
        leaf = &place(g, {0.25f, 0.75f}, {10, -10}, {-20, 40});
        parent = &g;
    }
    for (auto _ : state) benchmark::DoNotOptimize(leaf->screenRect());
}
BENCHMARK(BM_ScreenRectDeep);

// Wrapping a 60-word paragraph into a 600-unit column with DejaVu Sans at size 40.
void BM_TextLayout(benchmark::State& state) {
    Engine e;
    GameObject& root = e.createObject("Canvas");
    root.addComponent<Canvas>();
    GameObject& g = e.createObject("label", &root);
    place(g, {0.5f, 0.5f}, {0, 0}, {600, 1800});
    Text& t = g.addComponent<Text>();
    t.setFontSize(40);
    std::string words;
    for (int i = 0; i < 60; ++i) {
        if (i) words += ' ';
        words += i % 3 ? "revolver" : "cylinder";
    }
    t.setText(words);
    if (t.font().isFallback()) state.SkipWithError("DejaVu Sans is not installed");
    std::size_t lines = 0;
    for (auto _ : state) lines = t.layoutLines().size();
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_TextLayout);

}  // namespace
