/*
 * Checks how a preview fits a picture into its view and when it takes a new frame. The fit is
 * plain arithmetic; the widget tests put a preview over the fixture's program store, publish
 * pattern frames and wait for `framesShown` before they read pixels. That count is also how they
 * tell a frame shown once from one skipped, repeated or held back while the view is inactive.
 */
#include <gtest/gtest.h>

#include "../WindowDoubles.hpp"
#include "views/components/ProgramPreview.hpp"

namespace quelvo::window_test {
namespace {

using Rect = ProgramPreview::Rect;

TEST(ProgramPreviewTest, PicturesAreFittedWholeAndCentred) {
    struct Case {
        const char* name;
        double pictureWidth, pictureHeight, viewWidth, viewHeight;
        Rect fit;
    };
    // The smaller of the two ratios is the scale. For the square view it is 400 / 1280 = 0.3125,
    // giving a height of 225 and an offset of (400 - 225) / 2 = 87.5; offsets are not rounded to
    // whole pixels. An empty view or picture gives an empty rectangle instead of a division by
    // zero.
    const Case cases[] = {
        {"same aspect", 1280, 720, 640, 360, {0, 0, 640, 360}},
        {"square view: bars above and below", 1280, 720, 400, 400, {0, 87.5, 400, 225}},
        {"portrait frame: bars left and right", 720, 1280, 1600, 900, {546.875, 0, 506.25, 900}},
        {"empty view", 1280, 720, 0, 0, {0, 0, 0, 0}},
        {"empty picture", 0, 720, 640, 360, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            ProgramPreview::aspectFit(c.pictureWidth, c.pictureHeight, c.viewWidth, c.viewHeight),
            c.fit);
    }
}

// Each component times 255, rounded: 6.375 gives 06, 10.2 gives 0a and 17.85 gives 12.
constexpr std::uint32_t clear = 0x060a12;  // 0.025, 0.04, 0.07

class ProgramPreviewWidgetTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override { window.set_default_size(400, 400); }
    void TearDown() override { window.destroy(); }

    void showInWindow(ProgramPreview& preview) {
        window.set_child(preview);
        window.present();
        ASSERT_TRUE(iterateUntil([&] { return preview.get_mapped() && preview.get_width() > 0; }));
    }

