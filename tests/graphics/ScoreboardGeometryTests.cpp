/*
 * Pins how a sport name becomes a key, which defaults and scale follow from it, and where the
 * scaled board lands. The expected rectangles imply a 1280 by 720 frame with y growing upwards and
 * a margin of 16. Sizes start as unscaled base sizes, are multiplied by the scale of the style and
 * sport, and are then placed; the translation tests tie the drawing transform to the same
 * rectangles.
 */
#include "graphics/ScoreboardDefaults.hpp"
#include "graphics/ScoreboardPlacement.hpp"
#include "graphics/ScoreboardStyle.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quelvo {
namespace {

constexpr double tolerance = 1e-9;

// Scaled sizes such as 84 * 0.8 are not exact in binary, so each side is compared with a
// tolerance. The whole rectangle is printed on failure, as one wrong side says little alone.
void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual;
    EXPECT_NEAR(actual.width, expected.width, tolerance) << actual;
    EXPECT_NEAR(actual.height, expected.height, tolerance) << actual;
}

struct SportKeyCase {
    std::optional<std::string> sport;
    std::string key;
};

// Case and punctuation do not count, and a name with nothing else left is generic. The underscore
// in water_polo belongs to that known key and is not made from the space: the unknown "Basketball
// (Boys)" becomes basketballboys, without one. Keys have to map to themselves because a key can be
// passed in again as a sport name.
TEST(ScoreboardDefaults, CanonicalisesSportNames) {
    const SportKeyCase cases[] = {
        {std::nullopt, "generic"},
        {"", "generic"},
        {"  ", "generic"},
        {"---", "generic"},
        {"Water Polo", "water_polo"},
        {"water-polo", "water_polo"},
        {"WATER_POLO", "water_polo"},
        {"Ice Hockey", "hockey"},
        {"Track & Field", "track"},
        {"Track and Field", "track"},
        {"Cross Country Running", "cross_country"},
        {"XC", "cross_country"},
        {"xcc", "cross_country"},
        {"Non-Sport", "other"},
        {"Unscored", "other"},
        {"Field Hockey", "field_hockey"},
        {"Flag Football", "flag_football"},
        {"Basketball (Boys)", "basketballboys"},
        {"Soccer", "soccer"},
    };
    for (const auto& c : cases) {
        const std::string key = ScoreboardDefaults::sportKey(c.sport);
        EXPECT_EQ(key, c.key) << c.sport.value_or("(absent)");
        // A canonical key maps to itself.
        EXPECT_EQ(ScoreboardDefaults::sportKey(key), key);
    }
}

// The expected row reads style, placement, a flag and a scale. The flag is false just for track,
// cross country and other.
struct DefaultsCase {
    std::optional<std::string> sport;
    ScoreboardDefaults defaults;
};

