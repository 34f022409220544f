/*
 * Works out where the score board stands in a 1280 by 720 frame whose y axis points up. The scaled
 * board size from size() fixes boardRect, and both occupiedRect and translation start from that
 * rectangle. The reserved band, the drawing transform and the board therefore agree only when all
 * three get the same placement, style and sport.
 */
#include "graphics/ScoreboardPlacement.hpp"

namespace quelvo {

namespace {

constexpr double frameWidth = 1280;
constexpr double frameHeight = 720;
constexpr double edgeMargin = 16;
constexpr double tagBand = 28;
constexpr double canvasOrigin = 32;

enum class Column { left, center, right };

Column column(ScoreboardPlacement placement) {
    switch (placement) {
        case ScoreboardPlacement::topLeft:
        case ScoreboardPlacement::bottomLeft:
            return Column::left;
        case ScoreboardPlacement::topCenter:
        case ScoreboardPlacement::bottomCenter:
            return Column::center;
        case ScoreboardPlacement::topRight:
        case ScoreboardPlacement::bottomRight:
            return Column::right;
    }
    return Column::left;
}

}  // namespace

bool isTop(ScoreboardPlacement placement) {
    return placement == ScoreboardPlacement::topLeft ||
           placement == ScoreboardPlacement::topCenter ||
           placement == ScoreboardPlacement::topRight;
}

Rect boardRect(ScoreboardPlacement placement, ScoreboardStyle style,
               std::optional<std::string_view> sport) {
    const Size board = size(style, sport);
    double x = edgeMargin;
    switch (column(placement)) {
        case Column::left:
            x = edgeMargin;
            break;
        case Column::center:
            x = (frameWidth - board.width) * 0.5;
            break;
        case Column::right:
            x = frameWidth - edgeMargin - board.width;
            break;
    }
    // y is the lower edge: a board 140 high starts at 720 - 16 - 140 = 564 at the top and at 16 at
    // the bottom.
    const double y = isTop(placement) ? frameHeight - edgeMargin - board.height : edgeMargin;
    return {x, y, board.width, board.height};
}

Rect occupiedRect(ScoreboardPlacement placement, ScoreboardStyle style,
                  std::optional<std::string_view> sport) {
    const Rect board = boardRect(placement, style, sport);
    // Below a top board the band needs a lower y; above a bottom board the added height alone
    // makes room for it.
    const double y = isTop(placement) ? board.y - tagBand : board.y;
    return {board.x, y, board.width, board.height + tagBand};
}

AffineTransform translation(ScoreboardPlacement placement, ScoreboardStyle style,
                            std::optional<std::string_view> sport) {
    const double s = scale(style, sport);
    const Rect board = boardRect(placement, style, sport);
    // Scaling alone would put the canvas corner (32, 32) at (32s, 32s), so that much comes off the
    // offset: with s = 0.5 and board.x = 16 the offset is 0, and canvas x 32 lands on 16.
    return {s, 0, 0, s, board.x - canvasOrigin * s, board.y - canvasOrigin * s};
}

}  // namespace quelvo
