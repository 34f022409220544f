/*
 * Checks how a captured frame becomes the picture that is drawn: the conversion fits it into
 * 1280x720, is shared by copies of the frame and takes its memory from a pool. The first tests
 * call CameraFrame directly; the last sends frames through the engine and compares pointers to see
 * that composer and preview get the same converted picture.
 */
#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "engine/CameraFrame.hpp"

namespace quelvo {
namespace {

// Shared by the tests that don't count frames; the reuse test brings its own pool so that
// createdCount() covers its conversions alone.
const auto pool = std::make_shared<FramePool>();

// Sets all four bytes of a pixel to `value`. `missing` cuts bytes off the end while width, height
// and stride still promise the full size.
CapturedVideoFrame bgra(int width, int height, std::uint8_t value, std::size_t missing = 0) {
    CapturedVideoFrame frame;
    frame.format = CapturePixelFormat::bgra;
    frame.width = width;
    frame.height = height;
    frame.stride = width * 4;
    frame.bytes = std::make_shared<const std::vector<std::uint8_t>>(
        std::size_t(width) * std::size_t(height) * 4 - missing, value);
    return frame;
}

TEST(CameraFrameTest, ConvertsOnceToTheSizeItIsDrawnAt) {
    struct Case {
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // The picture keeps its shape and is scaled to fit: 640x480 grows by 1.5 to 960x720, and
    // 720x1280 shrinks by 0.5625 to 405x720.
    const Case cases[] = {
        {1920, 1080, 1280, 720},
        {640, 480, 960, 720},
        {1280, 720, 1280, 720},
        {720, 1280, 405, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const CameraFrame frame(bgra(c.width, c.height, 0x80), pool);
        // Copied before the first picture() call, so equal pointers below mean a shared conversion
        // and not a copied result.
        const CameraFrame copy = frame;
        const FrameRef picture = frame.picture();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), c.expectedWidth);
        EXPECT_EQ(picture->height(), c.expectedHeight);
        EXPECT_NEAR(std::to_integer<int>(picture->row(picture->height() / 2)[8]), 0x80, 1);
        EXPECT_EQ(copy.picture(), picture) << "copies share the one conversion";
    }
}

TEST(CameraFrameTest, UnreadableBytesGiveNoPictureAndBgraFramesPassAsTheyAre) {
    // 64x64 needs 16384 bytes and gets 16284.
    EXPECT_EQ(CameraFrame(bgra(64, 64, 1, 100), pool).picture(), nullptr);
    EXPECT_EQ(CameraFrame(bgra(0, 0, 1), pool).picture(), nullptr);
    const FrameRef ready = std::make_shared<ProgramFrame>(8, 8);
    EXPECT_EQ(CameraFrame(ready).picture(), ready);
}

TEST(CameraFrameTest, ConversionsReuseTheFramesOfThePoolOnceReleased) {
    const auto own = std::make_shared<FramePool>(1280, 720, 2);
    // A plain pointer, kept for comparison only; a FrameRef here would hold the frame and stop the
    // pool from handing it out again.
    const ProgramFrame* first = nullptr;
    for (std::uint8_t value = 1; value <= 30; ++value) {
        // Released at the end of each round, which lets the next round reuse the frame. Byte 5116
        // checked below is 1279 * 4, the last pixel of the last row.
        const FrameRef picture = CameraFrame(bgra(1920, 1080, value), own).picture();
        ASSERT_TRUE(picture);
        if (first == nullptr) first = picture.get();
        EXPECT_EQ(picture.get(), first);
        // Every pixel is the new picture's, never the last one's left in the frame.
        EXPECT_NEAR(std::to_integer<int>(picture->row(719)[5116]), value, 1);
    }
    EXPECT_EQ(own->createdCount(), 1u);

    // A source that changes its size gets frames of the new size, reused in turn.
    for (int round = 0; round < 3; ++round) {
        const FrameRef picture = CameraFrame(bgra(640, 480, 9), own).picture();
        EXPECT_EQ(picture->width(), 960);
    }
    EXPECT_EQ(own->createdCount(), 2u);
}

using CapturedFrameEngineTest = EngineFixture;

TEST_F(CapturedFrameEngineTest, OnlyTheFramesATickUsesAreConverted) {
    start({.video = "usb"});
    const double stamped = hostNow();
    const CameraFrame skipped(bgra(1920, 1080, 1), pool);
    const CameraFrame used(bgra(1920, 1080, 2), pool);
    primary().callbacks_.onVideo(skipped, stamped - 0.01);
    primary().callbacks_.onVideo(used, stamped);
    while (hostNow() < stamped + 0.3) nextEvents(1);
    const FrameRef camera = composer->calls.back().camera;
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->width(), 1280);
    // picture() hands back the conversion already made, so equal pointers mean the composer drew
    // this very frame.
    EXPECT_EQ(camera, used.picture());
    EXPECT_EQ(engine->cameraPreviews()[0].latest(), camera);
}

}  // namespace
}  // namespace quelvo
