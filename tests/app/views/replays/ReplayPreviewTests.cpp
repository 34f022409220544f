#include <gtest/gtest.h>

#include <cmath>

#include "../WindowDoubles.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "replays/ReplayPlayer.hpp"
#include "views/replays/ReplayPreview.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;
using Duration = ReplayOptions::Duration;
using Speed = ReplayOptions::Speed;

// Two seconds of pictures whose brightness counts them (picture n has luma 16 + 5n), stamped
// `rate` to the second in a movie of that time scale, as a captured replay is.
std::filesystem::path countingMovie(const std::filesystem::path& folder, int rate) {
    const std::string source = "color=c=black:s=320x180:r=" + std::to_string(rate) +
                               ":d=2,format=yuv420p,geq=lum='16+N*5':cb=128:cr=128";
    return peers::ffmpegFile(
        folder, "counting-" + std::to_string(rate) + ".mov",
        {"-f", "lavfi", "-i", source, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "1", "-bf",
         "0", "-video_track_timescale", std::to_string(rate)});
}

// Which picture of the counting movie a frame shows.
int pictureNumber(const FrameRef& frame) {
    const auto row = frame->row(frame->height() / 2);
    const auto red = double(std::to_integer<int>(row[std::size_t(frame->width() / 2) * 4 + 2]));
    return int(std::lround(red / (5 * 255.0 / 219)));
}

class ReplayPreviewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void TearDown() override {
        window.unset_child();
        preview.reset();
        window.destroy();
    }
    void show(ReplayPreview::Clip clip) {
        preview = std::make_unique<ReplayPreview>(
            std::move(clip),
            ReplayPlayerView::Playback{clock, [] { return std::make_shared<ReplayPlayer>(); }},
            [this] { ++dismissals; });
        window.set_child(*preview);
        window.present();
    }
    // Waits until the preview shows picture `number` of the counting movie.
    bool showsPicture(int number) {
        return iterateUntil([&] {
            const FrameRef frame = preview->player()->frames().latest();
            return frame && pictureNumber(frame) == number;
        });
    }

    ManualExecutor clock;
    peers::TemporaryFolder folder;
    Gtk::Window window;
    std::unique_ptr<ReplayPreview> preview;
    int dismissals = 0;
};

TEST_F(ReplayPreviewTest, CaptionsFollowTheKindOfFile) {
    struct Case {
        ReplayPreview::Clip clip;
        const char* title;
        const char* caption;
    };
    const Case cases[] = {
        {{"/r/a.mov", false, false, {Duration::eight, Speed::slow}},
         "Replay preview · not on air",
         "8 seconds captured · 70% speed · silent clip; commentary stays live on air"},
        {{"/r/a.mov", false, false, {Duration::ten, Speed::full}},
         "Replay preview · not on air",
         "10 seconds captured · 100% speed · silent clip; commentary stays live on air"},
        {{"/r/a.mov", true, false, {Duration::five, Speed::half}},
         "Replay preview · not on air",
         "Imported clip · original speed · clip muted; commentary stays live on air"},
        {{"/r/a.png", true, true, {Duration::five, Speed::half}},
         "Image preview · not on air",
         "Holds until Return to Live · commentary stays live"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplayPreview::title(c.clip), c.title);
        EXPECT_EQ(ReplayPreview::caption(c.clip), c.caption);
    }
}

// A still as large as the program, one smaller than the area, a movie and an unreadable still
// all show in a media area of exactly 720 x 405 inside an inset of 20 on every side.
TEST_F(ReplayPreviewTest, TheMediaAreaIs720By405InsideA20PointInsetWhateverTheFile) {
    const auto still = [&](const char* name, int width, int height) {
        auto image = Cairo::ImageSurface::create(Cairo::Surface::Format::RGB24, width, height);
        const auto path = folder.path() / name;
        image->write_to_png(path.string());
        return path;
    };
    const struct {
        const char* name;
        ReplayPreview::Clip clip;
    } cases[] = {
        {"program-sized still", {still("wide.png", 1280, 720), true, true, {}}},
        {"small still", {still("small.png", 320, 320), true, true, {}}},
        {"movie", {countingMovie(folder.path(), 30), false, false, {}}},
        {"unreadable still", {folder.write("broken.png", "not a picture"), true, true, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.unset_child();
        preview.reset();
        show(c.clip);
        ASSERT_TRUE(iterateUntil([&] { return preview->media().get_width() > 0; }));
        const graphene_rect_t media = boundsIn(*preview, preview->media());
        EXPECT_EQ(int(media.size.width), ReplayPreview::mediaWidth);
        EXPECT_EQ(int(media.size.height), ReplayPreview::mediaHeight);
        // The media spans the content, and the inset of 20 lies around it on every side.
        EXPECT_EQ(int(media.origin.x), 0);
        EXPECT_EQ(preview->get_width(), ReplayPreview::mediaWidth);
        int minimum = 0, natural = 0, ignored = 0;
        preview->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        EXPECT_EQ(natural, 760);
        preview->measure(Gtk::Orientation::VERTICAL, natural, minimum, natural, ignored, ignored);
        EXPECT_EQ(natural, preview->get_height() + 40);
        const graphene_rect_t done = boundsIn(*preview, view_test::button(*preview, "Done"));
        EXPECT_EQ(int(done.origin.x + done.size.width), ReplayPreview::mediaWidth);
        if (Gtk::Picture* picture = preview->still()) {
            EXPECT_LE(picture->get_width(), ReplayPreview::mediaWidth);
            EXPECT_LE(picture->get_height(), ReplayPreview::mediaHeight);
        }
    }
    screenshot(window, "ReplayPreview-inset");
}

TEST_F(ReplayPreviewTest, AStillThatCannotBeReadLeavesAnEmptyAreaAndMakesNoPlayer) {
    const auto broken = folder.write("broken.png", "not a picture");
    show({broken, true, true, {}});
    EXPECT_EQ(preview->still(), nullptr);
    EXPECT_EQ(preview->player(), nullptr);
    EXPECT_TRUE(view_test::shows(*preview, "Holds until Return to Live · commentary stays live"));
    screenshot(*preview, "ReplayPreview-unreadable-still");
}

TEST_F(ReplayPreviewTest, ASlowReplayPlaysEachPictureAtItsOwnTimeStamp) {
    // A replay at 70 % stamps its 30 Hz ticks 21 to the second.
    show({countingMovie(folder.path(), 21), false, false, {Duration::eight, Speed::slow}});
    ASSERT_NE(preview->player(), nullptr);
    ASSERT_TRUE(showsPicture(0));
    // A little past each stamp, so no rounding of the stamps decides.
    clock.advance(1010ms);
    EXPECT_TRUE(showsPicture(21));
    clock.advance(500ms);
    EXPECT_TRUE(showsPicture(31));
    screenshot(*preview, "ReplayPreview-playing");
    // Done only asks to close; leaving the screen lets go of the player.
    click(view_test::button(*preview, "Done"));
    EXPECT_EQ(dismissals, 1);
    window.unset_child();
    EXPECT_FALSE(preview->player()->hasPlayer());
}

TEST_F(ReplayPreviewTest, AFullSpeedReplayRunsAtRealTimeAndPlaysAgainFromTheStart) {
    show({countingMovie(folder.path(), 30), false, false, {Duration::ten, Speed::full}});
    ASSERT_TRUE(showsPicture(0));
    clock.advance(1010ms);
    EXPECT_TRUE(showsPicture(30));
    click(preview->player()->playAgain());
    EXPECT_TRUE(showsPicture(0));
}

}  // namespace
}  // namespace quelvo::window_test
