// A screen-space canvas: the root of a UI, scaled from its reference resolution to the screen.
#pragma once

#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_kind.hpp"

namespace engine {

class Registry;

/// Covers the whole screen. With ScaleWithScreenSize, a layout made for the reference resolution
/// is scaled to the screen: matchWidthOrHeight 0 keeps the width's proportion, 1 the height's,
/// in between a blend in log space; Expand and Shrink scale so the reference fits inside or
/// covers the screen; ShortSide scales by the screen's short side over the reference's, so that a
/// layout keeps its size when the screen turns. ConstantPixelSize uses scaleFactor as it is.
/// Canvases with a higher sortingOrder are drawn above and take touches first.
/// Each frame at step 4 the canvases hand this frame's touches to the controls (see UiPointer).
class Canvas : public Component {
  public:
    static constexpr std::string_view kType = "Canvas";

    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class MatchMode { MatchWidthOrHeight, Expand, Shrink, ShortSide };

    static constexpr std::uint8_t kKind = UiKindCanvas;
    using KindOf = Canvas;
    Canvas() {
        setPhases(PhaseUi);
        addKinds(kKind);
    }

    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode m) { scaleMode_ = m; }
    MatchMode matchMode() const { return matchMode_; }
    void setMatchMode(MatchMode m) { matchMode_ = m; }
    Vec2 referenceResolution() const { return referenceResolution_; }
    /// Components of zero or less are ignored (scale 1 on that axis).
    void setReferenceResolution(Vec2 r) { referenceResolution_ = r; }
    float matchWidthOrHeight() const { return match_; }
    /// Clamped to 0..1.
    void setMatchWidthOrHeight(float m);
    /// The factor used by ConstantPixelSize.
    float constantScaleFactor() const { return constantScale_; }
    void setConstantScaleFactor(float s) { constantScale_ = s; }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    /// The camera that draws this canvas; unset, the canvas lies over every camera's picture.
    /// While that camera is switched off (or its object inactive), the canvas is neither drawn
    /// nor touched: a capture without the on-screen controls switches their camera off.
    Ref<Camera> camera;
    /// Drawn and touchable this frame (see `camera`).
    bool shown() const;

    /// Pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    /// The screen clear of its safe insets (notches, rounded corners), in pixels: what the
    /// canvas lays its children out in.
    Rect screenRect() const;
    /// The screen size in canvas units.
    Vec2 size() const;
    /// Not inside another canvas: it has a screen of its own and takes part in sorting.
    bool isRootCanvas() const;

  protected:
    void onUiEvents() override;

  private:
    friend void registerUi(Registry&);

    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    MatchMode matchMode_ = MatchMode::MatchWidthOrHeight;
    Vec2 referenceResolution_{1080, 1920};
    float match_ = 0;
    float constantScale_ = 1;
    int sortingOrder_ = 0;
};

}  // namespace engine
