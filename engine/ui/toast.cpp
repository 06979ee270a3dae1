/*
 * Builds a toast as a three-level tree: a root with the canvas and a countdown, a panel under it,
 * and a label inside the panel. Root objects already bearing the toast name are destroyed first,
 * so that name is what links one call to the next. The countdown sits on the root and ends by
 * destroying it.
 */
#include "engine/ui/toast.hpp"

#include <limits>
#include <vector>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

constexpr const char* kToastName = "toast";

// Removes its object once its time is up.
class ToastTimer : public ScriptComponent {
  public:
    static constexpr std::string_view kType = "ToastTimer";
    double left = 2.0;

  protected:
    void onTick() override {
        // A start value of zero or less removes the toast on the first tick.
        left -= engine().deltaTime();
        if (left <= 0) engine().destroy(gameObject());
    }
};

}  // namespace

void showToast(Engine& engine, std::string text, double seconds) {
    // Gathered first and destroyed afterwards, so the list of roots is not being walked during the
    // destruction.
    std::vector<GameObject*> old;
    for (const auto& root : engine.roots())
        if (!root->destroyed() && root->name() == kToastName) old.push_back(root.get());
    for (GameObject* o : old) engine.destroy(*o);

    GameObject& root = engine.createObject(kToastName);
    Canvas& canvas = root.addComponent<Canvas>();
    canvas.setSortingOrder(std::numeric_limits<int>::max());
    canvas.setReferenceResolution({1080, 1920});
    // The same size held either way: scaled by the width, a landscape screen would blow the
    // toast up by its aspect and lift it to the upper half.
    canvas.setScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    canvas.setMatchMode(Canvas::MatchMode::ShortSide);
    root.addComponent<RectTransform>();
    root.addComponent<ToastTimer>().left = seconds;
    engine.keepAcrossLoads(root);

    GameObject& panel = engine.createObject("panel", &root);
    RectTransform& rect = panel.addComponent<RectTransform>();
    rect.setAnchorMin({0.5f, 0});
    rect.setAnchorMax({0.5f, 0});
    rect.setPivot({0.5f, 0});
    // With anchors and pivot at the bottom centre, the panel spans 480 to 630 units above the
    // lower edge.
    rect.setAnchoredPosition({0, 480});
    rect.setSizeDelta({960, 150});
    Image& back = panel.addComponent<Image>();
    back.setColor(Color{0.05f, 0.05f, 0.06f, 0.85f});
    back.setRaycastTarget(false);

    GameObject& label = engine.createObject("text", &panel);
    RectTransform& labelRect = label.addComponent<RectTransform>();
    labelRect.setAnchorMin({0, 0});
    labelRect.setAnchorMax({1, 1});
    // The anchors stretch with the panel, so this is a margin: 960 by 150 leaves 920 by 130 for
    // the text.
    labelRect.setSizeDelta({-40, -20});
    Text& t = label.addComponent<Text>();
    t.setFontSize(36);
    t.setAlignment(TextAlignment::MiddleCenter);
    t.setColor(Color::white());
    t.setRaycastTarget(false);
    t.setText(std::move(text));
}

}  // namespace engine
