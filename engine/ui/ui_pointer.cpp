#include "engine/ui/ui_pointer.hpp"

#include <algorithm>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

void collectCanvases(const GameObject& object, std::vector<Canvas*>& out) {
    if (object.destroyed() || !object.activeInHierarchy()) return;
    if (Canvas* c = componentOf<Canvas>(object)) {
        // Nested canvases are part of the one they sit in, enabled or not.
        if (c->enabled()) out.push_back(c);
        return;
    }
    for (const auto& child : object.children()) collectCanvases(*child, out);
}

// What the hit test needs of an object, found in one pass over its components.
struct Node {
    const RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;
    const ScrollRect* scroll = nullptr;
    bool catches = false;  // an enabled raycast image or text, or an enabled control
};

Node inspect(const GameObject& object) {
    Node n;
    for (const auto& c : object.components()) {
        if (c->destroyed()) continue;
        const Component* p = c.get();
        const std::uint8_t kinds = p->kinds();
        if (kinds & UiKindRect) {
            if (!n.rect) n.rect = static_cast<const RectTransform*>(p);
        } else if (kinds & UiKindImage) {
            auto* image = static_cast<const Image*>(p);
            n.catches = n.catches || (image->enabled() && image->raycastTarget());
        } else if (kinds & UiKindText) {
            auto* text = static_cast<const Text*>(p);
            n.catches = n.catches || (text->enabled() && text->raycastTarget());
        } else if (kinds & UiKindControl) {
            n.catches = n.catches || p->enabled();
            if ((kinds & UiKindScroll) && !n.scroll) n.scroll = static_cast<const ScrollRect*>(p);
        } else if (kinds & UiKindCanvas) {
            if (!n.canvas) n.canvas = static_cast<const Canvas*>(p);
        }
    }
    n.catches = n.catches && n.rect;
    return n;
}

// Depth first from the top: later children are drawn over earlier ones and over their parent.
// `parent` is the layout the object's parent passes on, so each rect is worked out once; the
// root canvas (`top`) covers the screen whatever its own rect says.
GameObject* hitBelow(GameObject& object, Vec2 at, const RectLayout& parent, bool top,
                     std::vector<const GameObject*>& clips) {
    if (object.destroyed() || !object.activeInHierarchy()) return nullptr;
    Node node = inspect(object);
    if (!top && node.canvas && !node.canvas->enabled()) return nullptr;
    RectLayout own = top ? layoutOf(object) : node.rect ? node.rect->layoutIn(parent) : parent;
    bool clipping = node.scroll && node.scroll->enabled();
    // A scroll view's view (its viewport, or itself) hides what lies outside it.
    bool clipsHere = (clipping && &node.scroll->clipObject() == &object) ||
                     std::find(clips.begin(), clips.end(), &object) != clips.end();
    if (clipsHere && !own.rect.contains(at)) return nullptr;
    if (clipping) clips.push_back(&node.scroll->clipObject());
    GameObject* hit = nullptr;
    const auto& children = object.children();
    for (auto it = children.rbegin(); it != children.rend() && !hit; ++it)
        hit = hitBelow(**it, at, own, false, clips);
    if (clipping) clips.pop_back();
    if (hit) return hit;
    if (node.catches && own.rect.contains(at)) return &object;
    return nullptr;
}

Control* dragTargetAbove(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        for (const auto& c : o->components())
            if (!c->destroyed() && c->enabled())
                if (auto* control = detail::asKind<Control>(c.get());
                    control && control->handlesDrag())
                    return control;
    return nullptr;
}

}  // namespace

UiPointer& UiPointer::of(Engine& engine) {
    if (UiPointer* p = engine.findService<UiPointer>()) return *p;
    return engine.setService(std::make_unique<UiPointer>());
}

std::vector<Canvas*> UiPointer::canvasesInOrder(Engine& engine) const {
    std::vector<Canvas*> out;
    for (const auto& root : engine.roots()) collectCanvases(*root, out);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder() < b->sortingOrder();
    });
    return out;
}

