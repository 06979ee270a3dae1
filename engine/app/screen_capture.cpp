/*
 * Reads back the drawn frame at the engine's current screen size. capture() rounds and bounds that
 * size, asks its FrameSource for the pixels, and checks the image before returning it.
 * FlatFrameSource fills the frame with one colour and needs no renderer.
 */
#include "engine/app/screen_capture.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Larger than any screen, small enough that width * height * 3 cannot overflow.
constexpr int kMaxSide = 16384;

}  // namespace

// Relies on the caller for sensible sides, as capture() ensures. A 2x1 frame has a count of 2 and
// fills 6 bytes.
RgbImage FlatFrameSource::readFrame(int width, int height) {
    RgbImage image{width, height, {}};
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    image.pixels.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        image.pixels[i * 3 + 0] = rgb_[0];
        image.pixels[i * 3 + 1] = rgb_[1];
        image.pixels[i * 3 + 2] = rgb_[2];
    }
    return image;
}

ScreenCapture::ScreenCapture(Engine& engine, std::unique_ptr<FrameSource> source)
    : engine_(engine), source_(std::move(source)) {
    if (!source_) throw std::invalid_argument("ScreenCapture needs a frame source");
}

RgbImage ScreenCapture::capture() {
    Vec2 size = engine_.screenSize();
    long w = std::lround(size.x), h = std::lround(size.y);
    // Tested after rounding and before the casts to int: a side of 0.4 becomes 0 and is refused.
    if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide))
        throw std::runtime_error("cannot capture a screen of " + std::to_string(size.x) + "x" +
                                 std::to_string(size.y) + " pixels");
    RgbImage image = source_->readFrame(static_cast<int>(w), static_cast<int>(h));
    // The byte count is checked as well as the sides, because users of RgbImage count on width *
    // height * 3 bytes.
    if (image.width != w || image.height != h ||
        image.pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 3)
        throw std::runtime_error("the frame source gave " + std::to_string(image.width) + "x" +
                                 std::to_string(image.height) + " pixels (" +
                                 std::to_string(image.pixels.size()) + " bytes) for a " +
                                 std::to_string(w) + "x" + std::to_string(h) + " screen");
    return image;
}

}  // namespace engine
