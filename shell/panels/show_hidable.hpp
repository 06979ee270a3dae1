// Panels that come and go with an animation: showing exactly while their own object is active.
#pragma once

#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/scene/registry.hpp"

namespace quindrel {

/// A panel shown while showing or hidden while hidden: the caller asked for a change that the
/// panel's state does not allow.
class InvalidOperation : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

/// 0 and 1: on screen or coming on; 2: leaving, still on screen; 3: off.
enum class ShowState : int { ShowAnimation = 0, Show = 1, HideAnimation = 2, Hide = 3 };

class IShowHideable {
  public:
    virtual ~IShowHideable() = default;
    virtual bool Showing() const = 0;
    virtual ShowState CurrentShowState() const = 0;
    virtual void Show(bool animate, std::function<void()> onFinished) = 0;
    virtual void Hide(bool animate, std::function<void()> onFinished) = 0;
};

class ShowHidable : public engine::ScriptComponent, public IShowHideable {
  public:
    static constexpr std::string_view kType = "ShowHidable";

    /// The own active flag of the panel's object (not whether its parents are active).
    bool Showing() const final;
    ShowState CurrentShowState() const final { return currentShowState; }
    /// Throws InvalidOperation when the panel's object is already active.
    void Show(bool animate, std::function<void()> completed) override;
    /// Throws InvalidOperation when the panel's object is inactive.
    void Hide(bool animate, std::function<void()> completed) override;

  protected:
    friend void registerShell(engine::Registry&);

    inline static const int SHOW_HASH = engine::Animator::stringToHash("Show");
    inline static const int HIDE_HASH = engine::Animator::stringToHash("Hide");

    void setShowing(bool value);
    void setCurrentShowState(ShowState value);
    virtual void OnShowCompleted() {}
    virtual void OnHideCompleted() {}
    void onEnable() override;
    void onDisable() override;

    engine::Ref<engine::Animator> anim;
    std::vector<engine::Ref<engine::GameObject>> dependObjects;
    ShowState currentShowState = ShowState::Hide;

  private:
    /// The animator's layer-0 state is `hash` at 0.99 of its normalized time or more.
    bool reached(int hash) const;
};

}  // namespace quindrel
