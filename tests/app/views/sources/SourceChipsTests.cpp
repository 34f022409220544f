/*
 * Checks the row of chips that picks a capture device, first as a plain function from selection
 * and device list to chips, then as widgets in a window. A click hands the chip's identifier to
 * the setter of a binding, and show() rebuilds the looks from the device list and the binding's
 * getter. The fixture plays the model: it keeps the selection and logs every write, and the tests
 * call show() again after a click to see the new state.
 */
#include <gtest/gtest.h>

#include "../WindowDoubles.hpp"
#include "views/sources/SourceChips.hpp"

namespace quelvo::window_test {
namespace {

using Chip = SourceChips::Chip;

// Also the default list of the fixture's show(), so the widget tests count three chips: "Off" and
// these two.
const std::vector<CaptureDevice> cameras{{"usb-1", "Desk camera"}, {"usb-2", "Gym camera"}};

TEST(SourceChipsContent, TheChosenChipIsMarkedAndAMissingChoiceGetsAWarningChip) {
    struct Case {
        const char* selection;
        std::vector<Chip> chips;
    };
    // A chip is an identifier and a look of label, selected and unavailable. "usb-9" is not in the
    // list, so it gets a fourth chip that keeps its identifier and is both selected and
    // unavailable. That way one chip is selected in each case.
    const Case cases[] = {
        {"",
         {{"", {"Off", true, false}},
          {"usb-1", {"Desk camera", false, false}},
          {"usb-2", {"Gym camera", false, false}}}},
        {"usb-2",
         {{"", {"Off", false, false}},
          {"usb-1", {"Desk camera", false, false}},
          {"usb-2", {"Gym camera", true, false}}}},
        {"usb-9",
         {{"", {"Off", false, false}},
          {"usb-1", {"Desk camera", false, false}},
          {"usb-2", {"Gym camera", false, false}},
          {"usb-9", {"Gone", true, true}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(SourceChips::chipsOf(c.selection, cameras, "Off", "Gone"), c.chips);
    }
    // An empty selection means no device and not a missing one, so even an empty list brings no
    // warning chip.
    EXPECT_EQ(SourceChips::chipsOf("", {}, "No input", "Gone"),
              (std::vector<Chip>{{"", {"No input", true, false}}}));
}

class SourceChipsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        // Writes are logged as well as stored, so a test can tell a click that wrote nothing from
        // one that wrote the same value again.
        chips = std::make_unique<SourceChips>(
            "Camera 2", ViewBinding<std::string>{[this] { return selection; },
                                                 [this](std::string id) {
                                                     // Copied into the log first, because the next
                                                     // statement moves the string away.
                                                     writes.push_back(id);
                                                     selection = std::move(id);
                                                 }});
        window.set_child(*chips);
        window.set_default_size(360, 200);
        window.present();
    }
    void TearDown() override {
        // The window lets go of the row before the pointer that owns it deletes it.
        window.unset_child();
        chips.reset();
        window.destroy();
    }
    void show(const std::vector<CaptureDevice>& devices = cameras) {
        chips->show(devices, "Off", "Camera unavailable / already used");
    }

    // The binding reads and writes these two members through the fixture, so they are declared
    // before the chips and outlive them.
    std::string selection;
    std::vector<std::string> writes;
    Gtk::Window window;
    std::unique_ptr<SourceChips> chips;
};

TEST_F(SourceChipsTest, AClickWritesOnlyAnotherChipsIdentifier) {
    show();
    // The selection is empty, so chip 0 is already the chosen one and clicking it must not write.
    click(chips->chip(0));
    EXPECT_TRUE(writes.empty());
    click(chips->chip(2));
    EXPECT_EQ(writes, std::vector<std::string>{"usb-2"});
    show();
    EXPECT_TRUE(chips->chip(2).look().selected);
    EXPECT_FALSE(chips->chip(0).look().selected);
    EXPECT_TRUE(chips->chip(2).mark().get_visible());
    EXPECT_FALSE(chips->chip(0).mark().get_visible());
}

TEST_F(SourceChipsTest, ChoosingNoDeviceTakesTheWarningChipAway) {
    // No camera has this identifier, so the warning chip follows "Off" and the two cameras, at
    // index 3.
    selection = "usb-unplugged";
    show();
    ASSERT_EQ(chips->size(), 4u);
    SourceSelectionChip& warning = chips->chip(3);
    EXPECT_EQ(warning.text().get_text(), "Camera unavailable / already used");
    EXPECT_TRUE(warning.has_css_class("unavailable"));
    EXPECT_TRUE(warning.has_css_class("selected"));
    screenshot(*chips, "source-chips-unavailable");
    // Writing the empty identifier leaves nothing missing, so the next show() drops the fourth
    // chip. `warning` refers to that chip and is not used beyond this point.
    click(chips->chip(0));
    EXPECT_EQ(writes, std::vector<std::string>{""});
    show();
    EXPECT_EQ(chips->size(), 3u);
    EXPECT_TRUE(chips->chip(0).look().selected);
}

TEST_F(SourceChipsTest, EveryChipSaysItsInputNameAndWhetherItIsChosen) {
    selection = "usb-1";
    show();
    EXPECT_EQ(accessibleMismatch(*chips, Gtk::Accessible::Property::LABEL, "Camera 2"), "");
    // Each label repeats the row's title, so a chip makes sense when a screen reader lands on it
    // alone.
    const char* labels[] = {"Camera 2: Off", "Camera 2: Desk camera", "Camera 2: Gym camera"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(labels[i]);
        SourceSelectionChip& chip = chips->chip(i);
        EXPECT_EQ(accessibleMismatch(chip, Gtk::Accessible::Property::LABEL, labels[i]), "");
        EXPECT_EQ(accessibleMismatch(chip, Gtk::Accessible::Property::VALUE_TEXT,
                                     i == 1 ? "Selected" : "Not selected"),
                  "");
        // GTK returns null when the state matches and otherwise a new string that the caller
        // frees; g_free() accepts null. The text is streamed only on failure, when it is not null.
        char* error = gtk_test_accessible_check_state(
            GTK_ACCESSIBLE(chip.gobj()), GTK_ACCESSIBLE_STATE_SELECTED, gboolean(i == 1));
        EXPECT_EQ(error, nullptr) << error;
        g_free(error);
    }
    EXPECT_EQ(chips->chip(1).get_tooltip_text(), "Desk camera");
}

TEST_F(SourceChipsTest, ADisabledRowIsDimmedAndIgnoresClicks) {
    show();
    chips->set_sensitive(false);
    click(chips->chip(1));
    EXPECT_TRUE(writes.empty());
    // is_sensitive() takes the parents into account, so the chip reads false although only the row
    // was disabled.
    EXPECT_FALSE(chips->chip(1).is_sensitive());
    screenshot(*chips, "source-chips-disabled");
}

TEST_F(SourceChipsTest, LongNamesWithMarkupAndSlashesShowAsTheyAreAndWrap) {
    const std::string name = "<b>Cam</b> & <i>" + std::string(190, 'x') + "</i>";
    show({{"/dev/v4l/by-id/usb-Cam_1/video0", name}});
    SourceSelectionChip& chip = chips->chip(1);
    EXPECT_EQ(std::string(chip.text().get_text()), name);
    EXPECT_FALSE(chip.text().get_use_markup());
    ASSERT_TRUE(iterateUntil([&] { return chip.get_width() > 0; }));
    EXPECT_LE(chip.get_width(), chips->get_width());
    // Being taller than the one-line "Off" chip shows that the name wrapped and was not cut to one
    // line.
    EXPECT_GT(chip.get_height(), chips->chip(0).get_height());
    click(chip);
    // The slashes in the identifier must reach the setter unchanged, as they are part of the
    // device path.
    EXPECT_EQ(writes, std::vector<std::string>{"/dev/v4l/by-id/usb-Cam_1/video0"});
    screenshot(*chips, "source-chips-long-name");
}

}  // namespace
}  // namespace quelvo::window_test
