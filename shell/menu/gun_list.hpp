// The menu's list of guns, one entry per scene of the build after the menu, made when it wakes.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "shell/loading/start_scene_cs.hpp"
#include "shell/panels/show_hidable.hpp"

namespace quindrel {

/// Each entry is a copy of `entry` (inactive in the scene) under `content`, named after its
/// scene: its "label" shows the scene's title (its name when it has none), its "icon" the
/// scene's picture (switched off when it has none), its button opens the scene through `loader`
/// (behind the loading overlay, keeping the list's position; at once when there is none), and its
/// "customise" button opens the section of `customPanel` named after the scene ("guns/NAME")
/// (switched off when there is no such child).
/// The entries fill the rows of a grid: as many side by side as their width fits into the
/// content's (one in portrait, more on a wide screen), `spacing` from one row to the next. When
/// the screen turns the grid is laid out again and the list keeps its scroll position, the same
/// share of the way down.
class GunList : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "GunList";

    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::GameObject> entry;
    engine::Ref<ShowHidable> customPanel;
    engine::Ref<StartSceneCS> loader;
    float spacing = 260;  ///< canvas units from one row to the next

    /// Shows the customisation of the gun whose scene is called `name`.
    virtual void Customise(const std::string& name);
    virtual void CloseCustomise();

    /// Entries side by side in the grid as it is laid out now.
    int columns() const { return columns_; }

  protected:
    void onWake() override;
    void onTick() override;

  private:
    void layOut();

    std::vector<engine::Ref<engine::RectTransform>> entries_;
    int columns_ = 0;
    float laidOutWidth_ = -1;  // the content's width the grid was laid out for
    // The list's vertical scroll position at the last tick; none before the first.
    float position_ = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace quindrel
