/*
 * Drives a PiPPlacementPicker in a real GTK window and checks its cells and the writes it makes.
 * The picker's bindings wrap the fixture's own corner and visible variables and log each write to
 * events, so a test reads order and state from one place. A test sets the variables, calls show()
 * with whether the inset may be enabled, then clicks cells and compares the log.
 */
#include <gtest/gtest.h>

#include "../WindowDoubles.hpp"
#include "views/overlays/PiPPlacementPicker.hpp"

namespace quelvo::window_test {
namespace {

class PiPPlacementPickerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        window.set_child(picker);
        window.set_default_size(210, 100);
        window.present();
    }
    void TearDown() override {
        // The picker is a member, not owned by the window, so it is detached before the window is
        // destroyed.
        window.unset_child();
        window.destroy();
    }
    std::string value(PiPCorner corner, const char* text) {
        // An empty result means the text matched; otherwise the string describes the difference.
        return accessibleMismatch(picker.cell(corner), Gtk::Accessible::Property::VALUE_TEXT, text);
    }

    PiPCorner corner = PiPCorner::topRight;
    bool visible = false;
    // Every write and the select call, in order.
    std::vector<std::string> events;
    // Declared after corner, visible and events because its bindings and select callback refer to
    // them.
    PiPPlacementPicker picker{
        recordingBinding(corner, events,
                         [](PiPCorner c) { return "corner " + std::string(rawValue(c)); }),
        recordingBinding(visible, events, [](bool v) { return v ? "show" : "hide"; }),
        [this] { events.push_back("select"); }};
    Gtk::Window window;
};

TEST_F(PiPPlacementPickerTest, HiddenNoCellIsLitAndEachOffersToShowItsCorner) {
    picker.show(true);
    for (PiPCorner c : allPiPCorners) {
        SCOPED_TRACE(std::string(rawValue(c)));
        EXPECT_EQ(value(c, "Not selected"), "");
        EXPECT_EQ(std::string(picker.cell(c).get_tooltip_text()),
                  "Show PiP: " + std::string(EnumRows<PiPCorner>::table[c].title));
        EXPECT_TRUE(picker.cell(c).is_sensitive());
    }
    EXPECT_EQ(accessibleMismatch(picker.cell(PiPCorner::bottomLeft),
                                 Gtk::Accessible::Property::LABEL, "PiP: Bottom left"),
              "");
    EXPECT_EQ(accessibleMismatch(picker, Gtk::Accessible::Property::LABEL, "PiP position"), "");
}

TEST_F(PiPPlacementPickerTest, OnlyAShownInsetCanBeUsedWhileItCannotBeEnabled) {
    picker.show(false);
    for (PiPCorner c : allPiPCorners) EXPECT_FALSE(picker.cell(c).is_sensitive());
    click(picker.cell(PiPCorner::topLeft));
    EXPECT_TRUE(events.empty());
    // Set directly, not through the binding, so no event is logged; show() must follow for the
    // cells to take it up.
    visible = true;
    picker.show(false);
    for (PiPCorner c : allPiPCorners) EXPECT_TRUE(picker.cell(c).is_sensitive());
}

TEST_F(PiPPlacementPickerTest, MovingWritesTheCornerBeforeShowingAgain) {
    visible = true;
    picker.show(true);
    EXPECT_EQ(value(PiPCorner::topRight, "Selected"), "");
    EXPECT_EQ(picker.cell(PiPCorner::topRight).get_tooltip_text(), "Hide PiP");
    screenshot(picker, "pip-picker-top-right");
    click(picker.cell(PiPCorner::bottomLeft));
    // The corner comes first so that the inset is not shown at its old place, topRight, before it
    // moves.
    EXPECT_EQ(events, (std::vector<std::string>{"corner bottomLeft", "show", "select"}));
}

TEST_F(PiPPlacementPickerTest, TheLitCellHidesAndKeepsTheCorner) {
    visible = true;
    picker.show(true);
    click(picker.cell(PiPCorner::topRight));
    // Hiding logs no corner write, which is why topRight is still there to return to.
    EXPECT_EQ(events, (std::vector<std::string>{"hide", "select"}));
    EXPECT_EQ(corner, PiPCorner::topRight);
    picker.show(true);
    EXPECT_EQ(value(PiPCorner::topRight, "Not selected"), "");
    // The hidden inset's own corner shows it there again.
    events.clear();
    click(picker.cell(PiPCorner::topRight));
    EXPECT_EQ(events, (std::vector<std::string>{"corner topRight", "show", "select"}));
}

}  // namespace
}  // namespace quelvo::window_test
