/*
 * Checks that a frame is a complete RGB image and writes it as a PNG file through stb_image_write,
 * turning failure into an exception.
 */
#include "hosts/desktop/png_file.hpp"

#include <stb_image_write.h>

#include <stdexcept>

namespace desktop {

void writePng(const std::string& file, const engine::RgbImage& image) {
    // Widened before multiplying, so a large image does not overflow int.
    const std::size_t expected =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected)
        throw std::runtime_error(file + ": the frame is not a whole RGB image (" +
                                 std::to_string(image.width) + "x" + std::to_string(image.height) +
                                 ", " + std::to_string(image.pixels.size()) + " bytes)");
    // Rows are packed without padding, so the stride is three bytes per pixel; stb returns 0 on
    // failure.
    if (!stbi_write_png(file.c_str(), image.width, image.height, 3, image.pixels.data(),
                        image.width * 3))
        throw std::runtime_error(file + ": cannot write the PNG file (does its folder exist?)");
}

}  // namespace desktop
