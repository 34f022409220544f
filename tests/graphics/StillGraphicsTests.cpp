/*
 * Renders the remaining graphics, which are the slates, the banner and the classic scoreboard, and
 * probes the helpers for colours, badge letters, text measuring and compositing beneath them. Most
 * tests either sample pixels at positions worked out from the layout or measure text again with
 * the font the drawing uses. Counts of ink have only a lower limit, so small changes in glyph
 * shapes do not break them. Positions passed to at count y upwards, whereas the painted rectangle
 * and the frame's rows count from the top.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PictureProbes.hpp"
#include "graphics/BannerGraphic.hpp"
#include "graphics/ClassicScoreboardGraphic.hpp"
#include "graphics/FrameCompositor.hpp"
#include "graphics/ScoreboardDrawing.hpp"
#include "graphics/SlateGraphics.hpp"
#include "graphics/TextEngine.hpp"
#include "graphics/TextLayout.hpp"

namespace quelvo {
namespace {

const Argb white{0xffffffff};
// The classic board's background. Expected colours for translucent white laid over it are
// calculated from the same 9, 22 and 38.
const Argb boardColor = rgb(9 / 255.0, 22 / 255.0, 38 / 255.0);
const Argb orangeInk = rgb(1, 0.5, 0);

// The rightmost column in the band holding a pixel near `color`; -1 when none.
int rightmostInk(const StillImage& image, const Rect& band, Argb color) {
    // maxX is exclusive, so the scan begins one column before it. Going from right to left, the
    // first column with a hit is the answer.
    for (int x = int(band.maxX()) - 1; x >= int(band.x); --x) {
        if (countNear(image, {double(x), band.y, 1, band.height}, color) > 0) return x;
    }
    return -1;
}

TEST(ScoreboardDrawing, ReadsOnlyExactColourTexts) {
    // A mid grey that equals none of the colours in the table, so falling back cannot be mistaken
    // for a successful read.
    const SrgbColor fallback{0.5, 0.5, 0.5, 1};
    struct Case {
        std::optional<std::string> text;
        std::optional<SrgbColor> color;
    };
    // Only a # followed by exactly six hexadecimal digits is accepted, with no trimming; 0x17,
    // 0x36 and 0x5D are 23, 54 and 93. A case without a colour expects the fallback.
    const Case cases[] = {
        {"#17365D", SrgbColor{23 / 255.0, 54 / 255.0, 93 / 255.0, 1}},
        {"#ffffff", SrgbColor{1, 1, 1, 1}},
        {"ffffff", std::nullopt},
        {"#fffff", std::nullopt},
        {"#fffffff", std::nullopt},
        {"#ffgfff", std::nullopt},
        {"#+12345", std::nullopt},
        {" #FFFFFF", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The view refers to the string inside the case, which outlives the call. Both branches
        // need the same optional type for the conditional to compile.
        const auto text =
            c.text ? std::optional<std::string_view>(*c.text) : std::optional<std::string_view>();
        EXPECT_EQ(ScoreboardDrawing::hexColor(text, fallback), c.color.value_or(fallback))
            << c.text.value_or("(none)");
    }
}

TEST(ScoreboardDrawing, TakesBadgeLettersFromTheFirstTwoWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"North Valley", "NV"},        {"st mary", "SM"}, {"Eagles", "E"},
        {"  North   Valley  ", "NV"},  {"", ""},          {"Central Valley High", "CV"},
        {"\u00e9cole Sud", "\u00c9S"},
    };
    for (const auto& [name, letters] : cases) {
        EXPECT_EQ(ScoreboardDrawing::badgeLetters(name), letters) << name;
    }
    EXPECT_EQ(ScoreboardDrawing::outsText(0), "0 OUTS");
    // Only one out takes the singular; zero is plural as well.
    EXPECT_EQ(ScoreboardDrawing::outsText(1), "1 OUT");
    EXPECT_EQ(ScoreboardDrawing::outsText(2), "2 OUTS");
}

TEST(SlateGraphics, PaintsTheStandbySlate) {
    const StillImage slate = SlateGraphics::drawSlate();
    EXPECT_TRUE(slate.opaque());
    EXPECT_EQ(slate.painted(), (FrameGeometry::PixelRect{0, 0, 1280, 720}));
    EXPECT_PRED2(near, at(slate, 1000, 100), rgb(0.035, 0.068, 0.12));
    // This sample and the next lie 62 pixels apart on the same blue accent.
    EXPECT_PRED2(near, at(slate, 81, 406), rgb(0.1, 0.43, 0.64));
    EXPECT_PRED2(near, at(slate, 143, 409), rgb(0.1, 0.43, 0.64));
    EXPECT_GT(countNear(slate, {80, 440, 400, 60}, white, 10), 500);
    EXPECT_GT(countNear(slate, {80, 350, 300, 35}, rgb(2 / 3.0, 2 / 3.0, 2 / 3.0), 10), 200);
}

TEST(SlateGraphics, ShrinksTheHeadlineUntilItFitsItsBox) {
    // Measures as the headline does, wrapped at headlineWidth, so the limits can be checked
    // independently of the size that was chosen.
    const auto height = [](std::string_view text, double size) {
        return TextLayout::wrappedHeight(text, {FontFace::system, size},
                                         SlateGraphics::headlineWidth);
    };
    EXPECT_EQ(SlateGraphics::headlineSize("Senior Night"), 54);

    std::string longTitle;
    // Five repeats make 170 characters: too tall at 54, but fitting before the smallest size is
    // reached.
    for (int i = 0; i < 5; ++i) longTitle += "Central Valley versus North Ridge ";
    const double size = SlateGraphics::headlineSize(longTitle);
    EXPECT_LT(size, 54);
    EXPECT_GT(size, 28);
    // The size goes down from 54 in steps of 2, so the difference must be even.
    EXPECT_EQ(std::fmod(54 - size, 2), 0);
    EXPECT_LE(height(longTitle, size), SlateGraphics::headlineHeight);
    // One step larger no longer fits, which proves that shrinking stopped as soon as it could.
    EXPECT_GT(height(longTitle, size + 2), SlateGraphics::headlineHeight);

    std::string endless;
    for (int i = 0; i < 30; ++i) endless += "Championship ";
    // Still too tall one step above the floor, so 28 is returned as the lower limit and not
    // because the text is known to fit.
    EXPECT_GT(height(endless, 30), SlateGraphics::headlineHeight);
    EXPECT_EQ(SlateGraphics::headlineSize(endless), 28);

    // A title made only of spaces and line breaks counts as missing and gives way to the fixed
    // word; otherwise only its ends are trimmed.
    EXPECT_EQ(SlateGraphics::headline({" \n\t ", "", std::nullopt}), "Broadcast");
    EXPECT_EQ(SlateGraphics::headline({"  Final \n", "", std::nullopt}), "Final");
}

TEST(SlateGraphics, PaintsTheBreakSlateWithItsLogo) {
    LogoCache logos;
    const StillImage slate = SlateGraphics::drawBreakSlate(
        BreakMessage::intermission, {"Final", "Game 2", LogoFile(solidPng(200, 100, 0xffc8102e))},
        logos);
    EXPECT_PRED2(near, at(slate, 20, 20), rgb(0.055, 0.1, 0.17));
    // 200x100 fitted into (1026, 496, 160, 160): 160x80 from y 536 to 616.
    EXPECT_PRED2(near, at(slate, 1106, 576), rgb(0xc8 / 255.0, 0x10 / 255.0, 0x2e / 255.0));
    // Inside the logo's square but below the fitted image, which starts at y 536; the background
    // must show through.
    EXPECT_PRED2(near, at(slate, 1106, 530), rgb(0.055, 0.1, 0.17));
    EXPECT_GT(countNear(slate, {94, 220, 250, 45}, white, 10), 300);

    // A logo that does not decode is left out.
    const StillImage broken = SlateGraphics::drawBreakSlate(BreakMessage::intermission,
                                                            {"Final", "", LogoFile({1, 2})}, logos);
    // The same point that was red above now shows the background: an unreadable logo leaves no
    // placeholder.
    EXPECT_PRED2(near, at(broken, 1106, 576), rgb(0.055, 0.1, 0.17));
}

TEST(BannerGraphic, LaysOutOneOrTwoLinesBesideTheLogo) {
    BroadcastBanner banner;
    banner.visible = true;
    banner.line1 = "Senior Night";
    const BannerGraphic::Layout one = BannerGraphic::layout(banner, {32, 32, 1216, 66}, false);
    // The text keeps 24 pixels clear on each side of the box: 1216 - 48 = 1168, starting at x 56.
    EXPECT_EQ(one.textWidth, 1168);
    ASSERT_EQ(one.lines.size(), 1u);
    // A single line is centred in the box: 32 + (66 - 40) / 2 = 45.
    EXPECT_EQ(one.lines[0].rect, (Rect{56, 45, 1168, 40}));
    EXPECT_EQ(one.lines[0].size, 30);

    const BannerGraphic::Layout logo = BannerGraphic::layout(banner, {32, 32, 1216, 66}, true);
    // The square is 24 smaller than the box's height, 66 - 24 = 42, and ends at x 1232, 16 before
    // the box's right edge.
    EXPECT_EQ(logo.logoSquare, (Rect{1190, 44, 42, 42}));
    // With the logo the text ends at 56 + 1118 = 1174, leaving 16 pixels before the square at
    // 1190.
    EXPECT_EQ(logo.textWidth, 1118);

    banner.line2 = "Thank you";
    const BannerGraphic::Layout two = BannerGraphic::layout(banner, {32, 32, 1216, 102}, false);
    ASSERT_EQ(two.lines.size(), 2u);
    // y points up, so the first line has the larger y. The two rectangles overlap by 3 pixels, 85
    // to 88, which is intended to hold when positions are compared.
    EXPECT_EQ(two.lines[0].rect, (Rect{56, 85, 1168, 40}));
    EXPECT_EQ(two.lines[1].rect, (Rect{56, 48, 1168, 40}));
    EXPECT_EQ(two.lines[1].size, 25);
}

// Carriage return plus line feed counts as one break and gives one space, and the Unicode line
// separator is treated likewise. A line that holds nothing but breaks is dropped, and the other
// line then takes the layout of a single line.
TEST(BannerGraphic, ALineBreakInsideALineLaysOutAsOneSpace) {
    struct Case {
        const char* name;
        std::string line1;
        std::string line2;
        std::vector<std::string> drawn;
    } const cases[] = {
        {"break in the first line", "Senior\nNight", "", {"Senior Night"}},
        {"breaks in both lines",
         "Senior\r\nNight",
         "Thank\u2028you",
         {"Senior Night", "Thank you"}},
        {"a first line of breaks alone", "\n\r\n", "Thank you", {"Thank you"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BroadcastBanner banner;
        banner.visible = true;
        banner.line1 = c.line1;
        banner.line2 = c.line2;
        // The banner's height and the layout must agree on which lines count. In the last case
        // line1 is not empty, yet the height has to be 66, the height for one line.
        EXPECT_EQ(banner.rect().height, c.drawn.size() == 1 ? 66 : 102);
        const BannerGraphic::Layout laidOut = BannerGraphic::layout(banner, banner.rect(), false);
        std::vector<std::string> drawn;
        for (const BannerGraphic::Line& line : laidOut.lines) drawn.push_back(line.text);
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(BannerGraphic, ShrinksALongLineByMeasureDownToEighteen) {
    // Uses the face the banner lines are fitted with; another face would make the comparisons
    // below meaningless.
    const auto width = [](const std::string& text, double size) {
        return TextLayout::width(text, {FontFace::digits, size});
    };
    BroadcastBanner banner;
    banner.visible = true;
    // 80 characters: too wide at 30, fits somewhere above 18.
    banner.line1 = std::string(40, 'W') + std::string(40, 'i');
    // Wide letters throughout, so even the smallest size is not enough to make this line fit.
    banner.line2 = std::string(80, 'W');
    const BannerGraphic::Layout laidOut = BannerGraphic::layout(banner, {32, 32, 1216, 102}, false);
    const BannerGraphic::Line& first = laidOut.lines[0];
    EXPECT_LT(first.size, 30);
    EXPECT_GT(first.size, 18);
    EXPECT_LE(width(first.text, first.size), laidOut.textWidth);
    // The next whole size is too wide, so the chosen one is the largest that fits.
    EXPECT_GT(width(first.text, first.size + 1), laidOut.textWidth);
    const BannerGraphic::Line& second = laidOut.lines[1];
    EXPECT_GT(width(second.text, 19), laidOut.textWidth);
    // The floor holds even though the line has not been shown to fit: at 19 it was still too wide.
    EXPECT_EQ(second.size, 18);
}

TEST(BannerGraphic, PaintsTheBoxAccentAndLogo) {
    LogoCache logos;
    BroadcastBanner banner;
    banner.visible = true;
    banner.line1 = "Live";
    banner.backgroundHex = "#F2C500";
    banner.logo = LogoFile(solidPng(32, 32, 0xff0b3d91));
    const StillImage image = BannerGraphic::draw(banner, {32, 32, 1216, 66}, logos);
    EXPECT_EQ(image.painted(), FrameGeometry::pixels({32, 32, 1216, 66}));
    EXPECT_TRUE(image.opaque());
    const Argb yellow = rgb(0xf2 / 255.0, 0xc5 / 255.0, 0);
    EXPECT_PRED2(near, at(image, 600, 34), yellow);
    // Dark ink on yellow: the accent bar is black at 0.35 over the box.
    EXPECT_PRED2(near, at(image, 34, 60), rgb(0.65 * 0xf2 / 255.0, 0.65 * 0xc5 / 255.0, 0));
    // The logo fills its square inset by 4: (1194, 48, 34, 34).
    EXPECT_PRED2(near, at(image, 1211, 65), rgb(0x0b / 255.0, 0x3d / 255.0, 0x91 / 255.0));
    // Within the logo's square but in the 4 pixel inset, so the box colour remains visible.
    EXPECT_PRED2(near, at(image, 1191, 65), yellow);
    // The text must be black here: the ink is chosen to contrast with the light yellow box.
    EXPECT_GT(countNear(image, {56, 45, 100, 40}, {0xff000000}, 10), 50);
}

// Leaves branding, clock, diamond and the volleyball flag unset, so each test adds only what it
// examines.
Scoreboard classicBoard() {
    Scoreboard score;
    score.home = "Central Valley";
    score.away = "North Ridge";
    score.homeScore = 3;
    score.awayScore = 12;
    return score;
}

TEST(ClassicScoreboardGraphic, PaintsTheBoxRowsAndBadges) {
    LogoCache logos;
    Scoreboard score = classicBoard();
    OpponentBranding branding;
    branding.name = "North Ridge";
    branding.primaryColor = "#F2C500";
    branding.secondaryColor = "#00AA00";
    branding.badgeLetters = "nr";
    score.awayBranding = branding;
    const StillImage image = ClassicScoreboardGraphic::draw(score, false, logos);
    EXPECT_PRED2(near, at(image, 535, 100), boardColor);
    // White at 0.35 over the board colour: red is 0.65 * 9 + 0.35 * 255, about 95. Five pixels
    // higher the picture is already untouched, which fixes the upper edge.
    EXPECT_PRED2(near, at(image, 300, 170),
                 rgb((0.65 * 9 + 0.35 * 255) / 255, (0.65 * 22 + 0.35 * 255) / 255,
                     (0.65 * 38 + 0.35 * 255) / 255));
    EXPECT_EQ(at(image, 300, 175).value >> 24, 0u);
    // Home row: no stripes, the default badge colour.
    EXPECT_PRED2(near, at(image, 33, 95), boardColor);
    EXPECT_PRED2(near, at(image, 62, 83), rgb(0.12, 0.28, 0.43));
    // Away row: the branding's stripes and badge colour.
    EXPECT_PRED2(near, at(image, 33, 55), rgb(0xf2 / 255.0, 0xc5 / 255.0, 0));
    // The stripes stand side by side, the primary colour at x 33 and the secondary at x 36. The
    // away row's samples lie 40 pixels below those of the home row.
    EXPECT_PRED2(near, at(image, 36, 55), rgb(0, 0xaa / 255.0, 0));
    EXPECT_PRED2(near, at(image, 62, 43), rgb(0xf2 / 255.0, 0xc5 / 255.0, 0));
}

TEST(ClassicScoreboardGraphic, GivesVolleyballItsSetsColumnAndANarrowerName) {
    LogoCache logos;
    const auto drawn = [&](bool volleyball, const std::string& home) {
        Scoreboard score = classicBoard();
        score.home = home;
        score.volleyball = volleyball;
        // Set for both kinds of board, so the plain one shows that the flag, and not a count of
        // zero, hides the column.
        score.homeSets = 2;
        return ClassicScoreboardGraphic::draw(score, false, logos);
    };
    // A name too long for either column, cut at 306 for volleyball and at 368 otherwise.
    const std::string longName(60, 'M');
    const Rect homeName{88, 85, 312, 24};
    // The band ends at x 400, so it cannot show the full width of 368; it only has to show ink
    // beyond the volleyball limit at 394.
    EXPECT_GT(rightmostInk(drawn(false, longName), homeName, white), 88 + 306);
    const int cut = rightmostInk(drawn(true, longName), homeName, white);
    EXPECT_LE(cut, 88 + 306);
    // Rules out a name cut far too early, and also the -1 that rightmostInk returns when it finds
    // no ink, which would pass the check before.
    EXPECT_GT(cut, 88 + 250);

    // "SETS" and the sets count only for volleyball.
    const StillImage plain = drawn(false, "Central");
    const StillImage volleyball = drawn(true, "Central");
    const Rect setsHead{405, 118, 30, 12};
    const Rect setsCell{401, 83, 45, 30};
    // The heading is small and its thin strokes are smoothed, so few pixels reach full white;
    // hence the tolerance of 90.
    EXPECT_EQ(countNear(plain, setsHead, white, 90), 0);
    EXPECT_GT(countNear(volleyball, setsHead, white, 90), 5);
    EXPECT_EQ(countNear(plain, setsCell, white), 0);
    EXPECT_GT(countNear(volleyball, setsCell, white), 20);
}

TEST(ClassicScoreboardGraphic, PutsTheStaleNoticeOnTheSideFacingTheMiddle) {
    LogoCache logos;
    Scoreboard score = classicBoard();
    score.stale = true;
    const StillImage top = ClassicScoreboardGraphic::draw(score, true, logos);
    const StillImage bottom = ClassicScoreboardGraphic::draw(score, false, logos);
    // These two bands lie below and above the board. Checking both in each picture shows that the
    // notice moves with the position and is not drawn twice.
    const Rect under{46, 10, 200, 18};
    const Rect above{46, 178, 200, 18};
    EXPECT_GT(countNear(top, under, orangeInk), 50);
    EXPECT_EQ(countNear(top, above, orangeInk), 0);
    EXPECT_GT(countNear(bottom, above, orangeInk), 50);
    EXPECT_EQ(countNear(bottom, under, orangeInk), 0);
}

TEST(ClassicScoreboardGraphic, MakesRoomForTheClockAndTheDiamond) {
    LogoCache logos;
    Scoreboard score = classicBoard();
    score.diamondSituation = DiamondSituation{1, {true, false, true}};
    // Without a clock the diamond's rectangle is (389, 136, 139, 27): bases at x 488, 502 and
    // 516 (third, second, first).
    const StillImage noClock = ClassicScoreboardGraphic::draw(score, false, logos);
    EXPECT_PRED2(near, at(noClock, 516, 145), white);
    // Second base is empty, so its middle shows the board's own colour.
    EXPECT_PRED2(near, at(noClock, 502, 156), boardColor);
    EXPECT_PRED2(near, at(noClock, 488, 145), white);

    score.controllerClock = "12:00";
    const StillImage clock = ClassicScoreboardGraphic::draw(score, false, logos);
    // The clock takes the right-hand place, and the whole diamond moves 231 pixels to the left
    // (516 to 285, 502 to 271, 488 to 257) at the same height.
    EXPECT_PRED2(near, at(clock, 285, 145), white);
    EXPECT_PRED2(near, at(clock, 271, 156), boardColor);
    EXPECT_PRED2(near, at(clock, 257, 145), white);
    // The clock box at (386, 132, 142, 32), white at 0.12 over the board.
    EXPECT_PRED2(near, at(clock, 388, 133),
                 rgb((0.88 * 9 + 0.12 * 255) / 255, (0.88 * 22 + 0.12 * 255) / 255,
                     (0.88 * 38 + 0.12 * 255) / 255));
    // Without a clock the same point is plain board, so the box is drawn only along with the
    // clock.
    EXPECT_PRED2(near, at(noClock, 388, 133), boardColor);
}

}  // namespace
}  // namespace quelvo

namespace quelvo {
namespace {

TEST(TextLayout, SetsTextInThePinnedInterWithTabularFigures) {
    for (FontFace face : {FontFace::system, FontFace::digits, FontFace::boldDigits}) {
        TextEngine::Layout layout = TextEngine::forThisThread().layout("Score 10", {face, 20});
        // The layout owns the line and its runs, so it has to stay alive while they are inspected,
        // and they are not freed here.
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
        // An assertion and not an expectation, because the next line reads through this pointer.
        ASSERT_NE(line->runs, nullptr);
        const auto* run = static_cast<PangoLayoutRun*>(line->runs->data);
        // Looks at the font actually chosen for the shaped text, not the one requested, so a
        // silent substitution is noticed. The description returned belongs to the caller and is
        // freed below; the checks in between are expectations, which do not leave the loop early.
        PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
        EXPECT_STREQ(pango_font_description_get_family(used), "Inter");
        EXPECT_EQ(pango_font_description_get_weight(used),
                  face == FontFace::boldDigits ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_SEMIBOLD);
        pango_font_description_free(used);
    }
    const Font digits{FontFace::digits, 20};
    // Equal widths for the narrowest and a wide digit show tabular figures, so a changing score or
    // clock does not shift.
    EXPECT_DOUBLE_EQ(TextLayout::width("1111", digits), TextLayout::width("8888", digits));
    // Twice the size, twice the width: measurements are unhinted.
    EXPECT_NEAR(TextLayout::width("Central Valley", {FontFace::digits, 40}),
                2 * TextLayout::width("Central Valley", digits), 0.01);
}

// A graphic keeps only the rectangle painted on its canvas, and is laid over a frame in the same
// place, copied when it is opaque and blended when it is not.
TEST(StillImage, KeepsOnlyThePaintedRectangleAndLaysItWhereItWasPainted) {
    struct Case {
        const char* name;
        std::uint32_t ink;  // premultiplied
        std::uint32_t laid;
    };
    const std::uint32_t under = 0xff204060;
    // Colours are premultiplied, so 0x80808080 is white at about half cover. Laid over red 0x20 it
    // gives 128 + 32 * 127 / 255, about 144, which is within one of the 0x8f listed.
    const Case cases[] = {
        {"opaque", 0xffc08020, 0xffc08020},
        // Half-covering white over the frame's colour: each channel halfway to 255.
        {"translucent", 0x80808080, 0xff8fa0b0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = std::make_shared<ProgramFrame>(1280, 720);
        // Clears the canvas to fully transparent first, because the painted rectangle is found
        // from what has been drawn on it.
        std::memset(canvas->bytes().data(), 0, canvas->bytes().size());
        // Rows 600 … 619 from the top, columns 100 … 139: y-up 100 … 119.
        for (int row = 600; row < 620; ++row) {
            auto* words = reinterpret_cast<std::uint32_t*>(canvas->row(row).data());
            std::fill(words + 100, words + 140, c.ink);
        }
        const StillImage image(canvas);
        // The rectangle counts from the top, hence 600, while pixel below counts y from the
        // bottom: row 600 is 719 - 600 = 119.
        EXPECT_EQ(image.painted(), (FrameGeometry::PixelRect{100, 600, 40, 20}));
        EXPECT_EQ(image.pixels().width(), 40);
        EXPECT_EQ(image.pixels().height(), 20);
        EXPECT_EQ(image.opaque(), c.ink >> 24 == 0xff);
        EXPECT_EQ(image.pixel(100, 100), c.ink);
        EXPECT_EQ(image.pixel(139, 119), c.ink);
        // Points outside the kept rectangle read as transparent and are not an error.
        EXPECT_EQ(image.pixel(99, 100), 0u);
        EXPECT_EQ(image.pixel(100, 120), 0u);

        const auto frame = solidFrame(1280, 720, under);
        FrameCompositor::composite(image, *frame);
        // Blending may round either way, so each channel can be off by one.
        EXPECT_TRUE(nearWithin(at(*frame, 100, 100), {c.laid}, 1)) << at(*frame, 100, 100);
        EXPECT_TRUE(nearWithin(at(*frame, 139, 119), {c.laid}, 1)) << at(*frame, 139, 119);
        // One neighbour just outside each of the four sides; all must keep the frame's colour,
        // which catches a rectangle laid one pixel off.
        EXPECT_EQ(at(*frame, 99, 100), Argb{under});
        EXPECT_EQ(at(*frame, 140, 119), Argb{under});
        EXPECT_EQ(at(*frame, 100, 99), Argb{under});
        EXPECT_EQ(at(*frame, 139, 120), Argb{under});
    }
}

}  // namespace
}  // namespace quelvo
