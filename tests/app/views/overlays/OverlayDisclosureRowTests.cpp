/*
 * Checks the row that opens and closes an overlay's editor: its click action, its spoken state and
 * its layout when the text is too long. The row keeps no open state of its own; a click only calls
 * the action, and show() sets both the detail and the expanded state.
 */
#include <gtest/gtest.h>

#include "../WindowDoubles.hpp"
#include "views/overlays/OverlayDisclosureRow.hpp"

namespace quelvo::window_test {
namespace {

class OverlayDisclosureRowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        window.set_child(row);
        window.set_default_size(210, 60);
        window.present();
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
    }
    // Returns an empty string when the row's spoken value equals the text.
    std::string value(const std::string& text) {
        return accessibleMismatch(row, Gtk::Accessible::Property::VALUE_TEXT, text);
    }

    int clicks = 0;
    OverlayDisclosureRow row{"Scoreboard", [this] { ++clicks; }};
    Gtk::Window window;
};

TEST_F(OverlayDisclosureRowTest, AClickCallsTheActionOnceAndChangesNothingItself) {
    row.show("Top right", false);
    click(row);
    EXPECT_EQ(clicks, 1);
    // Still collapsed after the click, because the owner has not called show() with true yet.
    EXPECT_FALSE(row.has_css_class("expanded"));
    EXPECT_EQ(value("Top right, collapsed"), "");
    row.show("Top right", true);
    EXPECT_TRUE(row.has_css_class("expanded"));
    EXPECT_EQ(value("Top right, expanded"), "");
    EXPECT_EQ(accessibleMismatch(row, Gtk::Accessible::Property::LABEL, "Scoreboard placement"),
              "");
    EXPECT_EQ(accessibleMismatch(row, Gtk::Accessible::Property::DESCRIPTION,
                                 "Show or hide placement controls. Does not change the broadcast."),
              "");
    screenshot(row, "overlay-row-expanded");
}

TEST_F(OverlayDisclosureRowTest, AnEmptyDetailStillReadsItsState) {
    row.show("", false);
    // The comma stays even when there is no detail before it.
    EXPECT_EQ(value(", collapsed"), "");
}

TEST_F(OverlayDisclosureRowTest, ALongDetailStaysOnOneLineWithTheChevronAtTheEnd) {
    row.show(std::string(200, 'W') + " <b>", false);
    // Widths are zero until the first layout, which would make the checks below meaningless.
    ASSERT_TRUE(iterateUntil([&] { return row.get_width() > 0; }));
    // The text gives way; the row keeps the window's width and the chevron its end.
    EXPECT_LE(row.get_width(), 210);
    double x = 0, y = 0;
    ASSERT_TRUE(row.chevron().translate_coordinates(row, 0, 0, x, y));
    // The chevron's right edge must lie in the last 20 pixels of the row: with a width of 210,
    // above 190 and at most 210.
    EXPECT_GT(x + row.chevron().get_width(), row.get_width() - 20);
    EXPECT_LE(x + row.chevron().get_width(), row.get_width());
    EXPECT_EQ(std::string(row.detail().get_text()), std::string(200, 'W') + " <b>");
    screenshot(row, "overlay-row-long-detail");
}

}  // namespace
}  // namespace quelvo::window_test
