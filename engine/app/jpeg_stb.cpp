// JPEG encoding where libjpeg-turbo is not built (the web): stb's baseline encoder. It decodes
// nothing: decoding serves only to check what was written, on the desktop.
#include <stb_image_write.h>

#include <stdexcept>
#include <string>

#include "engine/app/jpeg.hpp"

namespace engine {

namespace {
constexpr int kMaxSide = 16384;

// stb delivers the file in pieces, so each call adds to the end of the vector behind `context`.
// The bytes are copied at once because `data` is the encoder's own buffer.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<std::uint8_t> encodeJpeg(std::span<const std::uint8_t> rgb, int width, int height,
                                     int quality) {
    // stb gets a bare pointer and no length, so this comparison is what keeps it from reading past
    // the pixels: a 2x2 image must bring exactly 12 bytes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        throw std::invalid_argument("encodeJpeg: " + std::to_string(rgb.size()) +
                                    " bytes are not " + std::to_string(width) + "x" +
                                    std::to_string(height) + " RGB pixels");
    if (quality < 1 || quality > 100)
        throw std::invalid_argument("encodeJpeg: quality " + std::to_string(quality) +
                                    " is outside 1..100");
    std::vector<std::uint8_t> out;
    // The 3 is the number of components per pixel. A zero return means failure, and whatever was
    // already appended to `out` is dropped by the throw.
    if (!stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), quality))
        throw std::runtime_error("encodeJpeg: the encoder failed");
    return out;
}

// Throws whatever the input, so callers link in this build but cannot read a JPEG back.
RgbImage decodeJpeg(std::span<const std::uint8_t>) {
    throw std::runtime_error("decodeJpeg: this build has no JPEG decoder");
}

}  // namespace engine

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
