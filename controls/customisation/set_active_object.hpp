// Alternative objects shown by a stored arrangement code, and an on/off switch for one object.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace quindrel {

class SetActiveObject : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "SetActiveObject";

    std::string ImeObjekta = "neki go";
    std::vector<engine::Ref<engine::GameObject>> GmTarget;  ///< index 0 to 4; entries may be empty

    /// Stores `broj` under ImeObjekta; shown at the next load.
    virtual void SaveGM(int broj);
    /// Switches `gm` over (on when it is off, off when it is on) and stores 1 (on) or 2 (off).
    virtual void OnOff(engine::GameObject& gm);

  protected:
    void onWake() override;

  private:
    /// Switches target `index` when it is there.
    void set(std::size_t index, bool on);

    bool isOn = false;
};

}  // namespace quindrel
