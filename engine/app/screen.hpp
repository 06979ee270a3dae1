// The screen service: size in pixels, orientation mode and the auto-rotation permissions.
#pragma once

#include <string_view>

#include "engine/core/engine.hpp"

namespace engine {

enum class ScreenOrientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

std::string_view orientationName(ScreenOrientation o);

/// The state a screen starts in; which orientations auto-rotation may choose is the app's choice.
struct ScreenSettings {
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    bool autorotateToPortrait = true;
    bool autorotateToPortraitUpsideDown = false;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = false;
};

/// Width and height are the engine's screenSize(). A fixed orientation and the size agree: setting
/// a landscape orientation on a portrait screen turns the size, and a size of the other shape turns
/// a fixed orientation (portrait when height >= width). Under AutoRotation the mode stays as asked.
/// Every change is traced as `screen`.
class Screen : public Service {
  public:
    explicit Screen(Engine& engine, ScreenSettings settings = {});

    int width() const;
    int height() const;
    /// Sets the engine's screen size (a window resized, a phone turned). Throws
    /// std::invalid_argument unless both are positive.
    void setSize(int width, int height);

    ScreenOrientation orientation() const { return orientation_; }
    void setOrientation(ScreenOrientation orientation);

    bool autorotateToPortrait() const { return allow_[0]; }
    bool autorotateToPortraitUpsideDown() const { return allow_[1]; }
    bool autorotateToLandscapeLeft() const { return allow_[2]; }
    bool autorotateToLandscapeRight() const { return allow_[3]; }
    void setAutorotateToPortrait(bool on) { setAllowed(0, on); }
    void setAutorotateToPortraitUpsideDown(bool on) { setAllowed(1, on); }
    void setAutorotateToLandscapeLeft(bool on) { setAllowed(2, on); }
    void setAutorotateToLandscapeRight(bool on) { setAllowed(3, on); }

  private:
    void setAllowed(int which, bool on);
    void traceState();

    Engine& engine_;
    ScreenOrientation orientation_;
    bool allow_[4];
};

}  // namespace engine
