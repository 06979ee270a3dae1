/*
 * Converts packed RGB pixels to JPEG bytes and back through libjpeg-turbo's TurboJPEG calls. Each
 * function opens a codec handle for that one call, holds image sides to the same limit, and turns
 * a failing return code into an exception that carries the library's message. The handle and the
 * encoder's output buffer are owned by unique_ptrs, so they are freed when a later step throws.
 */
#include "engine/app/jpeg.hpp"

#include <turbojpeg.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Keeps the int arithmetic in range: a row is at most 16384 * 3 = 49152 bytes and a whole image
// 805306368, below 2^31.
constexpr int kMaxSide = 16384;

struct HandleDeleter {
    void operator()(void* h) const { tjDestroy(static_cast<tjhandle>(h)); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

// TurboJPEG allocates the output buffer itself, so it must go back through tjFree, not delete.
struct BufferDeleter {
    void operator()(unsigned char* p) const { tjFree(p); }
};

std::string errorOf(tjhandle h) {
    return tjGetErrorStr2(h);
}

}  // namespace

std::vector<std::uint8_t> encodeJpeg(std::span<const std::uint8_t> rgb, int width, int height,
                                     int quality) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("encodeJpeg: image size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is out of range");
    if (rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        throw std::invalid_argument("encodeJpeg: " + std::to_string(rgb.size()) +
                                    " bytes are not " + std::to_string(width) + "x" +
                                    std::to_string(height) + " RGB pixels");
    if (quality < 1 || quality > 100)
        throw std::invalid_argument("encodeJpeg: quality " + std::to_string(quality) +
                                    " is outside 1..100");
    Handle h(tjInitCompress());
    if (!h) throw std::runtime_error("encodeJpeg: cannot start the encoder");
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A null `out` makes the library allocate the buffer and report its length in `size`. The
    // pitch is width * 3 because rows carry no padding.
    int rc = tjCompress2(static_cast<tjhandle>(h.get()), rgb.data(), width, width * 3, height,
                         TJPF_RGB, &out, &size, TJSAMP_420, quality, 0);
    // Takes ownership before rc is tested, so a buffer left by a failed call is freed as well.
    std::unique_ptr<unsigned char, BufferDeleter> owned(out);
    if (rc != 0) throw std::runtime_error("encodeJpeg: " + errorOf(static_cast<tjhandle>(h.get())));
    return std::vector<std::uint8_t>(out, out + size);
}

RgbImage decodeJpeg(std::span<const std::uint8_t> jpeg) {
    Handle h(tjInitDecompress());
    if (!h) throw std::runtime_error("decodeJpeg: cannot start the decoder");
    tjhandle th = static_cast<tjhandle>(h.get());
    int w = 0, hgt = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(th, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &hgt,
                            &subsamp, &colorspace) != 0)
        throw std::runtime_error("decodeJpeg: not a JPEG image: " + errorOf(th));
    // The sides come from the file's header, so they are bounded before they decide how much
    // memory to allocate.
    if (w < 1 || hgt < 1 || w > kMaxSide || hgt > kMaxSide)
        throw std::runtime_error("decodeJpeg: image size " + std::to_string(w) + "x" +
                                 std::to_string(hgt) + " is out of range");
    RgbImage image{w, hgt, std::vector<std::uint8_t>(static_cast<size_t>(w) * hgt * 3)};
    if (tjDecompress2(th, jpeg.data(), static_cast<unsigned long>(jpeg.size()), image.pixels.data(),
                      w, w * 3, hgt, TJPF_RGB, 0) != 0)
        throw std::runtime_error("decodeJpeg: " + errorOf(th));
    return image;
}

}  // namespace engine
