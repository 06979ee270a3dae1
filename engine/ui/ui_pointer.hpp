// Turns each frame's touches into presses, drags and clicks on the controls of every canvas.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

class Canvas;
class ScrollRect;

/// One per engine (a service, installed by the first canvas). The canvases call process() at
/// frame step 4; it runs once per frame for all of them:
/// - a touch that began presses the topmost control under it (canvases by sortingOrder, within
///   a canvas later objects above earlier ones; images and texts with raycastTarget and every
///   control cover what lies below). The nearest Selectable at or above the touched object is
///   pressed when it is interactable; the nearest control that drags becomes the drag target.
///   A touch that began on anything the UI catches is the UI's for as long as the finger stays
///   down: it is taken out of the world's touches (Input::claim).
/// - a touch that moved drags: sliders and scroll bars at once, scroll views once the finger
///   has moved dragThreshold pixels, which also cancels the press of a control inside them.
/// - a touch that ended clicks the pressed control when it is still interactable and the
///   release is over it. A cancelled touch does nothing.
class UiPointer : public Service {
  public:
    static constexpr float kDefaultDragThreshold = 10;

    static UiPointer& of(Engine& engine);

    /// Handles this frame's touches once, whichever canvas asks first.
    void process(Engine& engine);

    /// The topmost object that catches a touch at a screen point, or nullptr.
    GameObject* hitObject(Engine& engine, Vec2 screen) const;
    /// The root canvases of the scene from the bottom one to the top one.
    std::vector<Canvas*> canvasesInOrder(Engine& engine) const;

    /// Whether a touch that pressed `control` is still down (and was not taken by a scroll view).
    bool isPressing(const Selectable& control) const;

    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float pixels) { dragThreshold_ = pixels; }

  private:
    // A root canvas's objects in tree order (depth first, parents before children), with what
    // the hit test needs of each, gathered again only when the tree's structure changes.
    // Activity, enabled flags and layouts are read at each test.
    struct HitNode {
        GameObject* object;
        const RectTransform* rect = nullptr;
        const Canvas* canvas = nullptr;
        const ScrollRect* scroll = nullptr;
        std::uint32_t catchBegin = 0, catchEnd = 0;  // its images, texts and controls
        std::uint32_t end = 0;                       // one past its subtree
        std::int32_t parent = -1;
    };
    struct HitList {
        const Canvas* canvas = nullptr;
        std::vector<HitNode> nodes;
        std::vector<const Component*> catchers;
        bool hasScroll = false;
    };

    const HitList& hitList(const Canvas& canvas) const;
    GameObject* hitIn(const HitList& list, Vec2 at) const;
    void refreshCaches(Engine& engine) const;

    struct Press {
        int id = 0;
        Ref<Selectable> pressed;
        Ref<Control> dragTarget;
        Vec2 start{0, 0};
        Vec2 last{0, 0};
        bool dragging = false;
    };

    void began(Engine& engine, int id, Vec2 at);
    void moved(Press& p, Vec2 at);
    void ended(Engine& engine, Press& p, Vec2 at);

    long long lastFrame_ = -1;
    float dragThreshold_ = kDefaultDragThreshold;
    std::vector<Press> presses_;

    mutable std::uint64_t cachedVersion_ = ~std::uint64_t(0);
    mutable std::vector<Canvas*> rootCanvases_;  // every root canvas, active or not, tree order
    mutable std::vector<HitList> lists_;
    mutable std::vector<RectLayout> layouts_;
    mutable std::vector<char> blocked_;
};

}  // namespace engine
