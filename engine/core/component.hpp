// Components: what a scene object is made of. Script components (game code) override the hooks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Engine;
class GameObject;

/// The frame steps a component takes part in, besides its hooks.
enum Phase : std::uint8_t {
    PhaseTick = 1,     // onTick, step 5 (script components)
    PhaseUi = 2,       // onUiEvents, step 4 (UI canvases)
    PhaseAdvance = 4,  // onAdvance(dt), step 7 (animation, particles, audio)
};

class Component {
  public:
    Component() = default;
    /// A copy (of a template object) takes the settings, not the identity or the life cycle.
    Component(const Component& other)
        : enabled_(other.enabled_),
          typeName_(other.typeName_),
          phases_(other.phases_),
          kinds_(other.kinds_),
          waitsForInput_(other.waitsForInput_) {}
    Component& operator=(const Component&) = delete;
    /// Handles that outlive the component (the engine freed without destroying it) test empty.
    virtual ~Component() { life_->alive = false; }

    GameObject& gameObject() const { return *owner_; }
    Engine& engine() const;
    /// The name under which the type is registered ("particle sound").
    std::string_view typeName() const { return typeName_; }
    /// "TYPE on 'PATH'", for messages.
    std::string describe() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }
    /// Whether step 7 calls onAdvance (not resting: see setAdvancing).
    bool advancing() const { return !resting_; }
    virtual bool isScript() const { return false; }
    /// Bits a family of components sets so that it is found without a cast (UiKind).
    std::uint8_t kinds() const { return kinds_; }

    template <class Self>
    Ref<Self> refAs(Self* self) const {
        return Ref<Self>(self, life_);
    }

    /// Starts a routine hosted by this component: its first step runs now, inside this call.
    /// Throws std::logic_error when the object is inactive or the component destroyed.
    RoutineRef startRoutine(Routine routine);
    void stopRoutine(RoutineRef routine);
    /// Ends every routine this component hosts.
    void stopAllRoutines();

    /// Called for each particle of an emitter on this object that hits a collider.
    virtual void onParticleCollision(GameObject& /*other*/) {}
    /// Called after a scene finished loading, with its build index (-1 for a file not listed).
    virtual void onSceneLoaded(int /*buildIndex*/) {}

  protected:
    virtual void onWake() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onTick() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onUiEvents() {}
    virtual void onAdvance(double /*dt*/) {}
    /// The object's world pose went stale (it or a parent moved), for components that watch.
    virtual void onMoved() {}
    /// Writes the trace line for setEnabled; renderers write their own kind.
    virtual void traceEnabled(bool on);

    void setPhases(std::uint8_t phases) { phases_ = phases; }
    /// Takes the component off the frame-tick list (it has nothing to do each frame).
    void leaveTickList();
    /// Ticks only in frames in which a world touch is under way (`Input::touches()` holds one)
    /// or the back key went down: for a script whose tick does nothing without them.
    void tickOnInputOnly();
    /// Off (false) while the component has nothing to advance (an emitter with no particle, an
    /// animator at rest): step 7 passes it over until it is set on again. Set on during a frame,
    /// it advances in that frame's step 7 unless that step has already passed its place.
    void setAdvancing(bool on);
    void addKinds(std::uint8_t bits) { kinds_ |= bits; }
    /// Whether onMoved is called (a collider in a world watches its pose).
    void watchMoves(bool on);

  private:
    friend class Engine;
    friend class GameObject;

    GameObject* owner_ = nullptr;
    // The engine's per-frame lists: this component's place in scene order (-1 until the lists
    // are next made), the phases in which it runs now, and the lists that hold an entry for it.
    // Read by the frame's loops: kept in the first bytes, with the virtual table's pointer.
    int order_ = -1;
    std::uint8_t listed_ = 0;
    std::uint8_t queued_ = 0;
    LifeToken life_ = std::make_shared<LifeState>();
    bool enabled_ = true;
    bool woken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    std::string_view typeName_ = "Component";
    std::uint8_t phases_ = 0;
    std::uint8_t kinds_ = 0;
    bool watchesMoves_ = false;
    bool resting_ = false;        // off the advance list (setAdvancing(false))
    bool waitsForInput_ = false;  // ticks only in frames with input (tickOnInputOnly)
};

/// The base of game code: a component that ticks every frame and receives every hook.
class ScriptComponent : public Component {
  public:
    ScriptComponent() { setPhases(PhaseTick); }
    bool isScript() const override { return true; }

  protected:
    /// A script without a frame tick of its own costs nothing each frame: it leaves the tick
    /// list at its first tick.
    void onTick() override { leaveTickList(); }
};

}  // namespace engine
