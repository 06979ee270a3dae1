/*
 * Checks the path from a captured frame to JPEG bytes and back, and the errors for unusable input.
 * Frames come from a frame source behind the capture service, which must refuse a frame whose
 * pixel count does not fit the screen. JPEG loses detail, so colours are compared within limits,
 * while sizes must match exactly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/app/headless_app.hpp"
#include "engine/app/jpeg.hpp"

namespace {

TEST(Capture, AFrameEncodedAsJpegDecodesAtTheScreensSize) {
    engine::Engine eng;
    engine::installHeadlessApp(eng, {});
    eng.service<engine::Screen>().setSize(216, 384);

    engine::RgbImage frame = eng.service<engine::ScreenCapture>().capture();
    ASSERT_EQ(frame.width, 216);
    ASSERT_EQ(frame.height, 384);
    ASSERT_EQ(frame.pixels.size(), 216u * 384u * 3u);

    std::vector<std::uint8_t> jpeg = engine::encodeJpeg(frame, 75);
    // Guards the indexing below, which reads two bytes at each end.
    ASSERT_GE(jpeg.size(), 4u);
    // A JPEG stream starts with the marker FF D8 and ends with FF D9.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);

    engine::RgbImage back = engine::decodeJpeg(jpeg);
    EXPECT_EQ(back.width, 216);
    EXPECT_EQ(back.height, 384);
    ASSERT_EQ(back.pixels.size(), frame.pixels.size());
    // Sampling keeps the check quick. The step 997 is not a multiple of 3, so the samples move
    // through all three colour channels: byte 0 is red, 997 green and 1994 blue.
    for (size_t i = 0; i < back.pixels.size(); i += 997)
        EXPECT_LE(std::abs(back.pixels[i] - frame.pixels[i]), 3) << "byte " << i;
}

// A pattern whose left and right halves differ shows that rows and channels keep their places.
TEST(Jpeg, KeepsWhereColoursAre) {
    const int w = 64, h = 32;
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(y * w + x) * 3];
            p[0] = x < w / 2 ? 250 : 10;
            p[1] = 10;
            p[2] = x < w / 2 ? 10 : 250;
        }
    engine::RgbImage back = engine::decodeJpeg(engine::encodeJpeg(rgb, w, h, 90));
    // Three bytes per pixel, row by row: `at(60, 16, 2)` reads byte (16 * 64 + 60) * 3 + 2 = 3254.
    auto at = [&](int x, int y, int c) { return back.pixels[(y * w + x) * 3 + c]; };
    // The sampled columns lie well away from the colour edge at x = 32, where compression blurs
    // the two halves.
    EXPECT_GT(at(4, 16, 0), 200);
    EXPECT_LT(at(4, 16, 2), 60);
    EXPECT_LT(at(60, 16, 0), 60);
    EXPECT_GT(at(60, 16, 2), 200);
}

TEST(Jpeg, BadInputIsAClearError) {
    std::vector<std::uint8_t> rgb(4 * 4 * 3, 100);
    // The 48 bytes hold 4 x 4 pixels, but 4 x 5 would need 60.
    EXPECT_THROW(engine::encodeJpeg(rgb, 4, 5, 75), std::invalid_argument);
    EXPECT_THROW(engine::encodeJpeg(rgb, 0, 0, 75), std::invalid_argument);
    EXPECT_THROW(engine::encodeJpeg(rgb, 4, 4, 0), std::invalid_argument);
    EXPECT_THROW(engine::encodeJpeg(rgb, 4, 4, 101), std::invalid_argument);

    std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_THROW(engine::decodeJpeg(garbage), std::runtime_error);
    EXPECT_THROW(engine::decodeJpeg({}), std::runtime_error);
    std::vector<std::uint8_t> truncated = engine::encodeJpeg(rgb, 4, 4, 75);
    // Half a stream has a valid start but no end, and must raise an error instead of giving a
    // partly filled picture.
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(engine::decodeJpeg(truncated), std::runtime_error);
}

struct WrongSizeSource : engine::FrameSource {
    // Reports the requested size but always delivers 10 bytes, so only the pixel count gives the
    // mistake away.
    engine::RgbImage readFrame(int width, int height) override {
        return engine::RgbImage{width, height, std::vector<std::uint8_t>(10)};
    }
};

TEST(Capture, ASourceGivingTheWrongSizeIsRefused) {
    engine::Engine eng;
    engine::ScreenCapture capture(eng, std::make_unique<WrongSizeSource>());
    EXPECT_THROW(capture.capture(), std::runtime_error);
    // Set on the engine directly, because `Screen::setSize` throws for a zero size.
    eng.setScreenSize({0, 0});
    engine::ScreenCapture flat(eng, std::make_unique<engine::FlatFrameSource>());
    EXPECT_THROW(flat.capture(), std::runtime_error);
}

}  // namespace
