/*
 * Places the inset in its corner, then moves it vertically if the scoreboard is in the way.
 */
#include "graphics/PictureInPicture.hpp"

namespace quelvo {

namespace {

constexpr double insetWidth = 320;
constexpr double insetHeight = 180;
// The lower-left corner of an inset at the right or top: x = 1280 - 32 - 320 = 928, y = 720 - 32 -
// 180 = 508.
constexpr double farX = 1280 - 32 - insetWidth;
constexpr double farY = 720 - 32 - insetHeight;
constexpr double nearEdge = 32;
constexpr double border = 3;
constexpr double gap = 8;

Rect baseRect(PiPCorner corner) {
    switch (corner) {
        case PiPCorner::topLeft:
            return {nearEdge, farY, insetWidth, insetHeight};
        case PiPCorner::topRight:
            return {farX, farY, insetWidth, insetHeight};
        case PiPCorner::bottomLeft:
            return {nearEdge, nearEdge, insetWidth, insetHeight};
        case PiPCorner::bottomRight:
            return {farX, nearEdge, insetWidth, insetHeight};
    }
    // Reached only by a value outside the enum, which is treated as top right.
    return {farX, farY, insetWidth, insetHeight};
}

}  // namespace

Rect PictureInPicture::rect(bool scoreboardEnabled, ScoreboardPlacement placement,
                            ScoreboardStyle style, std::optional<std::string_view> sport) const {
    Rect inset = baseRect(corner);
    if (!scoreboardEnabled) return inset;
    const Rect occupied = occupiedRect(placement, style, sport);
    if (!inset.outset(border).intersects(occupied)) return inset;
    // With y growing upwards, a top board whose lower edge is at 600 puts the inset at 600 - 180 -
    // 8 = 412; a bottom board reaching 120 puts it at 128.
    inset.y = isTop(placement) ? occupied.minY() - insetHeight - gap : occupied.maxY() + gap;
    return inset;
}

}  // namespace quelvo
