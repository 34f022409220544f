/*
 * Checks the 1280x720 program picture that ProgramRenderer composes from camera, inset,
 * scoreboard, banner and slates, by sampling single pixels. The update calls leave settings in the
 * renderer that later render calls read, so tests set the board, placement or banner first. Inputs
 * are flat colours, which lets a pixel's colour tell which layer it came from. Positions count y
 * from the bottom, so y 719 is the top row. Scaled or drawn colours are compared with near, and
 * copied pixels and bars mostly exactly.
 */
#include "graphics/ProgramRenderer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "PictureProbes.hpp"
#include "base/QuelvoError.hpp"

namespace quelvo {
namespace {

constexpr std::uint32_t red = 0xffd01010;
constexpr std::uint32_t blue = 0xff1020d0;
const Argb slateColor = rgb(0.035, 0.068, 0.12);
const Argb white{0xffffffff};
const Argb black{0xff000000};
const Argb boardColor = rgb(9 / 255.0, 22 / 255.0, 38 / 255.0);

// Top half red, bottom half blue, in memory order (row 0 at the top).
FrameRef twoToneFrame(int width, int height) {
    // Starts all blue and overwrites the upper rows with red. With an odd height the middle row
    // stays blue.
    auto frame = solidFrame(width, height, blue);
    for (int y = 0; y < height / 2; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y).data());
        std::fill(row, row + width, red);
    }
    return frame;
}

// A new renderer shows a scoreboard by default, so tests that look at the bare picture have to
// switch it off with this.
Scoreboard disabledBoard() {
    Scoreboard score;
    score.enabled = false;
    return score;
}

// Returns the text "no error" when nothing is thrown, so a missing failure shows up as an ordinary
// mismatch. Exceptions of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const QuelvoError& error) {
        return error.message();
    }
    return "no error";
}

TEST(ProgramRenderer, WithoutACameraShowsTheStandbySlateUnderTheScoreboard) {
    ProgramRenderer renderer;
    // No update comes first, so this also checks the renderer's defaults.
    const FrameRef frame = renderer.render(nullptr, 0, false, nullptr, {});
    ASSERT_EQ(frame->width(), 1280);
    EXPECT_PRED2(near, at(*frame, 640, 600), slateColor);
    EXPECT_PRED2(near, at(*frame, 100, 407), rgb(0.1, 0.43, 0.64));
    // The default classic board at bottomLeft: drawn at 0.9 with its corner at (16, 16); the
    // design point (535, 100) lands at (468, 77).
    EXPECT_PRED2(near, at(*frame, 468, 77), boardColor);
    // The board ends at x 16 + 459 = 475, so this point at the same height shows the slate again.
    EXPECT_PRED2(near, at(*frame, 700, 77), slateColor);
}

TEST(ProgramRenderer, TheTestBarSweepsAndFlashesWhite) {
    struct Case {
        std::int64_t tick;
        double x;
        bool white;
    };
    // The bar moves 1160 / 300 pixels a tick from x 40: tick 2 gives 40 + 7.73 = 47.73 and tick
    // 299 gives 1196.13, then tick 300 is back at 40. The flash is still on at tick 2 and gone at
    // tick 3, and ticks 300 and 332 find it on again.
    const Case cases[] = {{0, 40, true},         {2, 47.73, true}, {3, 51.6, false},
                          {299, 1196.13, false}, {300, 40, true},  {332, 163.73, true}};
    ProgramRenderer renderer;
    renderer.update(disabledBoard());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        const FrameRef frame = renderer.render(nullptr, c.tick, true, nullptr, {});
        const Argb bar = c.white ? white : rgb(0.12, 0.68, 0.91);
        // A fractional edge leaves a blended column, so the probes are counted from the first
        // whole one. For x 47.73 that is 48: 49 and 86 must be bar, 46 and 89 slate.
        const int left = int(std::ceil(c.x));
        for (int y : {192, 250, 308}) {
            EXPECT_PRED2(near, at(*frame, left + 1, y), bar);
            EXPECT_PRED2(near, at(*frame, left + 38, y), bar);
        }
        EXPECT_PRED2(near, at(*frame, left - 2, 250), slateColor);
        EXPECT_PRED2(near, at(*frame, left + 41, 250), slateColor);
        EXPECT_PRED2(near, at(*frame, left + 10, 186), slateColor);
        EXPECT_PRED2(near, at(*frame, left + 10, 313), slateColor);
    }
    // The same renderer with the bar switched off: at tick 0 the bar would cover this point.
    const FrameRef plain = renderer.render(nullptr, 0, false, nullptr, {});
    EXPECT_PRED2(near, at(*plain, 60, 250), slateColor);
}

