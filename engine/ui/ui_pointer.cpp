/*
 * Finds the topmost UI object under a point and turns touches into presses, drags and clicks. Each
 * root canvas is flattened into a list of nodes that is kept until the engine's structure version
 * changes, while flags and layouts are read afresh at every test. A touch that begins runs the hit
 * test once and records its pressed control and drag target in a Press, which later phases look up
 * by touch id. Handlers may change the tree or the controls, so targets are held as Refs and
 * checked again before use.
 */
#include "engine/ui/ui_pointer.hpp"

#include <algorithm>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

// The outermost canvases, whatever their activity: nested canvases are part of the one they
// sit in.
void collectRootCanvases(const GameObject& object, std::vector<Canvas*>& out) {
    if (object.destroyed()) return;
    if (Canvas* c = componentOf<Canvas>(object)) {
        out.push_back(c);
        // Stops at the first canvas on the way down, which keeps nested ones out of the list.
        return;
    }
    for (const auto& child : object.children()) collectRootCanvases(*child, out);
}

// The kind bits make the static casts valid. Flags are read here and not when the list is
// gathered, because switching one need not change the structure version.
bool catches(const Component& c) {
    const std::uint8_t kinds = c.kinds();
    if (kinds & UiKindImage) {
        auto& image = static_cast<const Image&>(c);
        return image.enabled() && image.raycastTarget();
    }
    if (kinds & UiKindText) {
        auto& text = static_cast<const Text&>(c);
        return text.enabled() && text.raycastTarget();
    }
    return c.enabled();  // a control
}

// Disabled controls are passed over, but whether the one found is interactable is left to the
// caller. A nearer control that is not interactable therefore still keeps an outer scroll view
// from becoming the target.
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

// Must run before the cached canvas and component pointers are used, since they are only good for
// the structure version they were gathered at. Clearing just the canvas pointer frees a list for
// reuse while its vectors keep their memory.
void UiPointer::refreshCaches(Engine& engine) const {
    if (cachedVersion_ == engine.structureVersion()) return;
    cachedVersion_ = engine.structureVersion();
    rootCanvases_.clear();
    for (const auto& root : engine.roots()) collectRootCanvases(*root, rootCanvases_);
    for (HitList& list : lists_) list.canvas = nullptr;  // gathered again when next asked
}

std::vector<Canvas*> UiPointer::canvasesInOrder(Engine& engine) const {
    refreshCaches(engine);
    std::vector<Canvas*> out;
    for (Canvas* c : rootCanvases_)
        if (c->gameObject().activeInHierarchy() && c->enabled() && c->shown()) out.push_back(c);
    // A stable sort keeps tree order among equal sorting orders, so the later canvas ends up on
    // top.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder() < b->sortingOrder();
    });
    return out;
}

// Relies on refreshCaches having run for the current structure, which hitObject ensures through
// canvasesInOrder. The returned reference points into lists_, and gathering another canvas may
// move that vector, so use it before the next call.
const UiPointer::HitList& UiPointer::hitList(const Canvas& canvas) const {
    for (HitList& list : lists_)
        if (list.canvas == &canvas) return list;
    HitList* list = nullptr;
    for (HitList& l : lists_)
        if (!l.canvas) list = &l;
    if (!list) list = &lists_.emplace_back();
    list->canvas = &canvas;
    list->nodes.clear();
    list->catchers.clear();
    list->hasScroll = false;
    auto gather = [&](auto&& self, GameObject& object, std::int32_t parent) -> void {
        // Taken before the recursion so that children can refer to their parent by it. For a
        // canvas holding a panel with a label, then a button, the indices are 0, 1, 2 and 3, and
        // the ends are 4, 3, 3 and 4.
        const auto index = static_cast<std::int32_t>(list->nodes.size());
        HitNode node{&object};
        node.parent = parent;
        // The object's own catchers are added before those of its children, so they form one
        // unbroken range.
        node.catchBegin = static_cast<std::uint32_t>(list->catchers.size());
        for (const auto& c : object.components()) {
            if (c->destroyed()) continue;
            const Component* p = c.get();
            const std::uint8_t kinds = p->kinds();
            if (kinds & UiKindRect) {
                if (!node.rect) node.rect = static_cast<const RectTransform*>(p);
            } else if (kinds & (UiKindImage | UiKindText | UiKindControl)) {
                list->catchers.push_back(p);
                if ((kinds & UiKindScroll) && !node.scroll) {
                    node.scroll = static_cast<const ScrollRect*>(p);
                    list->hasScroll = true;
                }
            } else if (kinds & UiKindCanvas) {
                if (!node.canvas) node.canvas = static_cast<const Canvas*>(p);
            }
        }
        node.catchEnd = static_cast<std::uint32_t>(list->catchers.size());
        list->nodes.push_back(node);
        for (const auto& child : object.children())
            if (!child->destroyed()) self(self, *child, index);
        // Written through the index because the recursion may have reallocated the nodes.
        list->nodes[static_cast<std::size_t>(index)].end =
            static_cast<std::uint32_t>(list->nodes.size());
    };
    gather(gather, canvas.gameObject(), -1);
    return *list;
}

