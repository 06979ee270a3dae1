// The grenade launcher: a touch on the ammunition loads a shell, a touch on the launcher fires it
// at the slow-motion pace, and the launcher-ammo object follows the launcher body.
#pragma once

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/text.hpp"
#include "weapons/revolver/prebacaj.hpp"

namespace quindrel {

class Launcher : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "Launcher";

    engine::Ref<engine::GameObject> okidac;
    engine::Ref<engine::GameObject> AmmunitionColider;
    engine::Ref<engine::GameObject> point;
    /// Template of a loaded shell, with the clips "launcherAmmoIn" and "ammo fire".
    engine::Ref<engine::GameObject> shellPrefab;
    /// Local x of the launcher body at rest.
    float LauncherStartPosX = 0;
    /// Height of the launcher-ammo object's raised position above its rest, in local units.
    float kolikoGore = 0;
    std::vector<engine::Ref<engine::ParticleEmitter>> particleSystemExplode;

    virtual engine::Routine Fire();
    virtual void TestAnimClone();
    virtual engine::Routine myWait();
    virtual void ShowHideGrenade(float time);
    virtual engine::Routine MoveObject(engine::Ref<engine::GameObject> object,
                                       engine::Vec3 startPos, engine::Vec3 endPos, float time);

    bool loaded() const { return isLoaded; }
    bool inFlight() const { return flying; }
    engine::Ref<engine::GameObject> shell() const { return clone; }

  protected:
    void onStart() override;
    void onTick() override;

  private:
    /// The controller's count and the rounds label follow the grenade: 0 once fired, 1 when the
    /// tray comes back with the next one.
    void countGrenades(int count);

    bool isLoaded = false;
    bool isInView = false;
    engine::Ref<Prebacaj> prebacaj;
    bool delay = true;
    engine::Ref<engine::GameObject> launcher_ammo;
    engine::Ref<engine::GameObject> launcher;
    engine::Vec3 StartPos{0};
    engine::Vec3 EndPos{0};
    bool show_once = false;
    bool hide_once = false;
    engine::Ref<engine::Camera> cameraOptions;
    engine::Ref<engine::GameObject> clone;
    /// The rounds label; optional.
    engine::Ref<engine::Text> text;
    /// A shell is on its way: a second fire touch before it lands has nothing left to fire.
    bool flying = false;
};

}  // namespace quindrel
