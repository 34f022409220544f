#include "graphics/PictureInPicture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quelvo {
namespace {

TEST(PictureInPicture, SitsInItsCornerWhenTheScoreboardIsOff) {
    struct Case {
        PiPCorner corner;
        Rect rect;
    };
    const Case cases[] = {
        {PiPCorner::topLeft, {32, 508, 320, 180}},
        {PiPCorner::topRight, {928, 508, 320, 180}},
        {PiPCorner::bottomLeft, {32, 32, 320, 180}},
        {PiPCorner::bottomRight, {928, 32, 320, 180}},
    };
    for (const auto& c : cases) {
        // A hidden inset has the same rectangle: the flag is not consulted.
        for (bool visible : {true, false}) {
            const PictureInPicture pip{visible, c.corner};
            EXPECT_EQ(pip.rect(false, ScoreboardPlacement::topRight, ScoreboardStyle::classic,
                               std::nullopt),
                      c.rect)
                << rawValue(c.corner);
        }
    }
}

TEST(PictureInPicture, StepsClearOfTheScoreboard) {
    struct Case {
        const char* name;
        PiPCorner corner;
        ScoreboardPlacement placement;
        ScoreboardStyle style;
        std::optional<std::string> sport;
        Rect rect;
    };
    const Case cases[] = {
        // Classic top right occupies y 550...704: the inset's upper edge goes 8 below it.
        {"TopRightUnderClassic",
         PiPCorner::topRight,
         ScoreboardPlacement::topRight,
         ScoreboardStyle::classic,
         std::nullopt,
         {928, 362, 320, 180}},
        // Compact occupies y 620...704 (height 56 + 28).
        {"TopLeftUnderCompact",
         PiPCorner::topLeft,
         ScoreboardPlacement::topLeft,
         ScoreboardStyle::compact,
         std::nullopt,
         {32, 432, 320, 180}},
        // Classic bottom left occupies y 16...170: the inset's lower edge goes 8 above it.
        {"BottomLeftOverClassic",
         PiPCorner::bottomLeft,
         ScoreboardPlacement::bottomLeft,
         ScoreboardStyle::classic,
         std::nullopt,
         {32, 178, 320, 180}},
        // SportsTV bottom center spans x 256...1024 and reaches the right inset.
        {"BottomRightOverSportsTV",
         PiPCorner::bottomRight,
         ScoreboardPlacement::bottomCenter,
         ScoreboardStyle::sportsTV,
         "basketball",
         {928, 16 + 67.2 + 28 + 8, 320, 180}},
        // Boards elsewhere leave the inset where it is.
        {"OppositeSide",
         PiPCorner::topRight,
         ScoreboardPlacement::bottomLeft,
         ScoreboardStyle::classic,
         std::nullopt,
         {928, 508, 320, 180}},
        {"OtherColumn",
         PiPCorner::topLeft,
         ScoreboardPlacement::topRight,
         ScoreboardStyle::classic,
         std::nullopt,
         {32, 508, 320, 180}},
        // Compact volleyball (x 500...780) misses a top-right inset grown to x 925.
        {"NarrowCenterBoard",
         PiPCorner::topRight,
         ScoreboardPlacement::topCenter,
         ScoreboardStyle::compact,
         "volleyball",
         {928, 508, 320, 180}},
    };
    for (const auto& c : cases) {
        const PictureInPicture pip{true, c.corner};
        const Rect rect = pip.rect(true, c.placement, c.style, c.sport);
        EXPECT_NEAR(rect.x, c.rect.x, 1e-9) << c.name;
        EXPECT_NEAR(rect.y, c.rect.y, 1e-9) << c.name;
        EXPECT_EQ(rect.width, 320) << c.name;
        EXPECT_EQ(rect.height, 180) << c.name;
    }
}

TEST(PictureInPicture, MovesOnlyForCentreBoardsThatReachItsCorner) {
    const PictureInPicture pip{true, PiPCorner::topRight};
    // Clear at the top centre ends at x 912, short of the inset's border at x 925.
    EXPECT_EQ(pip.rect(true, ScoreboardPlacement::topCenter, ScoreboardStyle::clear, std::nullopt),
              (Rect{928, 508, 320, 180}));
    // SportsTV at the top centre reaches x 1024: the inset goes 8 pixels below its tag band.
    const Rect moved =
        pip.rect(true, ScoreboardPlacement::topCenter, ScoreboardStyle::sportsTV, std::nullopt);
    EXPECT_NEAR(moved.maxY(), 704 - 67.2 - 28 - 8, 1e-9);
}

TEST(Rect, IntersectsOnlyWithSharedArea) {
    const Rect a{0, 0, 10, 10};
    EXPECT_TRUE(a.intersects({9, 9, 10, 10}));
    EXPECT_FALSE(a.intersects({10, 0, 10, 10}));  // touching edges
    EXPECT_FALSE(a.intersects({0, 10, 10, 10}));
    EXPECT_TRUE(a.intersects({2, 2, 1, 1}));  // inside
    EXPECT_EQ(a.outset(3), (Rect{-3, -3, 16, 16}));
}

TEST(PiPCorner, HasExactRawValuesTitlesAndJson) {
    const char* raws[] = {"topLeft", "topRight", "bottomLeft", "bottomRight"};
    const char* titles[] = {"Top left", "Top right", "Bottom left", "Bottom right"};
    for (std::size_t i = 0; i < allPiPCorners.size(); ++i) {
        EXPECT_EQ(rawValue(allPiPCorners[i]), raws[i]);
        EXPECT_EQ(title(allPiPCorners[i]), titles[i]);
        EXPECT_EQ(pipCorner(raws[i]), allPiPCorners[i]);
        const std::string json = std::string(R"({"corner": ")") + raws[i] + "\"}";
        EXPECT_EQ(parseJsonObject(json, 64).required<PiPCorner>("corner"), allPiPCorners[i]);
    }
    EXPECT_THROW(parseJsonObject(R"({"corner": "topCenter"})", 64).required<PiPCorner>("corner"),
                 JsonError);
    EXPECT_THROW(parseJsonObject(R"({"corner": 1})", 64).required<PiPCorner>("corner"), JsonError);
}

}  // namespace
}  // namespace quelvo
