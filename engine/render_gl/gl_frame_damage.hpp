// What changed on the screen since the last frame: the planned quads of two frames compared
// segment by segment, and the pixels that may differ gathered into a few rectangles.
#pragma once

#include <vector>

#include "engine/render_gl/gl_quad_batch.hpp"

namespace engine {

class GlFrameDamage {
  public:
    /// The most rectangles a frame is drawn in; more are joined.
    static constexpr std::size_t kMostRects = 4;

    /// The rectangles, apart from each other, outside which `now` shows what the last frame
    /// compared showed: the whole screen when `whole` is set, for the first frame or at a new
    /// screen size; none when nothing changed. Keeps `now` (left emptied) for the next frame.
    std::vector<PixelRect> compare(GlPlan& now, bool whole);
    /// The next frame is compared with nothing: drawn whole.
    void forget() { held_ = false; }

  private:
    GlPlan last_;
    bool held_ = false;
};

/// `boxes` joined into at most `most` rectangles that share no pixel, covering them all.
std::vector<PixelRect> joinBoxes(std::vector<PixelRect> boxes, std::size_t most);

}  // namespace engine
