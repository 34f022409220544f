/*
 * Draws sportsTV, clear and compact scoreboards and checks single pixels, counts of coloured
 * pixels and measured text sizes. The board helper supplies a populated score, a test changes the
 * fields it is about, and drawn renders it with a new logo cache. Coordinates have y pointing up,
 * so a larger y is higher in the picture, and many samples sit only a few pixels inside or outside
 * an edge. Moving a box in the layout therefore means recalculating the samples around it.
 */
#include "graphics/SportsScoreboardGraphics.hpp"

#include <gtest/gtest.h>

#include <string>

#include "PictureProbes.hpp"
#include "graphics/TextLayout.hpp"

namespace quelvo {
namespace {

const Argb white{0xffffffff};
// The colour of the logos made with solidPng(…, 0xffc8102e), written as fractions for comparison
// with drawn pixels.
const Argb logoRed = rgb(0xc8 / 255.0, 0x10 / 255.0, 0x2e / 255.0);

Argb hexArgb(std::string_view hex) {
    const SrgbColor c = ScoreboardColors::color(hex);
    return rgb(c.red, c.green, c.blue);
}

Scoreboard board(ScoreboardStyle style) {
    Scoreboard score;
    score.style = style;
    score.home = "Central Valley High";
    score.away = "North Ridge";
    score.homeScore = 21;
    score.awayScore = 14;
    return score;
}

StillImage drawn(const Scoreboard& score, bool isTop = false) {
    // A new cache for each drawing keeps logos decoded for one picture from affecting the next.
    LogoCache logos;
    return SportsScoreboardGraphics::draw(score, isTop, logos);
}

TEST(SportsScoreboardGraphics, ChoosesTeamColoursInOrder) {
    Scoreboard score = board(ScoreboardStyle::sportsTV);
    // With no colour given at all, each side has its own fixed default.
    EXPECT_EQ(SportsScoreboardGraphics::teamColors(score).home, "#091626");
    EXPECT_EQ(SportsScoreboardGraphics::teamColors(score).away, "#383E48");
    OpponentBranding branding;
    branding.primaryColor = "#f2c500";
    score.awayBranding = branding;
    score.backgroundHex = "#112233";
    // backgroundHex stands in for the home colour and the branding's primary colour for the away
    // colour. The result is in capitals even though the branding gave "#f2c500".
    EXPECT_EQ(SportsScoreboardGraphics::teamColors(score).home, "#112233");
    EXPECT_EQ(SportsScoreboardGraphics::teamColors(score).away, "#F2C500");
    score.homePrimaryHex = "#AA0000";
    score.awayPrimaryHex = "#00AA00";
    // The explicit primary colours outrank both of the sources set above.
    EXPECT_EQ(SportsScoreboardGraphics::teamColors(score).home, "#AA0000");
    EXPECT_EQ(SportsScoreboardGraphics::teamColors(score).away, "#00AA00");
    // An unreadable colour falls through to the next source instead of going straight to the
    // default. "#+12345" has the right length, but a plus sign is not a hexadecimal digit.
    score.homePrimaryHex = "#+12345";
    score.awayPrimaryHex = "blue";
    EXPECT_EQ(SportsScoreboardGraphics::teamColors(score).home, "#112233");
    EXPECT_EQ(SportsScoreboardGraphics::teamColors(score).away, "#F2C500");
}

TEST(SportsScoreboardGraphics, PaintsTheSportsTVStrip) {
    Scoreboard score = board(ScoreboardStyle::sportsTV);
    const StillImage plain = drawn(score);
    EXPECT_TRUE(plain.opaque());
    // The strip covers x 32 to 992 and y 32 to 116, so the samples at y 110 lie just below its top
    // edge. Each one falls in a differently coloured section.
    EXPECT_EQ(plain.painted(), FrameGeometry::pixels({32, 32, 960, 84}));
    EXPECT_PRED2(near, at(plain, 34, 110), hexArgb("#091626"));
    EXPECT_PRED2(near, at(plain, 438, 110), hexArgb("#383E48"));
    EXPECT_PRED2(near, at(plain, 338, 110), rgb(0.08, 0.10, 0.13));
    EXPECT_PRED2(near, at(plain, 842, 110), rgb(0.14, 0.16, 0.19));

    OpponentBranding branding;
    branding.primaryColor = "#F2C500";
    score.awayBranding = branding;
    EXPECT_PRED2(near, at(drawn(score), 438, 110), hexArgb("#F2C500"));
}

TEST(SportsScoreboardGraphics, FitsLogosIntoTheirSquares) {
    Scoreboard score = board(ScoreboardStyle::sportsTV);
    // 200x100 in the home square (44, 44, 60, 60): 60x30 from y 59 to 89.
    score.homeLogo = LogoFile(solidPng(200, 100, 0xffc8102e));
    // 16x16 in the away square (448, 44, 60, 60): enlarged to fill it.
    score.awayLogo = LogoFile(solidPng(16, 16, 0xffc8102e));
    const StillImage image = drawn(score);
    // The first sample is just above the fitted logo's lower edge at y 59, the second just inside
    // its left and upper edges.
    EXPECT_PRED2(near, at(image, 74, 60), logoRed);
    EXPECT_PRED2(near, at(image, 45, 88), logoRed);
    // y 56 and y 92 are inside the square but outside the 30 pixel high logo, so the team colour
    // must show there.
    EXPECT_PRED2(near, at(image, 74, 56), hexArgb("#091626"));
    EXPECT_PRED2(near, at(image, 74, 92), hexArgb("#091626"));
    // Two opposite corners of the square, which a logo left at 16x16 could not both reach.
    EXPECT_PRED2(near, at(image, 449, 45), logoRed);
    EXPECT_PRED2(near, at(image, 506, 102), logoRed);
}

TEST(SportsScoreboardGraphics, DrawsADiscWithLettersWhenThereIsNoLogo) {
    Scoreboard score = board(ScoreboardStyle::sportsTV);
    // A logo is present, but its three bytes are no image, so the drawing has to fall back to the
    // disc.
    score.homeLogo = LogoFile({'n', 'o', 't'});
    score.homePrimaryHex = "#AA0000";
    const StillImage image = drawn(score);
    // The disc of (44, 44, 60, 60) in the team colour, ringed in white, letters in the middle.
    EXPECT_PRED2(near, at(image, 74, 48), hexArgb("#AA0000"));
    // The ring is thin and its edge is smoothed, which blends white with the red; hence the wide
    // tolerance.
    EXPECT_PRED3(nearWithin, at(image, 74, 44), rgb(0.9, 0.8, 0.8), 60);
    // Outside the disc: about 41 pixels from its centre at (74, 74), with a radius of 30. The
    // section behind has the same team colour.
    EXPECT_PRED2(near, at(image, 45, 45), hexArgb("#AA0000"));
    EXPECT_GT(countNear(image, {54, 64, 40, 20}, white), 30);
}

TEST(SportsScoreboardGraphics, ShowsVolleyballSetsByTheFlagOnly) {
    Scoreboard score = board(ScoreboardStyle::sportsTV);
    // The sport's name alone must not bring up the sets label; only the flag does, even without a
    // sport.
    score.sport = "Volleyball";
    const Rect label{338, 36, 96, 16};
    EXPECT_EQ(countNear(drawn(score), label, white), 0);
    score.sport.reset();
    score.volleyball = true;
    EXPECT_GT(countNear(drawn(score), label, white), 10);
}

TEST(SportsScoreboardGraphics, ArrangesTheStatusBoxByClockAndDiamond) {
    Scoreboard score = board(ScoreboardStyle::sportsTV);
    score.diamondSituation = DiamondSituation{0, {true, false, false}};
    // Diamond in (848, 40, 136, 30): first base at (972, 51), third at (944, 51).
    const StillImage diamond = drawn(score);
    EXPECT_PRED2(near, at(diamond, 972, 51), white);
    // Third base is empty, so its middle shows the status box's own colour.
    EXPECT_PRED2(near, at(diamond, 944, 51), rgb(0.14, 0.16, 0.19));
    // An empty clock still takes the clock arrangement: no diamond.
    score.controllerClock = "";
    const StillImage clock = drawn(score);
    EXPECT_PRED2(near, at(clock, 972, 51), rgb(0.14, 0.16, 0.19));
}

TEST(SportsScoreboardGraphics, PaintsTheClearStyleOverThePicture) {
    Scoreboard score = board(ScoreboardStyle::clear);
    score.awayLogo = LogoFile(solidPng(40, 40, 0xffc8102e));
    const StillImage image = drawn(score);
    EXPECT_FALSE(image.opaque());
    // Nothing fills the board: the picture shows between the pieces.
    EXPECT_EQ(at(image, 280, 130).value >> 24, 0u);
    // The status box, black at 0.58: (296, 74, 152, 42) without clock or diamond.
    EXPECT_EQ(at(image, 298, 76).value >> 24, 148u);
    // Below the short box, which starts at y 74. The same area is filled once a clock makes the
    // box taller.
    EXPECT_EQ(at(image, 298, 60).value >> 24, 0u);
    // The away logo in (616, 60, 80, 80).
    EXPECT_PRED2(near, at(image, 656, 100), logoRed);
    // The tall box with a clock.
    score.controllerClock = "3:10";
    EXPECT_EQ(at(drawn(score), 298, 58).value >> 24, 148u);
}

TEST(SportsScoreboardGraphics, KeepsThreeDigitClearScoresWhole) {
    // 62 is the regular size, kept by "21"; a wider score is reduced until it measures no more
    // than 120.
    const double size = SportsScoreboardGraphics::clearScoreSize("108");
    EXPECT_LE(TextLayout::width("108", {FontFace::boldDigits, size}), 120);
    EXPECT_EQ(SportsScoreboardGraphics::clearScoreSize("21"), 62);
}

TEST(SportsScoreboardGraphics, LaysOutTheCompactBoard) {
    Scoreboard score = board(ScoreboardStyle::compact);
    const StillImage plain = drawn(score);
    EXPECT_PRED2(near, at(plain, 34, 34), hexArgb("#091626"));
    // At y 34 the plain board shows home, away and status sections side by side, from left to
    // right.
    EXPECT_PRED2(near, at(plain, 206, 34), hexArgb("#383E48"));
    EXPECT_PRED2(near, at(plain, 378, 34), rgb(0.067, 0.106, 0.157));
    // Above the plain board, yet almost the same point is painted in the volleyball layout, which
    // is taller.
    EXPECT_EQ(at(plain, 300, 140).value >> 24, 0u);

    // The volleyball flag without a sport stacks the rows: home above away.
    score.volleyball = true;
    const StillImage volleyball = drawn(score);
    EXPECT_PRED2(near, at(volleyball, 310, 140), rgb(0.067, 0.106, 0.157));
    // y points up, so the home row at 126 is above the away row at 62, and the status area lies
    // below both.
    EXPECT_PRED2(near, at(volleyball, 34, 126), hexArgb("#091626"));
    EXPECT_PRED2(near, at(volleyball, 34, 62), hexArgb("#383E48"));
    EXPECT_PRED2(near, at(volleyball, 34, 34), rgb(0.067, 0.106, 0.157));
}

TEST(SportsScoreboardGraphics, ShrinksCompactNamesAndScoresByMeasure) {
    const auto width = [](std::string_view text, double size) {
        // Has to use the same font face as the sizing under test, otherwise the limits checked
        // below would not match.
        return TextLayout::width(text, {FontFace::digits, size});
    };
    EXPECT_EQ(SportsScoreboardGraphics::compactNameSize("Hawks", 77), 20);
    const std::string medium = "Riverside";
    const double size = SportsScoreboardGraphics::compactNameSize(medium, 77);
    ASSERT_GT(width(medium, 20), 77);
    EXPECT_LT(size, 20);
    EXPECT_GT(size, 14);
    EXPECT_LE(width(medium, size), 77);
    // Together with the line before, this shows that the largest size that fits was taken, not
    // merely some smaller one.
    EXPECT_GT(width(medium, size + 1), 77);
    const std::string tooLong = "Central Valley High School";
    EXPECT_GT(width(tooLong, 15), 77);
    // 14 is the floor: the name is still too wide at 15, so the search ends there whether or not
    // the text fits.
    EXPECT_EQ(SportsScoreboardGraphics::compactNameSize(tooLong, 77), 14);

    EXPECT_EQ(SportsScoreboardGraphics::compactScoreSize("7"), 27);
    const double scoreSize = SportsScoreboardGraphics::compactScoreSize("1234");
    EXPECT_LT(scoreSize, 27);
    EXPECT_LE(width("1234", scoreSize), 49);
    // Scores go from 27 down to a floor of 16, with 49 as the width to fit.
    EXPECT_EQ(SportsScoreboardGraphics::compactScoreSize("123456789"), 16);
}

TEST(SportsScoreboardGraphics, PutsTheStaleTagBesideTheBoard) {
    struct Case {
        const char* name;
        ScoreboardStyle style;
        bool volleyball;
        bool isTop;
        Rect tag;
    };
    // A board at the bottom has its tag above it: the sportsTV strip ends at y 116 and the tag
    // starts 6 higher, at 122. With isTop the tag goes underneath, at y 8 to 28. Its width follows
    // the style's board.
    const Case cases[] = {
        {"sportsTV bottom", ScoreboardStyle::sportsTV, false, false, {32, 122, 960, 20}},
        {"sportsTV top", ScoreboardStyle::sportsTV, false, true, {32, 8, 960, 20}},
        {"compact volleyball bottom", ScoreboardStyle::compact, true, false, {32, 154, 280, 20}},
        {"clear top", ScoreboardStyle::clear, false, true, {32, 8, 680, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scoreboard score = board(c.style);
        score.volleyball = c.volleyball;
        score.stale = true;
        const StillImage image = drawn(score, c.isTop);
        const int midY = int(c.tag.y + 10);
        // Black at 0.8 where the text does not cover it.
        EXPECT_EQ(at(image, int(c.tag.x) + 2, midY).value >> 24, 204u);
        EXPECT_EQ(at(image, int(c.tag.maxX()) - 2, midY).value >> 24, 204u);
        // Six pixels of the picture between tag and board.
        const int gap = c.isTop ? int(c.tag.maxY()) + 2 : int(c.tag.y) - 3;
        EXPECT_EQ(at(image, int(c.tag.x) + 2, gap).value >> 24, 0u);
        EXPECT_GT(countNear(image, c.tag, rgb(0.8, 0.4, 0)), 30);
    }
}

}  // namespace
}  // namespace quelvo
