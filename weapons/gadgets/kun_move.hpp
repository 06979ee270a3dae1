// The part mover: a touch on a part sends it to its other position in 0.5 s, hiding a companion
// object while it moves.
#pragma once

#include "engine/core/engine.hpp"

namespace quindrel {

class Kun_Move : public engine::ScriptComponent {
  public:
    /// Its tick looks at the frame's touches only: it sleeps through frames without one.
    Kun_Move() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "Kun Move";

    /// Companion object, hidden while the part moves; may be empty.
    engine::Ref<engine::GameObject> dugme;
    engine::Ref<engine::GameObject> item1;
    engine::Vec3 startPos1{0};
    engine::Vec3 endPos1{0};
    /// The part is at endPos1 or on its way there; set in the scene, it moves there at start.
    bool isOn1 = false;

    virtual void ObjectOne();
    virtual engine::Routine MoveObject(engine::Ref<engine::GameObject> object,
                                       engine::Vec3 startPos, engine::Vec3 endPos, float time);

    bool locked() const { return disableM; }

  protected:
    void onStart() override;
    void onTick() override;

  private:
    engine::Routine DisableClick();
    void showCompanion(bool on);

    bool disableM = false;
};

}  // namespace quindrel