// "Basketball (Boys)" does not inherit from Basketball: its key is unknown, so it gets the same
// row as an absent sport.
TEST(ScoreboardDefaults, GivesEachSportItsRow) {
    const DefaultsCase cases[] = {
        {"Basketball", {"sportsTV", "bottomCenter", true, 0.9}},
        {"Flag Football", {"sportsTV", "bottomCenter", true, 0.9}},
        {"water polo", {"sportsTV", "bottomCenter", true, 0.9}},
        {"Soccer", {"classic", "topLeft", true, 0.9}},
        {"Ice Hockey", {"classic", "topLeft", true, 0.9}},
        {"Volleyball", {"classic", "topLeft", true, 1.0}},
        {"Softball", {"classic", "topLeft", true, 1.0}},
        {"Tennis", {"classic", "bottomLeft", true, 1.0}},
        {"Track", {"classic", "bottomLeft", false, 0.9}},
        {"Cross Country", {"classic", "bottomLeft", false, 0.9}},
        {"other", {"classic", "bottomLeft", false, 0.9}},
        {"Basketball (Boys)", {"classic", "bottomLeft", true, 0.9}},
        {std::nullopt, {"classic", "bottomLeft", true, 0.9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScoreboardDefaults::forSport(c.sport), c.defaults)
            << c.sport.value_or("(absent)");
    }
}

// The style text has to match exactly, so "Classic" and "neon" both end at 0.8, even for
// volleyball. For "classic" the sport decides: 1.0 for volleyball, 0.9 for soccer or no sport. The
// 0.8 of sportsTV here differs from the 0.9 in the Basketball row above, so the two numbers are
// not interchangeable.
TEST(ScoreboardDefaults, ScalesByStyleText) {
    EXPECT_EQ(ScoreboardDefaults::scale("compact", "volleyball"), 1.0);
    EXPECT_EQ(ScoreboardDefaults::scale("sportsTV", std::nullopt), 0.8);
    EXPECT_EQ(ScoreboardDefaults::scale("clear", "volleyball"), 0.8);
    EXPECT_EQ(ScoreboardDefaults::scale("neon", std::nullopt), 0.8);
    EXPECT_EQ(ScoreboardDefaults::scale("Classic", "volleyball"), 0.8);
    EXPECT_EQ(ScoreboardDefaults::scale("classic", "Volleyball"), 1.0);
    EXPECT_EQ(ScoreboardDefaults::scale("classic", "Soccer"), 0.9);
    EXPECT_EQ(ScoreboardDefaults::scale("classic", std::nullopt), 0.9);
}

TEST(ScoreboardStyle, HasExactRawValuesAndTitles) {
    const char* raws[] = {"classic", "sportsTV", "clear", "compact"};
    const char* titles[] = {"Quelvo Classic", "Quelvo SportsTV", "Quelvo Clear", "Quelvo Compact"};
    // The expected arrays are in the order of allScoreboardStyles. A new style needs an entry in
    // both, as the loop bound comes from the enumeration.
    for (std::size_t i = 0; i < allScoreboardStyles.size(); ++i) {
        EXPECT_EQ(rawValue(allScoreboardStyles[i]), raws[i]);
        EXPECT_EQ(title(allScoreboardStyles[i]), titles[i]);
        EXPECT_EQ(scoreboardStyle(raws[i]), allScoreboardStyles[i]);
    }
    // Unlike sport names, style names are not folded: a difference in case alone gives no style.
    EXPECT_EQ(scoreboardStyle("Classic"), std::nullopt);
    EXPECT_EQ(scoreboardStyle("sportstv"), std::nullopt);
    EXPECT_EQ(scoreboardStyle(""), std::nullopt);
}

// These are sizes before scaling. Compact turns from 460 by 56 into the narrower, taller 280 by
// 116 for volleyball, however the sport is capitalised, while classic keeps 510 by 140.
TEST(ScoreboardStyle, CompactStacksRowsOnlyForVolleyball) {
    EXPECT_EQ(baseSize(ScoreboardStyle::compact, "Volleyball"), (Size{280, 116}));
    EXPECT_EQ(baseSize(ScoreboardStyle::compact, "VOLLEYBALL"), (Size{280, 116}));
    EXPECT_EQ(baseSize(ScoreboardStyle::compact, "volleyball"), (Size{280, 116}));
    EXPECT_EQ(baseSize(ScoreboardStyle::compact, "Basketball"), (Size{460, 56}));
    EXPECT_EQ(baseSize(ScoreboardStyle::compact), (Size{460, 56}));
    EXPECT_EQ(baseSize(ScoreboardStyle::classic, "Volleyball"), (Size{510, 140}));
    EXPECT_EQ(baseSize(ScoreboardStyle::sportsTV), (Size{960, 84}));
    EXPECT_EQ(baseSize(ScoreboardStyle::clear), (Size{680, 112}));
}

// The size and both rectangles are after scaling, in frame pixels; the last two fields are the
// offsets of the top right transform.
struct WorkedCase {
    ScoreboardStyle style;
    std::optional<std::string> sport;
    double scale;
    Size size;
    Rect topLeft;
    Rect bottomCenter;
    double topRightTx;
    double topRightTy;
};

// Worked for classic without a sport: 510 by 140 at 0.9 is 459 by 126. Top left has y = 720 - 16 -
// 126 = 578, and bottom center has x = (1280 - 459) / 2 = 410.5. At top right the board starts at
// x = 1280 - 16 - 459 = 805, and taking off the scaled canvas corner, 32 * 0.9 = 28.8, leaves tx =
// 776.2 and ty = 549.2.
TEST(ScoreboardPlacement, MatchesTheWorkedValues) {
    const WorkedCase cases[] = {
        {ScoreboardStyle::classic,
         std::nullopt,
         0.9,
         {459, 126},
         {16, 578, 459, 126},
         {410.5, 16, 459, 126},
         776.2,
         549.2},
        {ScoreboardStyle::classic,
         "volleyball",
         1.0,
         {510, 140},
         {16, 564, 510, 140},
         {385, 16, 510, 140},
         722,
         532},
        {ScoreboardStyle::sportsTV,
         std::nullopt,
         0.8,
         {768, 67.2},
         {16, 636.8, 768, 67.2},
         {256, 16, 768, 67.2},
         470.4,
         611.2},
        {ScoreboardStyle::clear,
         std::nullopt,
         0.8,
         {544, 89.6},
         {16, 614.4, 544, 89.6},
         {368, 16, 544, 89.6},
         694.4,
         588.8},
        {ScoreboardStyle::compact,
         std::nullopt,
         1.0,
         {460, 56},
         {16, 648, 460, 56},
         {410, 16, 460, 56},
         772,
         616},
        {ScoreboardStyle::compact,
         "volleyball",
         1.0,
         {280, 116},
         {16, 588, 280, 116},
         {500, 16, 280, 116},
         952,
         556},
    };
    for (const auto& c : cases) {
        // Names the row in every failure below, since expectNear reports its own lines and not the
        // case.
        SCOPED_TRACE(std::string(rawValue(c.style)) + " " + c.sport.value_or("generic"));
        EXPECT_EQ(scale(c.style, c.sport), c.scale);
        const Size drawn = size(c.style, c.sport);
        EXPECT_NEAR(drawn.width, c.size.width, tolerance);
        EXPECT_NEAR(drawn.height, c.size.height, tolerance);
        expectNear(boardRect(ScoreboardPlacement::topLeft, c.style, c.sport), c.topLeft);
        expectNear(boardRect(ScoreboardPlacement::bottomCenter, c.style, c.sport), c.bottomCenter);
        const AffineTransform t = translation(ScoreboardPlacement::topRight, c.style, c.sport);
        // The scale goes into the transform untouched and can be compared exactly; the offsets are
        // computed and need the tolerance.
        EXPECT_EQ(t.a, c.scale);
        EXPECT_EQ(t.d, c.scale);
        // With no rotation or skew, x and y can be checked separately, as the next test does.
        EXPECT_EQ(t.b, 0);
        EXPECT_EQ(t.c, 0);
        EXPECT_NEAR(t.tx, c.topRightTx, tolerance);
        EXPECT_NEAR(t.ty, c.topRightTy, tolerance);
    }
}

// The occupied rectangle adds a band of 28 on the side facing the middle of the frame. At the top
// it lies below the board, so y drops from 578 to 550; at the bottom it lies above, so y stays 16.
// The height is 126 + 28 = 154 in both cases.
TEST(ScoreboardPlacement, PlacesTheClassicBoardAtEveryPlacement) {
    struct Case {
        ScoreboardPlacement placement;
        Rect board;
        Rect occupied;
    };
    const Case cases[] = {
        {ScoreboardPlacement::topLeft, {16, 578, 459, 126}, {16, 550, 459, 154}},
        {ScoreboardPlacement::topCenter, {410.5, 578, 459, 126}, {410.5, 550, 459, 154}},
        {ScoreboardPlacement::topRight, {805, 578, 459, 126}, {805, 550, 459, 154}},
        {ScoreboardPlacement::bottomLeft, {16, 16, 459, 126}, {16, 16, 459, 154}},
        {ScoreboardPlacement::bottomCenter, {410.5, 16, 459, 126}, {410.5, 16, 459, 154}},
        {ScoreboardPlacement::bottomRight, {805, 16, 459, 126}, {805, 16, 459, 154}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.placement)));
        expectNear(boardRect(c.placement), c.board);
        expectNear(occupiedRect(c.placement), c.occupied);
        // The translation moves the canvas corner (32, 32) onto the board's corner.
        const AffineTransform t = translation(c.placement);
        // For top right this is 0.9 * 32 + 776.2 = 805.
        EXPECT_NEAR(t.a * 32 + t.tx, c.board.x, tolerance);
        EXPECT_NEAR(t.d * 32 + t.ty, c.board.y, tolerance);
    }
}

