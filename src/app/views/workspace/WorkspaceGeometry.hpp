#pragma once

namespace quelvo {

// The workspace's columns for the space it is offered: three columns of width `column` with
// gaps of 16 inside 24 points of side padding; the monitor and the sources card span two.
struct WorkspaceGeometry {
    static constexpr double sidePadding = 24;
    static constexpr double gap = 16;
    // The rows and the right-hand column start this far below the message bar.
    static constexpr double columnTop = 8;
    static constexpr double initialColumnHeight = 360;
    static constexpr double minimumPanelHeight = 360;

    double column = 0;
    double monitor = 0;
    // Reserved beside the monitor for the right-hand column; none while the scorekeeper shows.
    double spacer = 0;
    // The height of a scorekeeper panel in the right-hand column.
    double panel = 0;

    // `columnHeight` is the right-hand column's last positive measured height. A tiny or zero
    // offer gives columns of width 0, never negative ones.
    static WorkspaceGeometry of(double width, double height, double columnHeight,
                                bool showScorekeeper);
};

// The right-hand column's last positive measured height: a measurement of 0 or of the height
// already kept changes nothing, so that feeding it back into the layout cannot loop.
class ColumnHeight {
  public:
    double value() const { return value_; }
    // True when the kept height changed.
    bool measure(double height);

  private:
    double value_ = WorkspaceGeometry::initialColumnHeight;
};

}  // namespace quelvo
