// The engine: the world of scene objects, the frame, scenes, services, input, trace and log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/trace.hpp"
#include "engine/input/input.hpp"

namespace engine {

/// One entry of the build list: a scene's build index is its place in the list.
struct SceneInfo {
    std::string name;
    std::string file;  // relative to the asset root
    /// What a menu shows for the scene: a title (empty: none) and a picture (empty: none).
    std::string title{};
    std::string iconAtlas{};   // sprite atlas description, relative to the asset root
    std::string iconSprite{};  // a sprite of that atlas
};

/// Builds the objects of a scene file, detached, ready to be attached. Throws on a bad file.
using SceneBuilder =
    std::function<std::vector<std::unique_ptr<GameObject>>(Engine&, const std::string& file)>;

/// Base of the platform services an engine carries (settings, audio, screen, ...).
/// How far notches and rounded corners reach into the screen from each edge, in pixels.
struct ScreenInsets {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
    bool operator==(const ScreenInsets&) const = default;
};

struct Service {
    virtual ~Service() = default;
};

enum class LogLevel { Info, Warning, Error };

namespace detail {
int nextServiceId();
/// A small number for each service type, so that finding a service is an index, not a hash.
template <class T>
int serviceId() {
    static const int id = nextServiceId();
    return id;
}
// Tags are looked up by string_view without making a string.
struct TagHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace detail

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// Runs one frame of `dt` seconds (see DESIGN.md for its ten steps).
    void frame(double dt);
    /// The frame time of the current frame.
    double deltaTime() const { return dt_; }
    /// Game time: the sum of the frame times so far.
    double time() const { return time_; }
    /// The number of the current frame; the first frame is 1.
    long long frameCount() const { return frame_; }

    /// The screen (or window) size in pixels; hosts set it, a run starts at 1080x1920.
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 pixels) { screenSize_ = pixels; }
    /// The screen's edges that controls keep clear of; none unless the host says so.
    ScreenInsets safeInsets() const { return safeInsets_; }
    void setSafeInsets(ScreenInsets insets) { safeInsets_ = insets; }

    Input& input() { return input_; }
    Trace& trace() { return trace_; }
    const Trace& trace() const { return trace_; }
    Scheduler& scheduler() { return scheduler_; }

    /// A log line: traced, and written to the log output when one is set.
    void log(std::string_view text, LogLevel level = LogLevel::Info);
    void setLogOutput(std::ostream* out) { logOut_ = out; }

    // Objects.
    /// A new root object (or child of `parent`) in the running world.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// A new object outside the world, for builders; attach() brings it in.
    std::unique_ptr<GameObject> makeDetached(std::string name);
    /// Brings a detached tree into the world under `parent` (nullptr: as a root), waking it.
    GameObject& attach(std::unique_ptr<GameObject> object, GameObject* parent = nullptr);

    /// By path of names from a root ("Canvas/menu/slider"), active objects only; a path with no
    /// slash finds the first active object of that name anywhere.
    Ref<GameObject> find(std::string_view path) const;
    /// The first active object named `name`, anywhere in the scene.
    Ref<GameObject> findByName(std::string_view name) const;
    Ref<GameObject> findWithTag(std::string_view tag) const;
    std::vector<Ref<GameObject>> findAllWithTag(std::string_view tag) const;
    /// By path from a root, inactive objects included (scene files' references).
    Ref<GameObject> findAnyByPath(std::string_view path) const;
    /// Every component of type T on active objects, in scene order.
    template <class T>
    std::vector<Ref<T>> findComponents() const;

