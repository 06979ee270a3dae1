/*
 * Runs the object world frame by frame: scene switch, input, start hooks, UI, ticks, routines,
 * advance, freeing, drawing. Objects enter through attach() or switchScene(), which mark the tree
 * live, settle its active flags and wake its components. They leave through destroy(), which flags
 * them dead and parks their memory until step 8, so raw pointers gathered earlier in the frame
 * stay readable. Changes to the tree set dirty flags, and rebuildOrder() and refreshTags() do the
 * work before the next use. A change of one component's state goes through relist(), whose result
 * settle() and runPhase() pick up.
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <climits>
#include <iterator>
#include <ostream>

namespace engine {

namespace {

// Walks parents before children, which is what defines scene order. With activeOnly an inactive
// object cuts off its whole subtree.
void collectComponents(GameObject& object, std::vector<Component*>& out, bool activeOnly) {
    if (object.destroyed() || (activeOnly && !object.activeInHierarchy())) return;
    for (const auto& c : object.components())
        if (!c->destroyed()) out.push_back(c.get());
    for (const auto& child : object.children()) collectComponents(*child, out, activeOnly);
}

// Depth first, so a match deep under the first root wins over a later root of the same name.
GameObject* findNamed(GameObject& at, std::string_view name) {
    if (at.destroyed() || !at.activeInHierarchy()) return nullptr;
    if (at.name() == name) return &at;
    for (const auto& c : at.children())
        if (GameObject* f = findNamed(*c, name)) return f;
    return nullptr;
}

// The entry is filled before the recursion because a new tag in a child may rehash the map and
// invalidate the iterator.
template <class Index>
void indexTags(GameObject& at, Index& index) {
    if (at.destroyed()) return;
    auto it = index.find(std::string_view(at.tag()));
    if (it == index.end()) it = index.emplace(at.tag(), std::vector<GameObject*>()).first;
    it->second.push_back(&at);
    for (const auto& c : at.children()) indexTags(*c, index);
}

// The target dies for its handles; what it was is written only when a handle can read it.
template <class Target>
void retire(const LifeToken& life, const Target& target) {
    life->alive = false;
    // The token comes in by reference, so a count of 1 means that only the object itself holds it
    // and the text can be skipped.
    if (life.use_count() > 1) life->epitaph = describeTarget(target);
}

// Unlike collectComponents, this takes inactive and destroyed objects too.
void collectTree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (const auto& c : object.children()) collectTree(*c, out);
}

}  // namespace

// Ids are shared by all engines of the process, so an engine's service table can have empty slots
// for types it never installed.
int detail::nextServiceId() {
    static int next = 0;
    return next++;
}

Engine::Engine() : scheduler_(*this) {}

Engine::~Engine() {
    // Routines end first, while the objects that host them still exist.
    scheduler_.stopAll();
    // Objects go before the services their components may use.
    roots_.clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    // Newest first: with A installed before B, B goes first, so it can still use A while it is
    // torn down. A replaced service keeps the place of the first one installed under its id.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_[*it].reset();
}

void Engine::log(std::string_view text, LogLevel level) {
    const char* name = level == LogLevel::Error     ? "error"
                       : level == LogLevel::Warning ? "warning"
                                                    : "info";
    if (auto ev = trace_.event(trace_events::log, nullptr)) ev.str("level", name).str("text", text);
    if (logOut_) *logOut_ << "[" << name << "] " << text << '\n';
}

// A null `e` means that something other than a std::exception was thrown.
void Engine::logException(const Component& c, std::string_view what, const std::exception* e) {
    std::string text = c.describe() + ": exception in " + std::string(what) + ": " +
                       (e ? e->what() : "unknown exception");
    log(text, LogLevel::Error);
}

// A leading slash marks an absolute path, which skips the root. With root "." the name "a/b.txt"
// becomes "./a/b.txt".
std::string Engine::assetPath(std::string_view relative) const {
    if (!relative.empty() && relative.front() == '/') return std::string(relative);
    return assetRoot_ + "/" + std::string(relative);
}

std::unique_ptr<GameObject> Engine::makeDetached(std::string name) {
    return std::make_unique<GameObject>(*this, std::move(name));
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    return attach(makeDetached(std::move(name)), parent);
}

void Engine::addChild(GameObject* parent, std::unique_ptr<GameObject> child) {
    child->parent_ = parent;
    // The parent has changed, so whatever the transform worked out under the old one no longer
    // holds.
    child->transform_.invalidate();
    if (parent)
        parent->children_.push_back(std::move(child));
    else
        roots_.push_back(std::move(child));
    structureDirty_ = true;
    ++structureVersion_;
    tagsDirty_ = true;
}

std::unique_ptr<GameObject> Engine::detach(GameObject& object) {
    auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& p) { return p.get() == &object; });
    // A tree that was never attached has no parent and is not among the roots either. It is not
    // found, nothing is marked dirty, and its holder goes on owning it.
    if (it == siblings.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    object.parent_ = nullptr;
    structureDirty_ = true;
    ++structureVersion_;
    tagsDirty_ = true;
    return owned;
}

GameObject& Engine::attach(std::unique_ptr<GameObject> object, GameObject* parent) {
    GameObject& o = *object;
    std::vector<GameObject*> tree;
    collectTree(o, tree);
    // The whole tree is live, linked and has its active flags before the first wake hook runs, so
    // a hook sees a finished tree. The returned reference outlives even a hook that destroys the
    // object, since the memory stays until step 8.
    for (GameObject* g : tree) g->live_ = true;
    addChild(parent, std::move(object));
    o.refreshActive(parent ? parent->activeInHierarchy() : true);
    if (o.activeInHierarchy()) wakeTree(o);
    return o;
}

void Engine::awaken(Component& c, bool enableWoken) {
    if (c.destroyed_ || !c.owner_->activeInHierarchy()) return;
    bool first = !c.woken_;
    if (first) {
        // Set before the hook, so that a hook which leads back here cannot wake the component
        // twice.
        c.woken_ = true;
        // Queued even when the component is disabled; step 3 keeps it waiting until it can start.
        pendingStart_.push_back(&c);
        guarded(c, "wake", [&] { c.onWake(); });
    }
    // The wake hook may have disabled or destroyed the component or deactivated its owner, so
    // every condition is read again.
    if ((first || enableWoken) && c.enabled_ && !c.destroyed_ && c.owner_->activeInHierarchy())
        guarded(c, "enable", [&] { c.onEnable(); });
    relist(c);
}

void Engine::wakeTree(GameObject& root) {
    std::vector<Component*> list;
    // The list is taken before any hook runs, because hooks may change the tree. awaken() checks
    // each entry again, so one that an earlier hook destroyed or deactivated is passed over.
    collectComponents(root, list, true);
    for (Component* c : list) awaken(*c, false);
}

void Engine::activate(GameObject& object, bool wasActive) {
    bool nowActive = object.activeInHierarchy();
    if (wasActive == nowActive) return;
    std::vector<Component*> list;
    // No active filter here: after a deactivation it would stop at the root and find nothing.
    // After an activation awaken() skips components whose own object is still inactive.
    collectComponents(object, list, false);
    if (nowActive) {
        for (Component* c : list) awaken(*c, true);
    } else {
        // Routines end with the deactivation, before the disable hooks run.
        scheduler_.stopOrphans();
        for (Component* c : list)
            if (c->woken_ && c->enabled_ && !c->destroyed_)
                guarded(*c, "disable", [&] { c->onDisable(); });
        for (Component* c : list) relist(*c);
    }
}

void Engine::destroyComponentHooks(Component& c, bool ownerWasActive) {
    // A component that never woke gets neither hook, so destroy hooks can rely on the wake hook
    // having run.
    if (!c.woken_) return;
    if (ownerWasActive && c.enabled_) guarded(c, "disable", [&] { c.onDisable(); });
    guarded(c, "destroy", [&] { c.onDestroy(); });
}

void Engine::destroy(GameObject& object) {
    if (object.destroyed_) return;
    if (object.live()) trace_.event(trace_events::destroy, &object);
    std::vector<GameObject*> tree;
    collectTree(object, tree);
    std::vector<std::pair<Component*, bool>> hooks;
    for (GameObject* g : tree) {
        // Read before the flag is cleared, since the disable hook is due only to components whose
        // object was active until now.
        bool wasActive = g->activeInHierarchy_;
        // The whole tree is flagged before any hook runs. Hooks then see every part of it as
        // destroyed, and a hook that destroys part of the same tree again returns at once.
        g->destroyed_ = true;
        g->activeInHierarchy_ = false;
        retire(g->life_, *g);
        for (const auto& c : g->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            retire(c->life_, *c);
            hooks.emplace_back(c.get(), wasActive);
        }
    }
    // Three passes in this order: the components leave the step lists, their routines stop, and
    // only then do the hooks run, so no hook meets a half-stopped neighbour.
    for (auto& [c, wasActive] : hooks) relist(*c);
    for (auto& [c, wasActive] : hooks) scheduler_.stopHostedBy(*c);
    for (auto& [c, wasActive] : hooks) destroyComponentHooks(*c, wasActive);
    // Ownership moves to the graveyard because the step lists and running loops may still hold raw
    // pointers into the tree.
    if (std::unique_ptr<GameObject> owned = detach(object)) graveyard_.push_back(std::move(owned));
    structureDirty_ = true;
    ++structureVersion_;
    tagsDirty_ = true;
}

void Engine::destroy(Component& c) {
    if (c.destroyed_) return;
    bool wasActive = c.owner_->activeInHierarchy();
    c.destroyed_ = true;
    retire(c.life_, c);
    relist(c);
    scheduler_.stopHostedBy(c);
    destroyComponentHooks(c, wasActive);
    auto& list = c.owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Kept until step 8, as this may be called from one of the component's own hooks. The tag
        // index stays valid, because tags belong to objects.
        componentGraveyard_.push_back(std::move(*it));
        list.erase(it);
    }
    structureDirty_ = true;
    ++structureVersion_;
}

void Engine::keepAcrossLoads(GameObject& object) {
    // switchScene() looks at the flag on roots only, so on a child it would have no effect.
    if (object.parent_) {
        log("keep across loads works on root objects only: '" + object.path() + "' is not one",
            LogLevel::Warning);
        return;
    }
    object.keepAcrossLoads_ = true;
}

Ref<GameObject> Engine::find(std::string_view path) const {
    // The slash goes before the test for a path, so "/Canvas" is searched by name at any depth,
    // while "/Canvas/menu" is walked from a root.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.find('/') == std::string_view::npos) return findByName(path);
    if (GameObject* g = walkPath(roots_, path, true)) return g->ref();
    return Ref<GameObject>::missing("object '" + std::string(path) + "'");
}

Ref<GameObject> Engine::findAnyByPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // A single name is walked from the roots as well; there is no fallback to the search by name
    // as in find().
    if (GameObject* g = walkPath(roots_, path, false)) return g->ref();
    return Ref<GameObject>::missing("object '" + std::string(path) + "'");
}

Ref<GameObject> Engine::findByName(std::string_view name) const {
    for (const auto& r : roots_)
        if (GameObject* g = findNamed(*r, name)) return g->ref();
    return Ref<GameObject>::missing("object named '" + std::string(name) + "'");
}

void Engine::refreshTags() const {
    if (!tagsDirty_) return;
    // The lists are emptied but the keys stay, so known tags need no new strings. A tag that
    // nobody uses any more therefore gives an empty list, not nullptr.
    for (auto& [tag, list] : tagIndex_) list.clear();
    for (const auto& r : roots_) indexTags(*r, tagIndex_);
    tagsDirty_ = false;
}

const std::vector<GameObject*>* Engine::tagged(std::string_view tag) const {
    refreshTags();
    auto it = tagIndex_.find(tag);
    return it == tagIndex_.end() ? nullptr : &it->second;
}

Ref<GameObject> Engine::findWithTag(std::string_view tag) const {
    if (const auto* list = tagged(tag))
        for (GameObject* g : *list)
            if (g->activeInHierarchy() && !g->destroyed()) return g->ref();
    return Ref<GameObject>::missing("object tagged '" + std::string(tag) + "'");
}

std::vector<Ref<GameObject>> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<Ref<GameObject>> out;
    if (const auto* list = tagged(tag))
        for (GameObject* g : *list)
            if (g->activeInHierarchy() && !g->destroyed()) out.push_back(g->ref());
    return out;
}

void Engine::loadScene(int buildIndex) {
    // A refused index leaves an earlier request in place, while an accepted one replaces it.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        log("no scene at build index " + std::to_string(buildIndex) + " (the build list has " +
                std::to_string(buildList_.size()) + ")",
            LogLevel::Error);
        return;
    }
    pending_ = {true, buildIndex, buildList_[buildIndex].file};
    if (auto ev = trace_.event(trace_events::scene, nullptr))
        ev.str("action", "load")
            .integer("index", buildIndex)
            .str("name", buildList_[buildIndex].name);
}

void Engine::loadSceneFile(std::string file) {
    int index = -1;
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].file == file) index = static_cast<int>(i);
    pending_ = {true, index, std::move(file)};
    if (auto ev = trace_.event(trace_events::scene, nullptr))
        ev.str("action", "load").integer("index", index).str("name", pending_.file);
}

void Engine::switchScene() {
    PendingLoad load = std::move(pending_);
    // Moving leaves the `has` flag set, so it is cleared by hand. This happens before any hook
    // runs, and a hook that asks for another scene thus leaves a request for the next frame.
    pending_ = {};
    if (!builder_) {
        sceneError_ = "no scene builder installed";
        log(sceneError_, LogLevel::Error);
        return;
    }
    std::vector<std::unique_ptr<GameObject>> built;
    try {
        // Built before the old scene is touched, so that a failure leaves something to go on with.
        built = builder_(*this, load.file);
    } catch (const std::exception& e) {
        // The running scene stays; nothing of the refused one was woken.
        sceneError_ = e.what();
        log(sceneError_, LogLevel::Error);
        return;
    }
    sceneError_.clear();

    // Gathered first, since destroy() takes each root out of the list being walked. A root that an
    // earlier hook destroyed is still readable and is skipped by destroy().
    std::vector<GameObject*> old;
    for (const auto& r : roots_)
        if (!r->keepAcrossLoads_) old.push_back(r.get());
    for (GameObject* r : old) destroy(*r);

    sceneIndex_ = load.index;
    // A file outside the build list has no name of its own, so its path serves.
    sceneName_ = load.index >= 0 ? buildList_[load.index].name : load.file;

    std::vector<GameObject*> added;
    // Every new root is linked and has its active flags before the first one wakes, so wake hooks
    // can find objects anywhere in the new scene.
    for (auto& root : built) {
        std::vector<GameObject*> tree;
        collectTree(*root, tree);
        for (GameObject* g : tree) g->live_ = true;
        added.push_back(root.get());
        addChild(nullptr, std::move(root));
        added.back()->refreshActive(true);
    }
    for (GameObject* r : added)
        if (!r->destroyed() && r->activeInHierarchy()) wakeTree(*r);

    // Taken from all roots, so components kept from the former scene hear of the load too. They
    // get index -1 for a file outside the build list.
    std::vector<Component*> all;
    for (const auto& r : roots_) collectComponents(*r, all, true);
    for (Component* c : all)
        if (!c->destroyed_ && c->owner_->activeInHierarchy())
            guarded(*c, "scene loaded", [&] { c->onSceneLoaded(load.index); });
    if (auto ev = trace_.event(trace_events::scene, nullptr))
        ev.str("action", "loaded").integer("index", load.index).str("name", sceneName_);
}

// Ids count up from 1 and are not reused, so removing an id twice does nothing the second time.
int Engine::addAdvanceHook(std::function<void(double dt)> hook) {
    advanceHooks_.emplace_back(nextHookId_, std::move(hook));
    return nextHookId_++;
}

void Engine::removeAdvanceHook(int id) {
    std::erase_if(advanceHooks_, [id](const auto& h) { return h.first == id; });
}

bool Engine::takesPart(const Component& c, std::uint8_t phase) const {
    if (!(c.phases_ & phase) || c.destroyed_ || !c.enabled_ || !c.owner_->activeInHierarchy_)
        return false;
    // Advancing needs only the wake hook, while UI events and ticks wait for the start hook.
    // Waiting for input holds back the tick alone.
    if (phase == PhaseAdvance) return c.woken_ && !c.resting_;
    return c.started_ && (phase != PhaseTick || !c.waitsForInput_ || inputThisFrame_);
}

// Two bit sets per component: `listed_` says it takes part in a step, `queued_` says an entry for
// it sits in `items` or `joining`. Leaving clears only the first. A component disabled and enabled
// again before the next settle still has its `queued_` bit, so it gets no second entry.
void Engine::relist(Component& c) {
    if (c.order_ < 0) return;  // not on the lists yet: they are made again before the next use
    for (std::uint8_t phase : {PhaseTick, PhaseUi, PhaseAdvance}) {
        // The steps it is listed for are checked as well as those in `phases_`, so it can still
        // leave a step whose bit was dropped.
        if (!((c.phases_ | c.listed_) & phase)) continue;
        PhaseList& list = listOf(phase);
        if (takesPart(c, phase)) {
            c.listed_ |= phase;
            if (!(c.queued_ & phase)) {
                c.queued_ |= phase;
                list.joining.push_back(&c);
            }
        } else if (c.listed_ & phase) {
            c.listed_ &= static_cast<std::uint8_t>(~phase);
            list.leaving = true;
        }
    }
}

void Engine::settle(PhaseList& list, std::uint8_t phase) {
    const auto off = static_cast<std::uint8_t>(~phase);
    // Clearing the `queued_` bit along with the entry lets a later relist() add the component
    // again.
    auto gone = [&](Component* c) {
        if (c->listed_ & phase) return false;
        c->queued_ &= off;
        return true;
    };
    if (list.leaving) {
        std::erase_if(list.items, gone);
        list.leaving = false;
    }
    if (!list.joining.empty()) {
        std::erase_if(list.joining, gone);
        auto byOrder = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
        std::sort(list.joining.begin(), list.joining.end(), byOrder);
        // Into a list that keeps its room: no allocation once the lists have grown.
        list.merged.clear();
        // Both sides are sorted: items at places 1, 4, 7 and joiners at 5, 2 become 1, 2, 4, 5, 7.
        std::merge(list.items.begin(), list.items.end(), list.joining.begin(), list.joining.end(),
                   std::back_inserter(list.merged), byOrder);
        // The swap keeps both buffers, and the old items become the room for the next merge.
        list.items.swap(list.merged);
        list.joining.clear();
    }
}

// Walks `items` and slips in joiners by place. With items at 2 and 6, if the call at 2 makes 1 and
// 4 join, then 4 runs before 6, while 1 lies behind the step and waits for the next run. Both stay
// in `joining` until the next settle.
template <class Call>
void Engine::runPhase(std::uint8_t phase, Call&& call) {
    PhaseList& list = listOf(phase);
    if (list.leaving || !list.joining.empty()) settle(list, phase);
    list.nextJoin = list.sortedJoins = 0;
    list.passed = -1;
    list.frame = frame_;
    // Components that join while the step runs are called when the step reaches their place.
    auto joinsBefore = [&](int place) {
        if (list.sortedJoins != list.joining.size()) {
            auto from = list.joining.begin() + static_cast<long>(list.nextJoin);
            // Only the joiners not yet visited are sorted; those before `nextJoin` are done with.
            std::sort(from, list.joining.end(),
                      [](const Component* a, const Component* b) { return a->order_ < b->order_; });
            list.sortedJoins = list.joining.size();
        }
        while (list.nextJoin < list.joining.size() && list.joining[list.nextJoin]->order_ < place) {
            // Reached by index, because a call may add joiners and move the vector's storage.
            Component* c = list.joining[list.nextJoin++];
            if (c->order_ <= list.passed) continue;  // joined behind the step
            list.passed = c->order_;
            if (c->listed_ & phase) call(*c);
        }
    };
    // relist() touches `joining` and the flags but not `items`, so the size can be read once.
    for (std::size_t i = 0, n = list.items.size(); i < n; ++i) {
        Component* c = list.items[i];
        if (list.nextJoin != list.joining.size()) joinsBefore(c->order_);
        // Set before the call, so a component that asks advancePassed() about itself during its
        // own advance gets true.
        list.passed = c->order_;
        // An earlier call in this run may have disabled or destroyed it; its entry remains but its
        // bit is gone.
        if (c->listed_ & phase) call(*c);
    }
    // Joiners placed after the last item still get their turn.
    if (list.nextJoin != list.joining.size()) joinsBefore(INT_MAX);
    list.passed = INT_MAX;
}

bool Engine::advancePassed(const Component& c) const {
    const PhaseList& list = lists_[2];
    // `passed` stays at INT_MAX after a run, so the frame is compared too: before step 7 the list
    // still carries an older frame and the answer is false. A component with no place yet has a
    // negative order and counts as passed once the step has begun.
    return list.frame == frame_ && list.passed >= c.order_;
}

void Engine::rebuildOrder() {
    order_.clear();
    // Inactive components get a place as well, so that activating them needs only relist() and not
    // a new order.
    for (const auto& r : roots_) collectComponents(*r, order_, false);
    inputWaiters_.clear();
    for (PhaseList& list : lists_) {
        list.items.clear();
        list.joining.clear();
        list.leaving = false;
    }
    for (std::size_t i = 0; i < order_.size(); ++i) {
        Component* c = order_[i];
        c->order_ = static_cast<int>(i);
        // The lists were just emptied, so old bits would claim entries that no longer exist.
        c->listed_ = c->queued_ = 0;
        if (c->waitsForInput_) inputWaiters_.push_back(c);
        for (std::uint8_t phase : {PhaseTick, PhaseUi, PhaseAdvance})
            if (takesPart(*c, phase)) {
                c->listed_ |= phase;
                c->queued_ |= phase;
                // Filled in scene order, so these lists need no sorting.
                listOf(phase).items.push_back(c);
            }
    }
    structureDirty_ = false;
}

void Engine::frame(double dt) {
    ++frame_;
    dt_ = dt;
    time_ += dt;
    trace_.setClock(frame_, time_);

    // 1. Scene switch.
    if (pending_.has) switchScene();

    // 2. Input.
    if (inputFeeder_) inputFeeder_(*this);
    input_.sample();

    // 3. Start hooks.
    if (!pendingStart_.empty()) {
        // Two lists that trade places keep their room: a component that waits (disabled) costs
        // no allocation each frame.
        std::vector<Component*>& waiting = startScratch_;
        // Start hooks may wake new components. Those land in the other list and start in the next
        // frame.
        waiting.swap(pendingStart_);
        for (Component* c : waiting) {
            if (c->destroyed_) continue;
            if (c->enabled_ && c->owner_->activeInHierarchy()) {
                // Set before the hook and followed by relist(), so the component gets its first
                // tick in this same frame.
                c->started_ = true;
                relist(*c);
                guarded(*c, "start", [&] { c->onStart(); });
            } else {
                pendingStart_.push_back(c);
            }
        }
        waiting.clear();
    }

    // 4. UI events.
    if (uiFeeder_) uiFeeder_(*this);
    // Hooks and feeders may have changed the tree since the last step, so the order is checked
    // again before each of the three steps.
    if (structureDirty_) rebuildOrder();
    runPhase(PhaseUi, [&](Component& c) { guarded(c, "UI events", [&] { c.onUiEvents(); }); });

    // 5. Frame ticks.
    if (structureDirty_) rebuildOrder();
    // The waiting components are put on or off the tick list only when input begins or ends, not
    // in each frame. This must come before the tick step, which settles the list.
    if (bool input = !input_.touches().empty() || input_.backKeyDown(); input != inputThisFrame_) {
        inputThisFrame_ = input;
        for (Component* c : inputWaiters_) relist(*c);
    }
    runPhase(PhaseTick, [&](Component& c) { guarded(c, "tick", [&] { c.onTick(); }); });

    // 6. Routines.
    scheduler_.resumeDue();

    // 7. Animation, particles, audio.
    if (structureDirty_) rebuildOrder();
    runPhase(PhaseAdvance, [&](Component& c) { guarded(c, "advance", [&] { c.onAdvance(dt); }); });

    for (std::size_t i = 0; i < advanceHooks_.size(); ++i) advanceHooks_[i].second(dt);

    // 8. Free what was destroyed.
    if (!graveyard_.empty() || !componentGraveyard_.empty()) {
        // Raw pointers to the dead are dropped first, here and by rebuildOrder() for the step
        // lists and input waiters. Freeing before that would leave them dangling.
        std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
        if (structureDirty_) rebuildOrder();
        graveyard_.clear();
        componentGraveyard_.clear();
    }

    // 9. Draw.
    if (drawer_) drawer_(*this);

    // 10. End of frame.
    scheduler_.resumeEndOfFrame();
}

}  // namespace engine
