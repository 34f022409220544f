/*
 * Checks the workspace's layout arithmetic from tables of numbers, with no widgets and no display.
 * One test turns an offered area and a column height into widths and heights, and the other
 * follows a height that is remembered from one measurement to the next.
 */
#include <gtest/gtest.h>

#include <limits>

#include "views/workspace/WorkspaceGeometry.hpp"

namespace quelvo::window_test {
namespace {

TEST(WorkspaceGeometryTest, ColumnsSpacerAndPanelFollowTheOfferedSpace) {
    struct Case {
        const char* name;
        double width, height, columnHeight;
        bool scorekeeper;
        double column, monitor, spacer, panel;
    };
    // The rows follow column = (width - 80) / 3 and monitor = 2 * column + 16: 1200 gives 373.333
    // and 762.667. Too small or infinite a width gives a column of 0, never a negative one. The
    // panel is the height less 8 but at least 360, so 300 gives 360.
    const Case cases[] = {
        {"1200 wide", 1200, 800, 360, false, 373.333, 762.667, 360, 792},
        {"the default window", 1240, 920, 412, false, 386.667, 789.333, 412, 912},
        {"scorekeeper reserves nothing", 1240, 920, 412, true, 386.667, 789.333, 0, 912},
        {"a short area still gives 360", 1200, 300, 360, true, 373.333, 762.667, 0, 360},
        {"zero allocation", 0, 0, 360, false, 0, 16, 360, 360},
        {"tiny allocation", 30, 5, 360, false, 0, 16, 360, 360},
        {"infinite width", std::numeric_limits<double>::infinity(), 500, 360, false, 0, 16, 360,
         492},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = WorkspaceGeometry::of(c.width, c.height, c.columnHeight, c.scorekeeper);
        EXPECT_NEAR(g.column, c.column, 0.001);
        EXPECT_NEAR(g.monitor, c.monitor, 0.001);
        EXPECT_DOUBLE_EQ(g.spacer, c.spacer);
        EXPECT_DOUBLE_EQ(g.panel, c.panel);
    }
}

TEST(WorkspaceGeometryTest, TheColumnHeightKeepsTheLastPositiveMeasurement) {
    ColumnHeight height;
    EXPECT_DOUBLE_EQ(height.value(), 360);
    struct Step {
        double measured;
        bool changes;
        double kept;
    };
    // Zero, negative and NaN measurements leave the kept height alone. A repeated 412 reports no
    // change, while 300 shows that the height may also shrink.
    const Step steps[] = {{0, false, 360},
                          {412, true, 412},
                          {412, false, 412},
                          {-5, false, 412},
                          {std::numeric_limits<double>::quiet_NaN(), false, 412},
                          {300, true, 300},
                          {0, false, 300}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.measured);
        EXPECT_EQ(height.measure(step.measured), step.changes);
        EXPECT_DOUBLE_EQ(height.value(), step.kept);
    }
}

}  // namespace
}  // namespace quelvo::window_test
