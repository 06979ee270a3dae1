// The reload clip's helper: chamber and shell sounds and the round indicators shown again,
// called by the clip's animation events.
#pragma once

#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/text.hpp"

namespace quindrel {

class Prebacaj;

class RevolverScript : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "RevolverScript";

    std::vector<engine::Ref<engine::GameObject>> BulletsWithHead;
    engine::Ref<engine::Text> textColor;

    virtual void RRbulletsOff();
    virtual void CallResetBulletsFromMain();
    virtual void ResetBulletHeads();
    virtual void RRbulletsOn(int broj);
    virtual void BulletIn();
    virtual void revCloseChamber();
    virtual void revOpenChamber();
    virtual void ShellDrop();

  protected:
    void onStart() override;

  private:
    engine::Ref<engine::AudioSource> bulletIn;
    engine::Ref<engine::AudioSource> Shelldrop;
    engine::Ref<engine::AudioSource> revclosechamber;
    engine::Ref<engine::AudioSource> revOpenchamber;
    engine::Ref<Prebacaj> prebacaj;
};

}  // namespace quindrel