    /// Destroys an object with its children, or a component, at once for the game; the memory
    /// is freed at the end of the frame.
    void destroy(GameObject& object);
    void destroy(Component& component);
    /// The object (a root) survives scene loads.
    void keepAcrossLoads(GameObject& object);

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // Scenes.
    void setBuildList(std::vector<SceneInfo> list) { buildList_ = std::move(list); }
    const std::vector<SceneInfo>& buildList() const { return buildList_; }
    void setSceneBuilder(SceneBuilder builder) { builder_ = std::move(builder); }
    /// Asks for the scene at `buildIndex`; it loads at the start of the next frame.
    void loadScene(int buildIndex);
    /// Asks for a scene file that may not be in the build list (index -1).
    void loadSceneFile(std::string file);
    bool isLoadingScene() const { return pending_.has; }
    /// The scene file asked for, while isLoadingScene() (a host may fetch its data first).
    const std::string& pendingSceneFile() const { return pending_.file; }
    int sceneIndex() const { return sceneIndex_; }
    const std::string& sceneName() const { return sceneName_; }
    /// The error of the last scene that failed to load, empty when it loaded.
    const std::string& sceneError() const { return sceneError_; }

    /// Where scene files and assets are read from.
    void setAssetRoot(std::string root) { assetRoot_ = std::move(root); }
    const std::string& assetRoot() const { return assetRoot_; }
    std::string assetPath(std::string_view relative) const;

    /// Step 7, after the components: a service that advances with game time (the audio mixer).
    /// Returns an id for removeAdvanceHook.
    int addAdvanceHook(std::function<void(double dt)> hook);
    void removeAdvanceHook(int id);

    /// Step 2, right before the input is sampled: a host feeding scripted input.
    void setInputFeeder(std::function<void(Engine&)> feeder) { inputFeeder_ = std::move(feeder); }
    /// Step 4, before the controls handle the pointer: a host changing controls by script.
    void setUiFeeder(std::function<void(Engine&)> feeder) { uiFeeder_ = std::move(feeder); }

    /// Step 9: draws the frame (a host's renderer).
    void setDrawer(std::function<void(Engine&)> drawer) { drawer_ = std::move(drawer); }

    // Services.
    template <class T>
    T& setService(std::unique_ptr<T> service);
    /// The installed service of type T; throws MissingReference when there is none.
    template <class T>
    T& service() const;
    template <class T>
    T* findService() const;

    /// Runs `fn` as a hook of `component`: an exception is logged with the component's type and
    /// the object's path, and the frame goes on.
    template <class Fn>
    void guarded(const Component& component, std::string_view what, Fn&& fn);

    /// Whether step 7 of this frame has passed `component`'s place (or is over).
    bool advancePassed(const Component& component) const;

    /// The scene order changed (an object or component came, went or moved).
    void markStructureChanged() {
        structureDirty_ = true;
        ++structureVersion_;
    }
    /// Changes whenever an object or component comes, goes or moves in the tree: what was
    /// gathered from the tree before is stale.
    std::uint64_t structureVersion() const { return structureVersion_; }
    /// Changes whenever an object's tag is set.
    std::uint64_t tagVersion() const { return tagVersion_; }

  private:
    friend class GameObject;
    friend class Component;
    friend class Scheduler;

    struct PendingLoad {
        bool has = false;
        int index = -1;
        std::string file;
    };