TEST(ProgramRenderer, LetterboxesTheCameraKeepingItUpright) {
    ProgramRenderer renderer;
    renderer.update(disabledBoard());

    // A camera's picture is scaled to within a level or two of its colours; the bars are exact.
    const FrameRef full = renderer.render(twoToneFrame(1920, 1080), 0, false, nullptr, {});
    for (int x : {0, 640, 1279}) {
        // 1920x1080 has the output's shape, so it fills the frame without bars. The colours meet
        // at y 360, and the probes stay some ten rows away from that edge, where scaling may mix
        // them.
        EXPECT_PRED2(near, at(*full, x, 719), Argb{red});
        EXPECT_PRED2(near, at(*full, x, 370), Argb{red});
        EXPECT_PRED2(near, at(*full, x, 349), Argb{blue});
        EXPECT_PRED2(near, at(*full, x, 0), Argb{blue});
        // Scaled, the picture stays as opaque as every program frame is.
        EXPECT_EQ(at(*full, x, 360).value >> 24, 0xffu);
    }

    // 640x480 scaled by 1.5 to 960x720, 160-pixel bars left and right.
    const FrameRef narrow = renderer.render(twoToneFrame(640, 480), 0, false, nullptr, {});
    // Columns 0 to 159 and 1120 to 1279 are bars, so 159 and 1120 are the last and first black
    // columns beside the picture.
    for (int y : {0, 360, 719}) {
        EXPECT_EQ(at(*narrow, 0, y), black);
        EXPECT_EQ(at(*narrow, 159, y), black);
        EXPECT_EQ(at(*narrow, 1120, y), black);
        EXPECT_EQ(at(*narrow, 1279, y), black);
    }
    EXPECT_PRED2(near, at(*narrow, 160, 700), Argb{red});
    EXPECT_PRED2(near, at(*narrow, 1119, 20), Argb{blue});

    // A wide picture gets bars above and below.
    const FrameRef wide = renderer.render(solidFrame(1280, 360, red), 0, false, nullptr, {});
    // 360 rows centred in 720 leave 180 above and below, so the picture covers y 180 to 539. It
    // needs no scaling, hence the exact colours.
    EXPECT_EQ(at(*wide, 640, 719), black);
    EXPECT_EQ(at(*wide, 640, 178), black);
    EXPECT_EQ(at(*wide, 640, 181), Argb{red});
    EXPECT_EQ(at(*wide, 640, 538), Argb{red});
    EXPECT_EQ(at(*wide, 640, 541), black);
}

TEST(ProgramRenderer, RefusesACameraPictureTooThinToShow) {
    ProgramRenderer renderer;
    // Fitted to a height of 720, this picture would be 720 / 6000 = 0.12 pixels wide, which leaves
    // no column to draw.
    EXPECT_EQ(errorOf([&] { renderer.render(solidFrame(1, 6000, red), 0, false, nullptr, {}); }),
              "Camera pixel format cannot be rendered \u2014 reapply the capture format");
}

// Without a board placement the scoreboard is switched off. The box is the inset itself, without
// the border drawn around it.
struct PiPCase {
    const char* name;
    PiPCorner corner;
    std::optional<ScoreboardPlacement> board;
    Rect box;
};

