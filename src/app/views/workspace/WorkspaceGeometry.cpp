/*
 * Turns the offered size into column widths and a panel height, and keeps the last usable column
 * measurement.
 */
#include "views/workspace/WorkspaceGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace quelvo {

WorkspaceGeometry WorkspaceGeometry::of(double width, double height, double columnHeight,
                                        bool showScorekeeper) {
    WorkspaceGeometry geometry;
    // A width of 1000 leaves 1000 - 48 - 32 = 920: about 306.7 per column and 629.3 for the
    // monitor.
    const double usable = std::isfinite(width) ? width - 2 * sidePadding - 2 * gap : 0;
    geometry.column = std::max(usable / 3, 0.0);
    geometry.monitor = 2 * geometry.column + gap;
    geometry.spacer = showScorekeeper ? 0 : columnHeight;
    geometry.panel = std::max(std::isfinite(height) ? height - 8 : 0, minimumPanelHeight);
    return geometry;
}

bool ColumnHeight::measure(double height) {
    if (!(height > 0) || !std::isfinite(height) || height == value_) return false;
    value_ = height;
    return true;
}

}  // namespace quelvo