    void switchScene();
    /// Wake (the first time) and enable hooks of a component that became active; a woken one
    /// gets its enable hook only when `enableWoken`.
    void awaken(Component& c, bool enableWoken);
    void wakeTree(GameObject& root);
    void activate(GameObject& object, bool wasActive);
    void deactivateHooks(GameObject& object);
    void destroyHooks(GameObject& object);
    void destroyComponentHooks(Component& c, bool ownerWasActive);
    void rebuildOrder();
    // The per-frame lists (steps 4, 5 and 7) hold, in scene order, the components that take
    // part in the step; a component joins or leaves when one of the flags that decide it
    // changes (relist), so the loops read nothing but the components they call.
    struct PhaseList {
        std::vector<Component*> items;    // scene order
        std::vector<Component*> joining;  // joined since the list was last settled
        std::vector<Component*> merged;   // room for the next settle
        std::size_t nextJoin = 0;         // while the step runs: the first join not yet visited
        std::size_t sortedJoins = 0;      // while the step runs: joins sorted so far
        int passed = -1;                  // the last place visited (INT_MAX: the step is over)
        long long frame = 0;              // the frame of the last run
        bool leaving = false;             // some items no longer take part
    };
    bool takesPart(const Component& c, std::uint8_t phase) const;
    PhaseList& listOf(std::uint8_t phase) {
        return lists_[phase == PhaseTick ? 0 : phase == PhaseUi ? 1 : 2];
    }
    /// Puts a component on, or takes it off, the lists whose conditions it now meets or fails.
    void relist(Component& c);
    /// Drops the entries that left and merges those that joined, in scene order.
    void settle(PhaseList& list, std::uint8_t phase);
    /// Runs `call` on each component of the list in scene order, including those that join
    /// while it runs at a place not yet passed.
    template <class Call>
    void runPhase(std::uint8_t phase, Call&& call);
    /// The tag index is rebuilt, in scene order, at the first tag lookup after a change.
    void refreshTags() const;
    const std::vector<GameObject*>* tagged(std::string_view tag) const;
    void addChild(GameObject* parent, std::unique_ptr<GameObject> child);
    std::unique_ptr<GameObject> detach(GameObject& object);
    void logException(const Component& c, std::string_view what, const std::exception* e);

    double dt_ = 0;
    double time_ = 0;
    long long frame_ = 0;

    Vec2 screenSize_{1080, 1920};
    ScreenInsets safeInsets_;
    Input input_;
    Trace trace_;
    Scheduler scheduler_;
    std::ostream* logOut_ = nullptr;

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;

    bool structureDirty_ = true;
    std::uint64_t structureVersion_ = 0;
    std::vector<Component*> order_;         // every component, scene order
    PhaseList lists_[3];                    // tick, UI events, advance
    std::vector<Component*> inputWaiters_;  // they tick in frames with input only
    bool inputThisFrame_ = false;
    std::vector<Component*> pendingStart_, startScratch_;

    // Every object in the world by tag, in scene order, inactive ones included.
    mutable std::unordered_map<std::string, std::vector<GameObject*>, detail::TagHash,
                               std::equal_to<>>
        tagIndex_;
    mutable bool tagsDirty_ = true;
    std::uint64_t tagVersion_ = 0;

    std::vector<SceneInfo> buildList_;
    SceneBuilder builder_;
    PendingLoad pending_;
    int sceneIndex_ = -1;
    std::string sceneName_;
    std::string sceneError_;
    std::string assetRoot_ = ".";

    std::function<void(Engine&)> drawer_;
    std::function<void(Engine&)> inputFeeder_;
    std::function<void(Engine&)> uiFeeder_;
    std::vector<std::pair<int, std::function<void(double)>>> advanceHooks_;
    int nextHookId_ = 1;
    std::vector<std::unique_ptr<Service>> services_;  // by detail::serviceId
    std::vector<int> serviceOrder_;  // ids as installed, to remove them newest first
};

template <class T>
std::vector<Ref<T>> Engine::findComponents() const {
    std::vector<Ref<T>> out;
    for (const auto& root : roots_) {
        auto part = root->getComponentsInChildren<T>(false);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <class T>
T& Engine::setService(std::unique_ptr<T> service) {
    T& ref = *service;
    const auto id = static_cast<std::size_t>(detail::serviceId<T>());
    if (id >= services_.size()) services_.resize(id + 1);
    if (!services_[id]) serviceOrder_.push_back(static_cast<int>(id));
    services_[id] = std::move(service);
    return ref;
}

template <class T>
T* Engine::findService() const {
    const auto id = static_cast<std::size_t>(detail::serviceId<T>());
    return id < services_.size() ? static_cast<T*>(services_[id].get()) : nullptr;
}

template <class T>
T& Engine::service() const {
    if (T* s = findService<T>()) return *s;
    throw MissingReference(std::string("no service installed: ") + typeid(T).name());
}

template <class Fn>
void Engine::guarded(const Component& component, std::string_view what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        logException(component, what, &e);
    } catch (...) {
        logException(component, what, nullptr);
    }
}

}  // namespace engine
