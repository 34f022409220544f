/*
 * Drives a ScoreboardPlacementPicker in a GTK window over the fixture's own placement and visible
 * variables. The bindings log each write to events, and the select callback adds its entry, so the
 * tests can compare the exact order. A cell is lit when the scoreboard is visible at its place:
 * pressing the lit cell hides the board, while pressing another cell, or any cell of a hidden
 * board, writes the place and then shows it.
 */
#include <gtest/gtest.h>

#include "../WindowDoubles.hpp"
#include "views/overlays/ScoreboardPlacementPicker.hpp"

namespace quelvo::window_test {
namespace {

class ScoreboardPlacementPickerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        window.set_child(picker);
        window.set_default_size(240, 100);
        window.present();
    }
    void TearDown() override {
        // Takes the picker out first, since it belongs to the fixture and not to the window.
        window.unset_child();
        window.destroy();
    }
    std::string value(ScoreboardPlacement cell, const char* text) {
        // An empty string means the accessible value matched.
        return accessibleMismatch(picker.cell(cell), Gtk::Accessible::Property::VALUE_TEXT, text);
    }
    // Shows the picker again after the click, so that lit() reflects the values just written.
    void press(ScoreboardPlacement cell) {
        click(picker.cell(cell));
        picker.show();
    }

    ScoreboardPlacement placement = ScoreboardPlacement::topRight;
    bool visible = false;
    // Every write and the select call, in order.
    std::vector<std::string> events;
    // Placed after the variables and the log it refers to, because members are built in the order
    // they are declared.
    ScoreboardPlacementPicker picker{
        recordingBinding(placement, events,
                         [](ScoreboardPlacement p) { return "place " + std::string(rawValue(p)); }),
        recordingBinding(visible, events, [](bool v) { return v ? "show" : "hide"; }),
        [this] { events.push_back("select"); }};
    Gtk::Window window;
};

TEST_F(ScoreboardPlacementPickerTest, HiddenNoCellIsLitAndEveryCellOffersToShowThere) {
    picker.show();
    for (ScoreboardPlacement p : allScoreboardPlacements) {
        SCOPED_TRACE(std::string(rawValue(p)));
        EXPECT_FALSE(picker.cell(p).lit());
        EXPECT_EQ(value(p, "Not selected"), "");
        EXPECT_EQ(std::string(picker.cell(p).get_tooltip_text()),
                  "Show scoreboard: " + std::string(title(p)));
        EXPECT_EQ(accessibleMismatch(picker.cell(p), Gtk::Accessible::Property::LABEL,
                                     "Scoreboard: " + std::string(title(p))),
                  "");
        EXPECT_TRUE(picker.cell(p).is_sensitive());
    }
    EXPECT_EQ(accessibleMismatch(picker, Gtk::Accessible::Property::LABEL, "Scoreboard position"),
              "");
}

TEST_F(ScoreboardPlacementPickerTest, TheLitCellHidesAndKeepsThePlace) {
    visible = true;
    picker.show();
    EXPECT_TRUE(picker.cell(ScoreboardPlacement::topRight).lit());
    EXPECT_EQ(picker.cell(ScoreboardPlacement::topRight).get_tooltip_text(), "Hide scoreboard");
    screenshot(picker, "scoreboard-picker-top-right");
    press(ScoreboardPlacement::topRight);
    // No place entry appears, so the hidden board keeps topRight.
    EXPECT_EQ(events, (std::vector<std::string>{"hide", "select"}));
    EXPECT_EQ(placement, ScoreboardPlacement::topRight);
    EXPECT_FALSE(picker.cell(ScoreboardPlacement::topRight).lit());
    // The same cell shows it there again.
    events.clear();
    press(ScoreboardPlacement::topRight);
    // The place is written even though it is already topRight, so showing again takes the same
    // path as moving.
    EXPECT_EQ(events, (std::vector<std::string>{"place topRight", "show", "select"}));
    EXPECT_TRUE(picker.cell(ScoreboardPlacement::topRight).lit());
}

TEST_F(ScoreboardPlacementPickerTest, MovingWritesThePlaceBeforeTheVisibilityAgain) {
    // Runs the same press from a shown and from a hidden board, and both must give identical
    // events.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        visible = shown;
        // The press of the first pass left bottomCenter and three log entries behind, so both are
        // put back for the second.
        placement = ScoreboardPlacement::topRight;
        events.clear();
        press(ScoreboardPlacement::bottomCenter);
        EXPECT_EQ(events, (std::vector<std::string>{"place bottomCenter", "show", "select"}));
        for (ScoreboardPlacement p : allScoreboardPlacements) {
            // Checks the other cells too: the old topRight cell must go dark when bottomCenter
            // lights up.
            EXPECT_EQ(picker.cell(p).lit(), p == ScoreboardPlacement::bottomCenter);
        }
    }
}

}  // namespace
}  // namespace quelvo::window_test
