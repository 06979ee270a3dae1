// The base of the controls that the pointer reaches: pressing, dragging, clicking, interactable.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui_kind.hpp"

namespace engine {

class Registry;

/// Something under a finger that reacts to it: a selectable control or a scroll view. The
/// pointer (UiPointer) calls these; a control that is not interactable is not called at all.
class Control : public Component {
  public:
    static constexpr std::uint8_t kKind = UiKindControl;
    using KindOf = Control;
    Control() { addKinds(kKind); }
    /// Whether the pointer may act on it now.
    virtual bool interactableNow() const { return isActiveAndEnabled(); }
    /// Drags go to the nearest control that handles them at or above the touched object.
    virtual bool handlesDrag() const { return false; }
    /// Whether a drag starts only once the finger has moved a few pixels (scroll views), or at
    /// the press (sliders, scroll bars).
    virtual bool dragNeedsThreshold() const { return true; }

  protected:
    friend class UiPointer;

    /// Pressed: presses go to the nearest Selectable at or above the touched object.
    virtual void pointerDown(Vec2 /*screen*/) {}
    /// Pressed and released over the same control.
    virtual void pointerClick() {}
    virtual void beginDrag(Vec2 /*screen*/) {}
    virtual void drag(Vec2 /*screen*/, Vec2 /*deltaPixels*/) {}
    virtual void endDrag(Vec2 /*screen*/) {}
};

/// A control with an interactable switch (button, toggle, slider, scroll bar). A control that is
/// not interactable still covers what lies below it, so touches do not fall through it.
class Selectable : public Control {
  public:
    static constexpr std::uint8_t kKind = UiKindSelectable;
    using KindOf = Selectable;
    Selectable() { addKinds(kKind); }
    bool interactable() const { return interactable_; }
    /// Traces `interactable` when the state changes.
    void setInteractable(bool on);
    bool interactableNow() const override { return interactable_ && isActiveAndEnabled(); }
    /// Whether a finger that went down on it is still held (its pressed look).
    bool pressed() const;

  protected:
    /// Whether trace lines may be written: the component is in the running world.
    bool inWorld() const;
    /// Traces `control` with this control's type and a value (JSON text).
    void traceState(std::string_view json) const;
    /// A float as JSON in its own shortest form (0.3, not the double it widens to).
    static std::string jsonNumber(float v);

  private:
    friend void registerUi(Registry&);
    bool interactable_ = true;
};

}  // namespace engine