TEST(ProgramRenderer, PutsThePictureInPictureInItsCornerClearOfTheScoreboard) {
    const PiPCase cases[] = {
        {"alone bottom left", PiPCorner::bottomLeft, std::nullopt, {32, 32, 320, 180}},
        {"alone top right", PiPCorner::topRight, std::nullopt, {928, 508, 320, 180}},
        // The classic board at 0.9 occupies (16, 16, 459, 154) at the bottom left.
        {"above the board",
         PiPCorner::bottomLeft,
         ScoreboardPlacement::bottomLeft,
         {32, 178, 320, 180}},
        // At the top left it occupies (16, 550, 459, 154): the inset's top edge is 8 below.
        {"under the board", PiPCorner::topLeft, ScoreboardPlacement::topLeft, {32, 362, 320, 180}},
        {"board elsewhere",
         PiPCorner::bottomRight,
         ScoreboardPlacement::bottomLeft,
         {928, 32, 320, 180}},
    };
    for (const PiPCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRenderer renderer;
        if (c.board) {
            // Only the placement is set, as the default scoreboard is already on.
            renderer.update(*c.board);
        } else {
            renderer.update(disabledBoard());
        }
        // 640x480 fitted into 320x180 is 240x180, centred: 40 pixels of black each side.
        const FrameRef frame = renderer.render(solidFrame(1280, 720, red), 0, false,
                                               solidFrame(640, 480, blue), {true, c.corner});
        const int x = int(c.box.x);
        const int y = int(c.box.y);
        // A strong reduction averages boxes of pixels, a level or two off on flat colours.
        EXPECT_PRED2(near, at(*frame, x + 160, y + 90), Argb{blue});
        // The fitted picture covers columns x + 40 to x + 279, so these probes sit one pixel
        // inside its lower left and upper right corners.
        EXPECT_PRED2(near, at(*frame, x + 41, y + 1), Argb{blue});
        EXPECT_PRED2(near, at(*frame, x + 278, y + 178), Argb{blue});
        EXPECT_EQ(at(*frame, x + 20, y + 90), black);
        EXPECT_EQ(at(*frame, x + 300, y + 90), black);
        // The white border lies outside the box and is three pixels wide: x - 2, y - 3 and y + 181
        // are on it, while x - 4 and y + 184 already show the camera.
        EXPECT_EQ(at(*frame, x - 2, y + 90), white);
        EXPECT_EQ(at(*frame, x + 160, y + 181), white);
        EXPECT_EQ(at(*frame, x + 160, y - 3), white);
        EXPECT_EQ(at(*frame, x - 4, y + 90), Argb{red});
        EXPECT_EQ(at(*frame, x + 160, y + 184), Argb{red});
    }
}

TEST(ProgramRenderer, LeavesThePictureInPictureOutWhenHiddenMissingOrUnusable) {
    ProgramRenderer renderer;
    renderer.update(disabledBoard());
    const FrameRef camera = solidFrame(1280, 720, red);
    const PictureInPicture shown{true, PiPCorner::bottomLeft};
    // A hidden inset, no inset frame, and one too thin to fit. Unlike a camera picture of that
    // shape, the last raises no error and is just left out.
    const FrameRef frames[] = {
        renderer.render(camera, 0, false, solidFrame(640, 360, blue),
                        {false, PiPCorner::bottomLeft}),
        renderer.render(camera, 0, false, nullptr, shown),
        renderer.render(camera, 0, false, solidFrame(1, 6000, blue), shown),
    };
    for (const FrameRef& frame : frames) {
        EXPECT_EQ(at(*frame, 192, 122), Argb{red});
        // x 30 would be on the left border, so this also rules out an empty frame around a missing
        // inset.
        EXPECT_EQ(at(*frame, 30, 122), Argb{red});
    }
}

TEST(ProgramRenderer, RedrawsTheOverlayOnlyForANewPlacementAndMovesIt) {
    ProgramRenderer renderer;
    const FrameRef camera = solidFrame(1280, 720, red);
    // The address of the overlay's pixels serves as its identity: an unchanged address means
    // nothing was redrawn.
    const ProgramFrame* drawn = &renderer.overlay()->pixels();
    // This is already the default placement, so the update must not cause a redraw.
    renderer.update(ScoreboardPlacement::bottomLeft);
    EXPECT_EQ(&renderer.overlay()->pixels(), drawn);

    renderer.update(ScoreboardPlacement::topRight);
    EXPECT_NE(&renderer.overlay()->pixels(), drawn);
    // At the top right the board is (805, 578, 459, 126); the design point (535, 100) lands
    // at (1257.7, 639.2).
    const FrameRef frame = renderer.render(camera, 0, false, nullptr, {});
    EXPECT_PRED2(near, at(*frame, 1257, 639), boardColor);
    // The board's former place shows the camera again, so the overlay was moved and not drawn
    // twice.
    EXPECT_EQ(at(*frame, 468, 77), Argb{red});

    renderer.update(disabledBoard());
    EXPECT_FALSE(renderer.overlay());
    EXPECT_EQ(at(*renderer.render(camera, 0, false, nullptr, {}), 1257, 639), Argb{red});
}

