// A chosen camouflage: which of the scene's sprites its object shows, kept in the settings store.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace quindrel {

/// Shows its choice on its object's sprite renderer, or on its UI image (the menu's preview).
class SaveCamo : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "SaveCamo";

    int brojPuske = 0;  ///< which of the nine keys (0 to 8) is used
    std::vector<std::string> sprites;

    /// The operation "SaveCamo": shows sprite `broj` and stores it. An index outside `sprites`
    /// changes and stores nothing (a warning).
    virtual void SaveCamo_(int broj);

  protected:
    void onStart() override;

  private:
    /// Shows sprites[index]; false (a warning) when the index lies outside them or the object
    /// has nothing to show a sprite on.
    bool show(int index);
    /// The key in use; empty (a warning) when brojPuske lies outside 0 to 8.
    std::string key();

    std::array<std::string, 9> ImePuske{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    int broj = 0;
};

}  // namespace quindrel
