// Screen capture: the drawn frame read back as RGB pixels, from whichever host draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"

namespace engine {

/// 8-bit RGB pixels, rows from the top, no padding: pixels.size() == width * height * 3.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

/// Where a capture reads the drawn frame from (the renderer's framebuffer, or a stand-in).
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    /// The frame as last drawn, `width` by `height` pixels, rows from the top.
    virtual RgbImage readFrame(int width, int height) = 0;
};

/// A frame of one flat colour, for headless runs where nothing is drawn.
class FlatFrameSource : public FrameSource {
  public:
    explicit FlatFrameSource(std::uint8_t r = 64, std::uint8_t g = 64, std::uint8_t b = 64)
        : rgb_{r, g, b} {}
    RgbImage readFrame(int width, int height) override;

  private:
    std::uint8_t rgb_[3];
};

class ScreenCapture : public Service {
  public:
    ScreenCapture(Engine& engine, std::unique_ptr<FrameSource> source);

    /// The whole screen at its current pixel size. Meant for the end of the frame, after drawing.
    /// Throws std::runtime_error when the screen size is not a usable image size or the source
    /// gives pixels of another size.
    RgbImage capture();

  private:
    Engine& engine_;
    std::unique_ptr<FrameSource> source_;
};

}  // namespace engine