TEST(ProgramRenderer, DrawsEachStyleWithItsRoutineAtItsPlacement) {
    struct Case {
        ScoreboardStyle style;
        int x;
        int y;
        Argb color;
    };
    // At bottomCenter: sportsTV at 0.8 from (256, 16), compact at 1.0 from (410, 16); the
    // design points (34, 110) and (206, 34) are a home and an away panel; clear at 0.8 from
    // (368, 16), where the design point (280, 130) lies between the home score and the status.
    const Case cases[] = {
        {ScoreboardStyle::sportsTV, 257, 78, boardColor},
        {ScoreboardStyle::compact, 412, 18, boardColor},
        {ScoreboardStyle::compact, 584, 18, rgb(0x38 / 255.0, 0x3e / 255.0, 0x48 / 255.0)},
        // The clear style leaves the picture showing between its pieces.
        {ScoreboardStyle::clear, 566, 94, Argb{red}},
        // ...and its status box, black at 0.58, at the design point (300, 80).
        {ScoreboardStyle::clear, 582, 54,
         rgb(0.42 * 0xd0 / 255, 0.42 * 0x10 / 255, 0.42 * 0x10 / 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.style)));
        ProgramRenderer renderer;
        Scoreboard score;
        score.style = c.style;
        renderer.update(ScoreboardPlacement::bottomCenter);
        // Updating the board must keep the placement set just before it, or the probes below would
        // miss.
        renderer.update(score);
        const FrameRef frame = renderer.render(solidFrame(1280, 720, red), 0, false, nullptr, {});
        // For the clear style's status box, black at 0.58 lets 0.42 of the camera through: the red
        // channel falls from 208 to about 87.
        EXPECT_PRED2(near, at(*frame, c.x, c.y), c.color);
    }
}

TEST(ProgramRenderer, LaysTheBannerOverAFinishedFrameWithoutTouchingIt) {
    ProgramRenderer renderer;
    const FrameRef finished = solidFrame(1280, 720, red);
    // With no banner to show, the very same frame comes back, not a copy.
    EXPECT_EQ(renderer.renderBanner(finished), finished);

    BroadcastBanner banner;
    banner.visible = true;
    banner.line1 = "Senior Night";
    renderer.update(banner);
    const FrameRef bottom = renderer.renderBanner(finished);
    ASSERT_NE(bottom, finished);
    const Argb bannerColor = rgb(0x17 / 255.0, 0x36 / 255.0, 0x5d / 255.0);
    // One line: the box is (32, 32, 1216, 66).
    EXPECT_PRED2(near, at(*bottom, 1240, 34), bannerColor);
    EXPECT_PRED2(near, at(*bottom, 1240, 96), bannerColor);
    EXPECT_EQ(at(*bottom, 1240, 99), Argb{red});
    EXPECT_EQ(at(*bottom, 1250, 60), Argb{red});
    // The banner goes onto a new frame, so whoever still holds the finished one sees no change.
    EXPECT_EQ(at(*finished, 1240, 34), Argb{red});

    // Two lines at the top: (32, 586, 1216, 102).
    banner.position = BroadcastBanner::Position::top;
    banner.line2 = "Thank you, seniors";
    renderer.update(banner);
    const FrameRef top = renderer.renderBanner(finished);
    // The top box spans y 586 to 688, which leaves the same 32-pixel margin to the upper edge as
    // the other has below.
    EXPECT_PRED2(near, at(*top, 1240, 587), bannerColor);
    EXPECT_PRED2(near, at(*top, 1240, 686), bannerColor);
    EXPECT_EQ(at(*top, 1240, 585), Argb{red});
    EXPECT_EQ(at(*top, 1240, 689), Argb{red});

    // Two ways to have no banner: the flag is off, or it is on but neither line holds more than
    // spaces.
    for (auto hidden : {std::function<void(BroadcastBanner&)>([](auto& b) { b.visible = false; }),
                        std::function<void(BroadcastBanner&)>([](auto& b) {
                            b.line1 = "  ";
                            b.line2.clear();
                        })}) {
        // Starts from the visible banner each time, so one case's change does not carry into the
        // next.
        BroadcastBanner changed = banner;
        hidden(changed);
        renderer.update(changed);
        EXPECT_FALSE(renderer.bannerImage());
        EXPECT_EQ(renderer.renderBanner(finished), finished);
    }
}

TEST(ProgramRenderer, CopiesAReplayFrameUnscaledAndWithoutTheScoreboard) {
    ProgramRenderer renderer;
    const FrameRef replay = renderer.renderReplay(twoToneFrame(1280, 720));
    // The default scoreboard is on and would cover this point in a normal render.
    EXPECT_EQ(at(*replay, 468, 77), Argb{blue});
    // Rows 359 and 360 meet without a blended row between them, which shows that the frame was
    // copied and not resampled.
    EXPECT_EQ(at(*replay, 640, 360), Argb{red});
    EXPECT_EQ(at(*replay, 640, 359), Argb{blue});

    // A smaller frame keeps its lower-left corner at the origin, black elsewhere.
    const FrameRef small = renderer.renderReplay(twoToneFrame(640, 360));
    // The copy covers x 0 to 639 and y 0 to 359, so the last two probes are the first column and
    // row outside it.
    EXPECT_EQ(at(*small, 0, 0), Argb{blue});
    EXPECT_EQ(at(*small, 639, 359), Argb{red});
    EXPECT_EQ(at(*small, 640, 100), black);
    EXPECT_EQ(at(*small, 100, 360), black);
}