// Parents come before children, so one pass forward works out every layout and what hides
// what (inactive objects, switched-off nested canvases, the views of scroll views); a pass
// backward then meets the objects from the topmost down: later children are drawn over
// earlier ones and over their parent.
GameObject* UiPointer::hitIn(const HitList& list, Vec2 at) const {
    const std::size_t count = list.nodes.size();
    layouts_.resize(count);
    blocked_.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (blocked_[i]) continue;
        const HitNode& n = list.nodes[i];
        const bool top = n.parent < 0;
        // Depth-first order makes a subtree the contiguous range from i to n.end, so one fill
        // hides it all. Hidden nodes keep stale entries in layouts_, which both passes avoid by
        // testing blocked_ first.
        auto hide = [&] { std::fill(blocked_.begin() + i, blocked_.begin() + n.end, 1); };
        if (n.object->destroyed() || !n.object->activeInHierarchy() ||
            (!top && n.canvas && !n.canvas->enabled())) {
            hide();
            continue;
        }
        // For the root this only binds the reference to its own slot; the value is not used. An
        // object without a RectTransform hands its parent's layout on to its children.
        const RectLayout& parent = top ? layouts_[i] : layouts_[static_cast<std::size_t>(n.parent)];
        // The root canvas covers the screen whatever its own rect says.
        RectLayout own = top ? layoutOf(*n.object) : n.rect ? n.rect->layoutIn(parent) : parent;
        layouts_[i] = own;
        // Collapsed on an axis with nothing below able to grow on it (the closed menu, scaled to
        // nothing), a rect covers no point, nor does anything below it: the part is passed over.
        if ((own.rect.width == 0 && own.scale.x == 0) ||
            (own.rect.height == 0 && own.scale.y == 0)) {
            hide();
            continue;
        }
        if (!list.hasScroll) continue;
        // A scroll view's view (its viewport, or itself) hides what lies outside it.
        bool clipsHere = n.scroll && n.scroll->enabled() && &n.scroll->clipObject() == n.object;
        // The viewport may sit some levels below its scroll view, so each ancestor is asked
        // whether this object is the one it clips to.
        for (std::int32_t a = n.parent; a >= 0 && !clipsHere; a = list.nodes[a].parent) {
            const ScrollRect* s = list.nodes[static_cast<std::size_t>(a)].scroll;
            clipsHere = s && s->enabled() && &s->clipObject() == n.object;
        }
        if (clipsHere && !own.rect.contains(at)) hide();
    }
    for (std::size_t i = count; i-- > 0;) {
        if (blocked_[i]) continue;
        const HitNode& n = list.nodes[i];
        // An object without a RectTransform cannot be hit itself, though its children can.
        if (!n.rect || !layouts_[i].rect.contains(at)) continue;
        for (std::uint32_t k = n.catchBegin; k < n.catchEnd; ++k)
            if (catches(*list.catchers[k])) return n.object;
    }
    return nullptr;
}

bool UiPointer::isPressing(const Selectable& control) const {
    return std::any_of(presses_.begin(), presses_.end(),
                       [&](const Press& p) { return p.pressed.get() == &control; });
}

GameObject* UiPointer::hitObject(Engine& engine, Vec2 screen) const {
    std::vector<Canvas*> canvases = canvasesInOrder(engine);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (GameObject* hit = hitIn(hitList(**it), screen)) return hit;
    return nullptr;
}

void UiPointer::process(Engine& engine) {
    // Repeat calls within a frame stop here, so a touch is not handled once per canvas.
    if (engine.frameCount() == lastFrame_) return;
    lastFrame_ = engine.frameCount();
    if (presses_.empty() && engine.input().allTouches().empty()) return;  // nothing to follow
    // A copy: a handler may reset the input while we walk its touches.
    std::vector<Touch> touches = engine.input().allTouches();
    // Drops presses whose touch is no longer listed, so that a later touch with the same id does
    // not inherit them.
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
                    // Taken out of the list before any handler runs: isPressing no longer counts
                    // this press, and changes to presses_ cannot disturb it.
                    Press done = std::move(*press);
                    presses_.erase(press);
                    ended(engine, done, t.position);
                }
                break;
            case TouchPhase::Cancelled:
                if (press != presses_.end()) {
                    Press done = std::move(*press);
                    presses_.erase(press);
                    // A drag under way is closed at its last known point, without a click.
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
    // Copies, because p is moved into the list before the handlers run. That order lets isPressing
    // report true inside pointerDown, whose handler may also destroy or disable the drag target,
    // hence the second check below.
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
        // Measured from the start, so slow movement adds up. With a threshold of 10, going from
        // (100, 100) to (106, 108) is exactly 10 and starts the drag. The distance covered until
        // then is not passed on as a delta.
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
    // Kept current even while the target is gone or not interactable, so a drag that resumes does
    // not jump by the distance missed.
    p.last = at;
}

void UiPointer::ended(Engine& engine, Press& p, Vec2 at) {
    // The release point may differ from the last move. Treating it as one more move delivers the
    // final delta, or starts a drag that cancels the press and with it the click.
    if (at != p.last) moved(p, at);
    if (p.dragging)
        if (Control* target = p.dragTarget.get()) target->endDrag(at);
    // Read only after the move and the end of the drag, since either can clear the press or remove
    // the control.
    Selectable* pressed = p.pressed.get();
    if (!pressed || !pressed->interactableNow()) return;
    GameObject* hit = hitObject(engine, at);
    if (hit && findUpwards<Selectable>(*hit) == pressed) pressed->pointerClick();
}

}  // namespace engine
