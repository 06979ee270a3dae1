// JPEG encoding of RGB pixels (and decoding, to check what was written).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/app/screen_capture.hpp"

namespace engine {

/// Encodes `width` x `height` RGB pixels (rows from the top) at `quality` 1..100 into a JPEG
/// file's bytes. Throws std::invalid_argument when the sizes do not match the pixels or the
/// quality is out of range, std::runtime_error when the encoder fails.
std::vector<std::uint8_t> encodeJpeg(std::span<const std::uint8_t> rgb, int width, int height,
                                     int quality);
inline std::vector<std::uint8_t> encodeJpeg(const RgbImage& image, int quality) {
    return encodeJpeg(image.pixels, image.width, image.height, quality);
}

/// Decodes a JPEG file's bytes into RGB pixels; throws std::runtime_error on bad data.
RgbImage decodeJpeg(std::span<const std::uint8_t> jpeg);

}  // namespace engine