TEST(ProgramRenderer, ShowsTheBreakSlateOrTheLetterboxedPage) {
    ProgramRenderer renderer;
    const Argb breakColor = rgb(0.055, 0.1, 0.17);
    EXPECT_PRED2(near, at(*renderer.renderPregame(nullptr), 20, 20), breakColor);
    const FrameRef page = renderer.renderPregame(solidFrame(640, 480, blue));
    // 640x480 grows to 960x720, so x 20 falls in the 160-pixel bar at the left.
    EXPECT_EQ(at(*page, 20, 20), black);
    EXPECT_EQ(at(*page, 640, 20), Argb{blue});
    // No scoreboard on the waiting screen.
    EXPECT_EQ(at(*page, 468, 77), Argb{blue});
}

TEST(ProgramRenderer, RedrawsTheBreakSlateOnlyWhenItsInputsChange) {
    ProgramRenderer renderer;
    // Copies keep each slate's pixels alive, so a redraw cannot reuse their address.
    const StillImage first = renderer.pregameSlate();
    EXPECT_EQ(&renderer.pregameSlate().pixels(), &first.pixels());
    // Both calls pass what the renderer already holds by default, so the slate must be kept.
    renderer.setBreakMessage(BreakMessage::startingSoon);
    renderer.setBreakDetails({});
    EXPECT_EQ(&renderer.pregameSlate().pixels(), &first.pixels());

    renderer.setBreakMessage(BreakMessage::intermission);
    const StillImage second = renderer.pregameSlate();
    EXPECT_NE(&second.pixels(), &first.pixels());
    // These three bytes are no readable picture, but they are a changed input, and that alone must
    // trigger a redraw.
    renderer.setBreakDetails({"", "", LogoFile({1, 2, 3})});
    EXPECT_NE(&renderer.pregameSlate().pixels(), &second.pixels());
}

TEST(ProgramRenderer, KeepsPublishedFramesAsTheyWere) {
    ProgramRenderer renderer;
    renderer.update(disabledBoard());
    const FrameRef first = renderer.render(nullptr, 0, true, nullptr, {});
    // By tick 150 the bar has moved to x 40 + 580 = 620, far from the point probed in both frames.
    const FrameRef second = renderer.render(nullptr, 150, true, nullptr, {});
    EXPECT_NE(first.get(), second.get());
    // Read after the second render: the first frame still shows its own bar, so its memory was not
    // reused while the handle was held.
    EXPECT_EQ(at(*first, 60, 250), white);
    EXPECT_PRED2(near, at(*second, 60, 250), slateColor);
}

TEST(ProgramRenderer, ReportsAMissingPoolOrUnusableFrames) {
    const FrameRef frame = solidFrame(1280, 720, red);
    BroadcastBanner banner;
    banner.visible = true;
    banner.line1 = "Live";
    struct Case {
        const char* name;
        std::function<void(ProgramRenderer&)> action;
        const char* failure;
    };
    const Case cases[] = {
        {"render", [&](auto& r) { r.render(frame, 0, false, nullptr, {}); },
         "Could not allocate program frame"},
        {"pregame", [&](auto& r) { r.renderPregame(nullptr); }, "Could not allocate pregame frame"},
        {"replay", [&](auto& r) { r.renderReplay(frame); }, "Could not allocate replay frame"},
        {"banner",
         [&](auto& r) {
             // The banner has to be visible, as otherwise renderBanner returns its input before it
             // needs a frame from the pool.
             r.update(banner);
             r.renderBanner(frame);
         },
         "Could not allocate banner frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a pool the four actions share one message, while a pool of the wrong size gives
        // each its own.
        ProgramRenderer missing(nullptr);
        EXPECT_EQ(errorOf([&] { c.action(missing); }), "Video buffer pool unavailable");
        // A pool of frames of another size has nothing to render into.
        ProgramRenderer wrongSize(std::make_shared<FramePool>(640, 360));
        EXPECT_EQ(errorOf([&] { c.action(wrongSize); }), c.failure);
    }
    ProgramRenderer missing(nullptr);
    // With no banner set, the missing pool does not matter and the input comes straight back.
    EXPECT_EQ(missing.renderBanner(frame), frame);
}

}  // namespace
}  // namespace quelvo
