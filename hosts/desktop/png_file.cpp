/*
 * Writes read-back frames as PNG files and decides which are due. The constructor sorts the
 * requests by frame, and write(), called with rising frame numbers, walks them once with a cursor
 * that never goes back.
 */
#include "hosts/desktop/png_file.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace desktop {

void writePng(const std::string& file, const engine::RgbImage& image) {
    // Widened before multiplying, so a large frame cannot overflow int; 1080x1920 gives 6,220,800
    // bytes.
    const std::size_t expected =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected)
        throw std::runtime_error(file + ": the frame is not a whole RGB image (" +
                                 std::to_string(image.width) + "x" + std::to_string(image.height) +
                                 ", " + std::to_string(image.pixels.size()) + " bytes)");
    if (!stbi_write_png(file.c_str(), image.width, image.height, 3, image.pixels.data(),
                        image.width * 3))
        throw std::runtime_error(file + ": cannot write the PNG file (does its folder exist?)");
}

// The stable sort keeps requests for the same frame in the order given.
Screenshots::Screenshots(std::vector<Screenshot> shots) : shots_(std::move(shots)) {
    std::stable_sort(shots_.begin(), shots_.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.frame < b.frame; });
}

bool Screenshots::write(long long frame, const std::function<engine::RgbImage()>& read,
                        std::chrono::steady_clock::duration& spent) {
    bool written = true;
    // With requests for frames 3, 3 and 7, a call for frame 3 writes two files and stops at 7. A
    // failed file is passed too, so it is not tried again.
    for (; next_ < shots_.size() && shots_[next_].frame <= frame; ++next_) {
        if (shots_[next_].frame < frame) continue;  // a frame the run never drew
        const auto before = std::chrono::steady_clock::now();
        try {
            writePng(shots_[next_].file, read());
        } catch (const std::exception& ex) {
            std::cerr << "quindrel-desktop: " << ex.what() << "\n";
            written = false;
        }
        // Counted for a failed write as well, since that also held up the frame.
        spent += std::chrono::steady_clock::now() - before;
    }
    return written;
}

}  // namespace desktop
