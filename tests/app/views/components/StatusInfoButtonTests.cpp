/*
 * Drives the status info button through its whole round: open the popover, copy the note, close it
 * or change the note, and look at what the copy button offers next. The fixture puts a fresh
 * button in a window for each test, and its helpers run the main loop until the expected state
 * arrives. The clipboard is passed in, so one test can swap the display's clipboard for one that
 * refuses.
 */
#include <gtest/gtest.h>

#include "../WindowDoubles.hpp"
#include "ClipboardReading.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/StatusInfoButton.hpp"

namespace quelvo::window_test {
namespace {

class StatusInfoButtonTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void TearDown() override {
        // The window lets go of its child before the child is destroyed, and is itself closed
        // last.
        window.unset_child();
        info.reset();
        window.destroy();
    }

    void show(const std::string& note, ClipboardWriter clipboard = displayClipboard()) {
        info = std::make_unique<StatusInfoButton>("Archive", note, std::move(clipboard));
        window.set_child(*info);
        window.present();
        // Presenting takes effect only as the main loop runs. A failed assertion here leaves this
        // helper but not the calling test.
        ASSERT_TRUE(iterateUntil([&] { return info->get_mapped(); }));
    }
    void open() {
        click(view_test::button(*info, "Archive information"));
        ASSERT_TRUE(iterateUntil([&] { return info->presented(); }));
    }
    void copy() {
        click(info->copyButton());
        // Waits for success, so this helper suits only a clipboard that accepts the text.
        ASSERT_TRUE(iterateUntil([&] { return info->copied(); }));
    }
    std::string copyLabelMismatch(const std::string& label) {
        // Gives an empty text when the label matches, which is why the tests compare with "".
        return accessibleMismatch(info->copyButton(), Gtk::Accessible::Property::LABEL, label);
    }

    Gtk::Window window;
    std::unique_ptr<StatusInfoButton> info;
};

TEST_F(StatusInfoButtonTest, CopiesTheNoteUntilThePopoverCloses) {
    show("Local recording is independent of YouTube.");
    EXPECT_EQ(accessibleMismatch(info->button(), Gtk::Accessible::Property::DESCRIPTION,
                                 "Show status note and copy button"),
              "");
    open();
    // The note opens as plain text: nothing selected, the focus not on it.
    EXPECT_EQ(view_test::selectedOrFocusedText(info->popover()), "");
    EXPECT_EQ(copyLabelMismatch("Copy Archive note"), "");
    EXPECT_EQ(info->copyButton().get_tooltip_text(), "Copy note");
    copy();
    EXPECT_EQ(clipboardText(), "Local recording is independent of YouTube.");
    EXPECT_EQ(info->copyButton().get_icon_name(),
              Glib::ustring(QuelvoSymbols::iconName("checkmark")));
    EXPECT_EQ(copyLabelMismatch("Copied Archive note"), "");
    EXPECT_EQ(info->copyButton().get_tooltip_text(), "Copied");
    screenshot(info->popover(), "status-info-button-copied");

    click(info->button());
    EXPECT_FALSE(info->presented()) << "the button closes what it opened";
    open();
    EXPECT_FALSE(info->copied());
    EXPECT_EQ(info->copyButton().get_icon_name(),
              Glib::ustring(QuelvoSymbols::iconName("doc.on.doc")));
}

// The popover is one of the window's surfaces, not the toolkit's grey one.
TEST_F(StatusInfoButtonTest, ThePopoverHasTheWindowsPanelColour) {
    show("Local recording is independent of YouTube.");
    open();
    const auto image = screenshot(info->popover(), "status-info-button-open");
    graphene_rect_t note;
    // The bounds are asked for in the popover's coordinates, the same ones the screenshot of the
    // popover uses, so they can serve as pixel positions.
    ASSERT_TRUE(gtk_widget_compute_bounds(const_cast<GtkWidget*>(GTK_WIDGET(info->note().gobj())),
                                          GTK_WIDGET(info->popover().gobj()), &note));
    // Adding a half rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, where plain
    // truncation would give 127.
    const auto channel = [](double value) { return std::uint32_t(value * 255 + 0.5); };
    const Gdk::RGBA colour = view_test::themeColour("quelvo_panel");
    const std::uint32_t panel = channel(colour.get_red()) << 16 | channel(colour.get_green()) << 8 |
                                channel(colour.get_blue());
    // Just left of the note, inside the popover's padding.
    const std::uint32_t ground = pixelAt(image, int(note.origin.x) - 3, int(note.origin.y) + 2);
    EXPECT_TRUE(sameColour(ground, panel)) << std::hex << ground << " beside " << panel;
}

TEST_F(StatusInfoButtonTest, ANoteThatMovesOnResetsTheCopyAndIsTheOneCopiedNext) {
    show("Recording");
    open();
    copy();
    info->setMessage("Finishing the recording. Wait before quitting.");
    // Checked without running the main loop: the reset happens within `setMessage`. The second
    // `copy` relies on it, since its wait would otherwise end at once on the first copy's state.
    EXPECT_FALSE(info->copied());
    EXPECT_EQ(info->note().get_text(), "Finishing the recording. Wait before quitting.");
    copy();
    EXPECT_EQ(clipboardText(), "Finishing the recording. Wait before quitting.");
}

TEST_F(StatusInfoButtonTest, AnEmptyNoteOpensEmptyAndCopiesAnEmptyText) {
    show("");
    open();
    EXPECT_EQ(info->note().get_text(), "");
    copy();
    // The fallback word separates a clipboard that holds an empty text from one that gave no text.
    EXPECT_EQ(clipboardText().value_or("unread"), "");
}

TEST_F(StatusInfoButtonTest, ARefusingClipboardKeepsOfferingTheCopy) {
    bool answered = false;
    show("Note", refusingClipboard(answered));
    open();
    // Clicked directly because `copy` would wait for a success that never comes. Waiting for the
    // refusal instead makes sure the checks below see the state after the answer, not before it.
    click(info->copyButton());
    ASSERT_TRUE(iterateUntil([&] { return answered; }));
    EXPECT_FALSE(info->copied());
    EXPECT_EQ(info->copyButton().get_tooltip_text(), "Copy note");
}

}  // namespace
}  // namespace quelvo::window_test
