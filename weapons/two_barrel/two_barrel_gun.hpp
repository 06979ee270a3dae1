// The two-barrel break-open gun: a touch on the gun opens or closes the barrels, a touch on a
// cartridge of the open gun takes it out or puts it back, and the count of cartridges follows.
#pragma once

#include <string>

#include "engine/animation/animation.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/text.hpp"

namespace quindrel {

class SpecialGun : public engine::ScriptComponent {
  public:
    /// Its tick looks at the frame's touches only: it sleeps through frames without one.
    SpecialGun() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "SpecialGun";
    /// Cartridges the gun holds, one a barrel.
    static constexpr int kBarrels = 2;

    engine::Ref<engine::GameObject> shell1;
    engine::Ref<engine::GameObject> shell2;
    engine::Ref<engine::GameObject> zrno1;
    engine::Ref<engine::GameObject> zrno2;
    engine::Ref<engine::GameObject> bullet1;
    engine::Ref<engine::GameObject> bullet2;

    virtual engine::Routine PlayAnim();
    virtual engine::Routine myWait();
    virtual engine::Routine CreateBullet1();
    virtual engine::Routine CreateBullet2();

    bool open() const { return isOpen; }
    bool closing() const { return isClosing; }
    bool out(int cartridge) const { return cartridge == 1 ? ejected1 : ejected2; }
    bool locked() const { return !delay; }

    /// The barrels open on a fired cartridge: its hull is thrown clear, the chamber shows empty
    /// and a fresh cartridge comes to the breech as after a touch. The hull was counted off
    /// when it fired, so it is not counted off again.
    void throwSpent(int cartridge);
    /// Sets the count of live cartridges in the gun and writes it on the label.
    void setCount(int count);

  protected:
    void onStart() override;
    void onTick() override;

  private:
    /// A touch on cartridge 1 or 2 of the open gun: out when it is in, back in when it is out.
    void touchCartridge(int cartridge);
    /// Puts a cartridge that is out back into its barrel and counts it.
    void load(int cartridge);
    engine::Routine freshCartridge(int cartridge);
    /// Plays a clip of an object's animation player; one the scene lacks is skipped, so that a
    /// cartridge's routine always ends.
    void play(const engine::Ref<engine::GameObject>& object, const std::string& clip);

    engine::Ref<engine::Animation> anim;
    bool delay = true;
    bool isOn = true;
    float animLenght = 0;
    bool isOpen = false;
    engine::Ref<engine::Text> text;
    bool ejected1 = false;
    bool ejected2 = false;
    bool isFinished1 = true;
    bool isFinished2 = true;
    /// The cartridge taken out is a fired one, already off the count.
    bool spent1 = false;
    bool spent2 = false;
    /// The closing sequence runs: the cartridges and the gun take no touch until it has closed.
    bool isClosing = false;
};

}  // namespace quindrel
