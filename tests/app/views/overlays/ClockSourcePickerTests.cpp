/*
 * Checks the clock source menu in two parts: the static items() function that builds the list from
 * plain values, and the live widget that shows it. In the widget tests update() plays the owner's
 * side, while set_selected() on the menu plays the user's. The signal's reports collect in chosen,
 * which shows whether a change was taken for a user's choice.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../WindowDoubles.hpp"
#include "views/overlays/ClockSourcePicker.hpp"

namespace quelvo::window_test {
namespace {

using Item = ClockSourcePicker::Item;

const std::string simulator = "quelvo-diagnostic-clock";

TEST(ClockSourcePickerItems, OffTheSimulatorThenDevicesInPathOrderTitledByFileName) {
    struct Case {
        const char* name;
        std::vector<std::string> devices;
        std::string selection;
        bool allowSimulator;
        std::vector<Item> items;
    };
    // The selection is merged into the devices before sorting, so an unplugged one still gets its
    // entry. Duplicates and empty paths drop out: two ttyUSB0 entries, an empty path and the
    // selection ttyUSB0 give one device. The simulator's path is left out when not allowed, even
    // as both device and selection.
    const Case cases[] = {
        {"nothing to choose", {}, "", false, {{"", "Off"}}},
        {"simulator allowed",
         {"/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyUSB0"},
         "",
         true,
         {{"", "Off"},
          {simulator, "Simulator · Test only"},
          {"/dev/ttyACM0", "ttyACM0"},
          {"/dev/ttyUSB0", "ttyUSB0"},
          {"/dev/ttyUSB1", "ttyUSB1"}}},
        {"an unplugged choice stays listed",
         {"/dev/ttyUSB1"},
         "/dev/ttyUSB0",
         false,
         {{"", "Off"}, {"/dev/ttyUSB0", "ttyUSB0"}, {"/dev/ttyUSB1", "ttyUSB1"}}},
        {"a listed choice is listed once",
         {"/dev/ttyUSB0", "/dev/ttyUSB0", ""},
         "/dev/ttyUSB0",
         false,
         {{"", "Off"}, {"/dev/ttyUSB0", "ttyUSB0"}}},
        {"the simulator is never a device", {simulator}, simulator, false, {{"", "Off"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClockSourcePicker::items(c.devices, c.selection, c.allowSimulator), c.items);
    }
}

class ClockSourcePickerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        picker = std::make_unique<ClockSourcePicker>();
        picker->signalChosen().connect([this](const std::string& path) { chosen.push_back(path); });
        window.set_child(*picker);
        window.present();
        ASSERT_TRUE(view_test::iterateUntil([&] { return picker->get_mapped(); }));
    }
    // The child leaves the window before the picker is destroyed, so the window does not keep a
    // widget that is gone.
    void TearDown() override {
        window.unset_child();
        picker.reset();
        window.destroy();
    }

    std::vector<std::string> titles() { return menuTitles(picker->menu()); }
    std::string tooltip() { return picker->menu().get_tooltip_text(); }

    Gtk::Window window;
    std::unique_ptr<ClockSourcePicker> picker;
    std::vector<std::string> chosen;
};

TEST_F(ClockSourcePickerTest, ShowsTheSelectionWithItsTitleWithoutWritingItBack) {
    picker->update({"/dev/ttyUSB0", "/dev/ttyUSB1"}, "/dev/ttyUSB1", true);
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"Off", "Simulator · Test only", "ttyUSB0", "ttyUSB1"}));
    // Entries count from zero: Off, the simulator, ttyUSB0, then ttyUSB1 at 3.
    EXPECT_EQ(picker->menu().get_selected(), 3u);
    EXPECT_EQ(tooltip(), "ttyUSB1");
    EXPECT_TRUE(view_test::find(*picker, "Clock source"));
    view_test::screenshot(*picker, "clock-source-picker");

    // The device unplugged: still listed and chosen.
    picker->update({"/dev/ttyUSB0"}, "/dev/ttyUSB1", true);
    EXPECT_EQ(picker->menu().get_selected(), 3u);
    EXPECT_EQ(chosen, std::vector<std::string>{});
}

TEST_F(ClockSourcePickerTest, ASelectionThatMatchesNoEntryKeepsTheShownEntryAndNoTooltip) {
    picker->update({"/dev/ttyUSB0"}, "/dev/ttyUSB0", false);
    // The simulator is not allowed here, so the selection has no entry. The menu stays on ttyUSB0
    // at index 1, and only the tooltip is cleared.
    picker->update({"/dev/ttyUSB0"}, simulator, false);
    EXPECT_EQ(picker->menu().get_selected(), 1u);
    EXPECT_EQ(tooltip(), "");
    EXPECT_FALSE(picker->menu().get_has_tooltip());
}

TEST_F(ClockSourcePickerTest, TheSameValuesDoNotRebuildTheMenu) {
    picker->update({"/dev/ttyACM0"}, "", false);
    // Holding the reference keeps the old entry alive, so a rebuilt one could not reuse its
    // address and pass the comparison.
    const auto first = picker->menu().get_model()->get_object(1);
    picker->update({"/dev/ttyACM0"}, "", false);
    EXPECT_EQ(picker->menu().get_model()->get_object(1), first);
    picker->update({"/dev/ttyACM0", "/dev/ttyACM1"}, "", false);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Off", "ttyACM0", "ttyACM1"}));
}

TEST_F(ClockSourcePickerTest, OnlyAChoiceOtherThanTheSelectionIsReported) {
    picker->update({"/dev/ttyUSB0"}, "", true);
    picker->menu().set_selected(2);
    // The owner has not called update(), so the selection is still Off. Returning to it is no new
    // choice and reports nothing.
    picker->menu().set_selected(0);
    EXPECT_EQ(chosen, (std::vector<std::string>{"/dev/ttyUSB0"}));
    // The owner took the first choice.
    picker->update({"/dev/ttyUSB0"}, "/dev/ttyUSB0", true);
    picker->menu().set_selected(1);
    picker->menu().set_selected(2);
    EXPECT_EQ(chosen, (std::vector<std::string>{"/dev/ttyUSB0", simulator}));
}

}  // namespace
}  // namespace quelvo::window_test