    Gtk::Window window;
    // Outlives the previews, which are locals of the test bodies and read its stores.
    FakeFeeds feeds;
};

TEST_F(ProgramPreviewWidgetTest, AnEmptyStoreShowsTheClearColour) {
    ProgramPreview preview(feeds.program);
    showInWindow(preview);
    auto image = screenshot(preview, "program-preview-empty");
    EXPECT_TRUE(sameColour(pixelAt(image, 10, 10), clear));
    EXPECT_TRUE(sameColour(pixelAt(image, 200, 200), clear));
    EXPECT_EQ(preview.framesShown(), 0u);
}

// GTK only puts the picture on screen: the copy handed to it is already the view's size, and
// follows the view when it changes.
TEST_F(ProgramPreviewWidgetTest, TheNewestFrameIsShownScaledToTheViewsPixelsWithBars) {
    ProgramPreview preview(feeds.program);
    // As large as a monitor: its colours come through exactly.
    window.set_default_size(800, 800);
    showInWindow(preview);
    feeds.publishProgram();
    ASSERT_TRUE(iterateUntil([&] { return preview.framesShown() == 1; }));
    const int scale = preview.get_scale_factor();
    // Widget sizes are in logical pixels and the copy is in device pixels, hence the scale factor.
    EXPECT_EQ(preview.shownPicture()->get_width(), preview.get_width() * scale);
    EXPECT_EQ(preview.shownPicture()->get_height(), preview.get_height() * scale);
    // The store, the monitor's last source and this read: the program frame itself is not held.
    EXPECT_EQ(feeds.program.latest().use_count(), 3);
    auto image = screenshot(preview, "program-preview-square");
    // The picture spans the full width, so the bars lie above and below. In a view 800 pixels
    // square the fit is 0.625, the picture 450 high and each bar 175. The samples are the middle
    // of the upper bar, picture column 20 inside the white bar, and column 200 on the ground.
    const double fit = preview.get_width() / 1280.0;
    const int top = int((preview.get_height() - 720 * fit) / 2);
    EXPECT_TRUE(sameColour(pixelAt(image, preview.get_width() / 2, top / 2), clear));
    EXPECT_TRUE(sameColour(pixelAt(image, int(20 * fit), preview.get_height() / 2), 0xffffffu));
    EXPECT_TRUE(sameColour(pixelAt(image, int(200 * fit), preview.get_height() / 2), 0x10305au));

    window.set_default_size(640, 300);
    ASSERT_TRUE(iterateUntil([&] { return preview.get_width() == 640; }));
    // The widget gets its new width before the rescaled copy arrives, so the two are waited for
    // separately.
    ASSERT_TRUE(iterateUntil([&] { return preview.shownPicture()->get_width() == 640 * scale; }));
    EXPECT_EQ(preview.shownPicture()->get_height(), preview.get_height() * scale);
    // Nothing new was published: showing the same frame again at the new size counts too.
    EXPECT_EQ(preview.framesShown(), 2u);
}

TEST_F(ProgramPreviewWidgetTest, EachNewFrameIsShownOnceAndAnInactiveViewStops) {
    ProgramPreview preview(feeds.program);
    showInWindow(preview);
    for (std::uint64_t n = 1; n <= 3; ++n) {
        feeds.publishProgram();
        // Waits for each frame before publishing the next, because a preview shows the newest one
        // and could otherwise skip some and never reach the count.
        ASSERT_TRUE(iterateUntil([&] { return preview.framesShown() == n; }));
    }
    preview.setActive(false);
    EXPECT_FALSE(preview.drawing());
    feeds.publishProgram();
    // There is no event to wait for when nothing should happen, so the loop gets twenty turns that
    // do not block.
    for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, false);
    EXPECT_EQ(preview.framesShown(), 3u);
    preview.setActive(true);
    // The frame published while the view was inactive is picked up on return, without another
    // publish.
    ASSERT_TRUE(iterateUntil([&] { return preview.framesShown() == 4; }));
}

TEST_F(ProgramPreviewWidgetTest, AnUnmappedViewDoesNotRun) {
    ProgramPreview preview(feeds.program);
    showInWindow(preview);
    EXPECT_TRUE(preview.drawing());
    preview.set_visible(false);
    EXPECT_FALSE(preview.drawing());
    preview.set_visible(true);
    // Hiding stops the drawing at once, whereas mapping again may need turns of the loop.
    ASSERT_TRUE(iterateUntil([&] { return preview.drawing(); }));
}

TEST_F(ProgramPreviewWidgetTest, AThumbnailShowsAScaledCopyMadeOffTheMainThread) {
    // Declared before the preview, so the worker outlives the view that hands it work.
    WorkerPool scaler(1);
    ProgramPreview preview(feeds.program, scaler);
    showInWindow(preview);
    feeds.publishProgram();
    ASSERT_TRUE(iterateUntil([&] { return preview.framesShown() == 1; }));
    // The store, the monitor's last source and this read: the texture is over the scaled copy.
    EXPECT_EQ(feeds.program.latest().use_count(), 3);
    auto image = screenshot(preview, "program-preview-thumbnail");
    const double scale = preview.get_width() / 1280.0;
    EXPECT_TRUE(sameColour(pixelAt(image, preview.get_width() / 2, 5), clear));
    EXPECT_TRUE(sameColour(pixelAt(image, int(200 * scale), preview.get_height() / 2), 0x10305au));
}

}  // namespace
}  // namespace quelvo::window_test