TEST(ScoreboardPlacement, KeepsTheTagBandUnscaled) {
    // sportsTV is drawn at 0.8; the band stays 28 frame pixels.
    const Rect board = boardRect(ScoreboardPlacement::bottomLeft, ScoreboardStyle::sportsTV);
    // The height should be 67.2 + 28 = 95.2. A band scaled with the board would add just 22.4.
    const Rect occupied = occupiedRect(ScoreboardPlacement::bottomLeft, ScoreboardStyle::sportsTV);
    EXPECT_NEAR(occupied.height - board.height, 28, tolerance);
    // An exact comparison works because a band above the board leaves the lower edge alone.
    EXPECT_EQ(occupied.y, board.y);
}

TEST(ScoreboardPlacement, HasExactRawValuesTitlesAndSides) {
    const char* raws[] = {"topLeft",    "topCenter",    "topRight",
                          "bottomLeft", "bottomCenter", "bottomRight"};
    const char* titles[] = {"Top left",    "Top center",    "Top right",
                            "Bottom left", "Bottom center", "Bottom right"};
    for (std::size_t i = 0; i < allScoreboardPlacements.size(); ++i) {
        EXPECT_EQ(rawValue(allScoreboardPlacements[i]), raws[i]);
        EXPECT_EQ(title(allScoreboardPlacements[i]), titles[i]);
        EXPECT_EQ(scoreboardPlacement(raws[i]), allScoreboardPlacements[i]);
        // Relies on the three top placements coming first in allScoreboardPlacements.
        EXPECT_EQ(isTop(allScoreboardPlacements[i]), i < 3);
    }
    // The stored marker "automatic" is no placement, so a lookup that meets it has to go on to the
    // sport default.
    EXPECT_EQ(scoreboardPlacement("automatic"), std::nullopt);
    EXPECT_EQ(scoreboardPlacement("TopLeft"), std::nullopt);
}

}  // namespace
}  // namespace quelvo
