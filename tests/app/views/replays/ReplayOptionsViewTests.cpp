/*
 * Clicks chips in a presented options view and compares the values it writes with the chips it
 * marks as selected. The view reads and writes through two lambdas on the fixture; the writing one
 * logs each value and also stores it, so the next click starts from the previous result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../WindowDoubles.hpp"
#include "views/replays/ReplayOptionsView.hpp"

namespace quelvo::window_test {
namespace {

using Duration = ReplayOptions::Duration;
using Speed = ReplayOptions::Speed;

class ReplayOptionsViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        window.set_child(view);
        window.present();
    }
    // The view is a fixture member, not owned by the window, so it is detached before the window
    // is destroyed.
    void TearDown() override {
        window.unset_child();
        window.destroy();
    }
    bool chosen(Gtk::Button& chip) { return chip.has_css_class("selected"); }

    ReplayOptions value{Duration::eight, Speed::slow};
    std::vector<ReplayOptions> writes;
    // Declared after value and writes, which both lambdas reach through this, so they exist before
    // the view can call either one.
    ReplayOptionsView view{{[this] { return value; },
                            [this](ReplayOptions options) {
                                writes.push_back(options);
                                value = options;
                            }}};
    Gtk::Window window;
};

TEST_F(ReplayOptionsViewTest, ChipsReadTheirValueAndUnitWithoutASpace) {
    EXPECT_EQ(view.chip(Duration::five).get_label(), "5s");
    EXPECT_EQ(view.chip(Duration::eight).get_label(), "8s");
    EXPECT_EQ(view.chip(Duration::ten).get_label(), "10s");
    EXPECT_EQ(view.chip(Speed::half).get_label(), "50%");
    EXPECT_EQ(view.chip(Speed::slow).get_label(), "70%");
    EXPECT_EQ(view.chip(Speed::full).get_label(), "100%");
    EXPECT_TRUE(view_test::shows(view, "Next capture"));
    EXPECT_TRUE(view_test::shows(view, "Duration"));
    EXPECT_TRUE(view_test::shows(view, "Speed"));
    screenshot(view, "ReplayOptionsView");
}

TEST_F(ReplayOptionsViewTest, EachRowChangesOnlyItsOwnFieldAndExactlyOneChipOfEachIsChosen) {
    click(view.chip(Speed::full));
    click(view.chip(Duration::five));
    ASSERT_EQ(writes.size(), 2u);
    // The start is eight seconds at slow. The first click changes only the speed, and the second
    // keeps that full speed while changing the duration.
    EXPECT_EQ(writes[0], (ReplayOptions{Duration::eight, Speed::full}));
    EXPECT_EQ(writes[1], (ReplayOptions{Duration::five, Speed::full}));
    for (Duration d : {Duration::five, Duration::eight, Duration::ten}) {
        EXPECT_EQ(chosen(view.chip(d)), d == Duration::five);
    }
    for (Speed s : {Speed::half, Speed::slow, Speed::full}) {
        EXPECT_EQ(chosen(view.chip(s)), s == Speed::full);
    }
}

TEST_F(ReplayOptionsViewTest, AClickReadsTheCurrentValueFirstAndWritesTheChosenOneAgain) {
    // The model changed behind the view's back.
    value = {Duration::ten, Speed::half};
    // The view was built with eight and slow, so writing from what it first showed would give
    // eight and half instead of ten and half.
    click(view.chip(Speed::half));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], (ReplayOptions{Duration::ten, Speed::half}));
    // Clicking the chip already chosen is still written, so the log grows to two.
    click(view.chip(Speed::half));
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_TRUE(chosen(view.chip(Duration::ten)));
}

}  // namespace
}  // namespace quelvo::window_test