bool UiPointer::isPressing(const Selectable& control) const {
    return std::any_of(presses_.begin(), presses_.end(),
                       [&](const Press& p) { return p.pressed.get() == &control; });
}

GameObject* UiPointer::hitObject(Engine& engine, Vec2 screen) const {
    std::vector<Canvas*> canvases = canvasesInOrder(engine);
    std::vector<const GameObject*> clips;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (GameObject* hit = hitBelow((*it)->gameObject(), screen, {}, true, clips)) return hit;
    return nullptr;
}

void UiPointer::process(Engine& engine) {
    if (engine.frameCount() == lastFrame_) return;
    lastFrame_ = engine.frameCount();
    // A copy: a handler may reset the input while we walk its touches.
    std::vector<Touch> touches = engine.input().allTouches();
    std::erase_if(presses_, [&](const Press& p) {
        return std::none_of(touches.begin(), touches.end(),
                            [&](const Touch& t) { return t.id == p.id; });
    });
    for (const Touch& t : touches) {
        auto press = std::find_if(presses_.begin(), presses_.end(),
                                  [&](const Press& p) { return p.id == t.id; });
        switch (t.phase) {
            case TouchPhase::Began:
                if (press != presses_.end()) presses_.erase(press);
                began(engine, t.id, t.position);
                break;
            case TouchPhase::Moved:
                if (press != presses_.end()) moved(*press, t.position);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                if (press != presses_.end()) {
                    Press done = std::move(*press);
                    presses_.erase(press);
                    ended(engine, done, t.position);
                }
                break;
            case TouchPhase::Cancelled:
                if (press != presses_.end()) {
                    Press done = std::move(*press);
                    presses_.erase(press);
                    if (done.dragging && done.dragTarget) done.dragTarget->endDrag(done.last);
                }
                break;
        }
    }
}

void UiPointer::began(Engine& engine, int id, Vec2 at) {
    Press p;
    p.id = id;
    p.start = p.last = at;
    if (GameObject* hit = hitObject(engine, at)) {
        // What the UI catches is not the world's: the gun under a control does not feel it.
        engine.input().claim(id);
        if (Selectable* s = findUpwards<Selectable>(*hit); s && s->interactableNow())
            p.pressed = s->refAs(s);
        if (Control* d = dragTargetAbove(*hit); d && d->interactableNow())
            p.dragTarget = d->refAs(d);
    }
    Ref<Selectable> pressed = p.pressed;
    Ref<Control> dragTarget = p.dragTarget;
    bool dragAtOnce = dragTarget && !dragTarget->dragNeedsThreshold();
    p.dragging = dragAtOnce;
    presses_.push_back(std::move(p));
    if (pressed) pressed->pointerDown(at);
    if (dragAtOnce && dragTarget && dragTarget->interactableNow()) dragTarget->beginDrag(at);
}

void UiPointer::moved(Press& p, Vec2 at) {
    Control* target = p.dragTarget.get();
    if (target && !target->interactableNow()) target = nullptr;
    if (!p.dragging) {
        if (target && glm::length(at - p.start) >= dragThreshold_) {
            p.dragging = true;
            // The finger now moves the scroll view, not the control it went down on.
            if (static_cast<Control*>(p.pressed.get()) != target) p.pressed = {};
            p.last = at;
            target->beginDrag(at);
            return;
        }
    } else if (target) {
        Vec2 delta = at - p.last;
        p.last = at;
        target->drag(at, delta);
        return;
    }
    p.last = at;
}

void UiPointer::ended(Engine& engine, Press& p, Vec2 at) {
    if (at != p.last) moved(p, at);
    if (p.dragging)
        if (Control* target = p.dragTarget.get()) target->endDrag(at);
    Selectable* pressed = p.pressed.get();
    if (!pressed || !pressed->interactableNow()) return;
    GameObject* hit = hitObject(engine, at);
    if (hit && findUpwards<Selectable>(*hit) == pressed) pressed->pointerClick();
}

}  // namespace engine
