/*
 * Drives the message bar over a real model on doubles: a test posts notices or reports engine and
 * publisher states, then checks the bar's mode, text, icon, tint, copying and popovers. Texts and
 * tints are checked straight after the change with no turn of the GTK loop, so the bar has to
 * follow the model synchronously. Heights, opening popovers and the clipboard do need the loop and
 * are waited for. Where a test wants a cleared message to stay listed, it reconciles while that
 * message is still live and only then clears its source.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "ClipboardReading.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameClockSources.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OperatorNotices.hpp"
#include "views/components/OperatorMessageBar.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;
using model_test::ModelHarness;
using Severity = OperatorMessage::Severity;
using Mode = OperatorMessageBar::Mode;

Glib::ustring icon(const char* symbol) {
    return QuelvoSymbols::iconName(symbol);
}

TEST(OperatorMessageBarTextTest, CopiedTextSeparatesMessagesByABlankLineAndMarksClearedOnes) {
    const std::vector<OperatorMessage> messages{{"Disk low.", Severity::warning, false},
                                                {"Camera 2: No signal", Severity::warning, true},
                                                {"Checks passed.", Severity::info, false}};
    // The suffix comes from the third field alone; severity leaves no trace in the text.
    // Separators stand only between messages, so an empty list gives an empty string.
    EXPECT_EQ(OperatorMessageBar::copyText(messages),
              "Disk low.\n\nCamera 2: No signal (cleared)\n\nChecks passed.");
    EXPECT_EQ(OperatorMessageBar::copyText({}), "");
}

// The bar over a real model on doubles, in a window of its own under the test display.
class OperatorMessageBarTest : public ::testing::Test {
  protected:
    // Runs before the fixture object is constructed, which matters because its window member
    // already needs GTK.
    static void SetUpTestSuite() { startGtk(); }
    // The bar is owned by the fixture and only parented by the window, so it is detached, then
    // freed, and the window goes last.
    void TearDown() override {
        window.unset_child();
        bar.reset();
        window.destroy();
    }

    // Each widget test calls this first, since `bar` is null until then. It returns once the bar
    // is mapped and has a height, because the checks on size and the screenshots need a finished
    // layout.
    void show(ClipboardWriter clipboard = displayClipboard()) {
        bar =
            std::make_unique<OperatorMessageBar>(harness.model().messages(), std::move(clipboard));
        window.set_child(*bar);
        window.set_default_size(1192, 60);
        window.present();
        ASSERT_TRUE(iterateUntil([&] { return bar->get_mapped() && bar->get_height() > 0; }));
    }
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    OperatorNotices& notices() { return harness.model().notices(); }
    PreflightChecks& checks() { return harness.model().checks(); }
    void reconcile() {
        harness.model().messages().reconcileDismissedOperatorMessages(
            harness.model().messages().uptime());
    }
    // Sends a complete new status in which only the error is set; reporting a default
    // `EngineStatus` afterwards therefore resolves it.
    void engineError(const std::string& text) {
        EngineStatus status;
        status.lastError = text;
        harness.report(status);
    }
    // Turns the loop until nothing is pending, so that a resize caused by a new message has been
    // laid out. The result is dropped on purpose: the caller's height check decides.
    void settleHeight() {
        iterateUntil([&] { return !g_main_context_pending(nullptr); }, 2);
    }

    // Declared first and so destroyed last: the bar is built over this model's messages.
    ModelHarness harness;
    Gtk::Window window;
    std::unique_ptr<OperatorMessageBar> bar;
};

TEST_F(OperatorMessageBarTest, AllIsWellShowsTheSixChipsAtThirtySixPixels) {
    show();
    EXPECT_EQ(bar->mode(), Mode::chips);
    EXPECT_EQ(bar->get_height(), OperatorMessageBar::height);
    // These are the chips' readings for a model to which nothing has been reported yet.
    for (const char* chip : {"Broadcast: Setup", "Program: Standby", "Camera: Slate",
                             "Audio: No commentary", "Score: Not loaded", "Archive: Stopped"}) {
        EXPECT_NE(view_test::find(bar->chips(), chip), nullptr) << chip;
    }
    EXPECT_TRUE(bar->statusButton().get_visible());
    EXPECT_FALSE(bar->dismissButton().get_visible());
    screenshot(*bar, "operator-message-bar-chips");
}

TEST_F(OperatorMessageBarTest, OneWarningTintsTheStripOrangeAndReadsDetails) {
    show();
    notices().post(NoticeSource::program, "Camera permission is off.");
    EXPECT_EQ(bar->mode(), Mode::messages);
    EXPECT_EQ(bar->firstMessage().get_text(), "Camera permission is off.");
    EXPECT_EQ(bar->detailsButton().get_label(), "Details");
    EXPECT_EQ(bar->icon().get_icon_name(), icon("exclamationmark.triangle.fill"));
    EXPECT_TRUE(bar->has_css_class("tone-orange"));
    EXPECT_TRUE(bar->statusButton().get_visible()) << "the chips' details stay reachable";
    settleHeight();
    EXPECT_EQ(bar->get_height(), OperatorMessageBar::height);
    screenshot(*bar, "operator-message-bar-warning");
}

TEST_F(OperatorMessageBarTest, ADestinationHoldingThePreviousStreamIsReadAsAWarning) {
    show();
    PublisherStatus held;
    held.state = "reconnecting";
    held.attempts = 3;
    held.message = PublisherStatus::destinationHoldsStreamMessage;
    harness.reportPublisher(held);
    // Compared with the same constant that was reported, so a change of wording does not break the
    // test while a change of severity does.
    EXPECT_EQ(bar->firstMessage().get_text(), PublisherStatus::destinationHoldsStreamMessage);
    EXPECT_TRUE(bar->has_css_class("tone-orange"));
    settleHeight();
    EXPECT_EQ(bar->get_height(), OperatorMessageBar::height);
    screenshot(*bar, "operator-message-bar-destination-held");
}

TEST_F(OperatorMessageBarTest, TheFirstMessageAloneSetsIconAndTint) {
    show();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* symbol;
        const char* tone;
    };
    const Case cases[] = {
        {"info alone", [&] { checks().inform("Checks passed."); }, "info.circle", "tone-secondary"},
        {"an error ahead of a warning",
         [&] {
             notices().post(NoticeSource::program, "Disk is slow.");
             engineError("Encoder failed.");
         },
         "exclamationmark.triangle.fill", "tone-red"},
    };
    // The cases share one bar and build on each other: the info message of the first is still
    // listed when the second adds a warning and an error. Their order matters, since the info icon
    // and tint only show while nothing graver is there.
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_EQ(bar->icon().get_icon_name(), icon(c.symbol)) << c.name;
        EXPECT_TRUE(bar->has_css_class(c.tone)) << c.name;
        screenshot(*bar, std::string("operator-message-bar-") + c.tone);
    }
}

TEST_F(OperatorMessageBarTest, AResolvedErrorListedFirstStillTintsRed) {
    show();
    // Each message is reconciled while it is live: the warning by the first call, the error by the
    // second. Clearing both sources afterwards leaves two held messages, which is the count the
    // button shows.
    notices().post(NoticeSource::program, "Disk is slow.");
    reconcile();
    engineError("Encoder failed.");
    reconcile();
    notices().clear(NoticeSource::program);
    harness.report(EngineStatus{});
    // Both cleared and held, newest first: the error leads although it is resolved.
    EXPECT_EQ(bar->firstMessage().get_text(), "Encoder failed.");
    EXPECT_TRUE(bar->has_css_class("tone-red"));
    EXPECT_EQ(bar->detailsButton().get_label(), "Details (2)");
}

TEST_F(OperatorMessageBarTest, ThreeMessagesOneClearedCopyAsTheyAreListed) {
    show();
    notices().post(NoticeSource::program, "Disk is slow.");
    reconcile();
    notices().clear(NoticeSource::program);
    setForTest(harness.model().clocks().controllerClockWarning(), "Clock lost.");
    checks().inform("Checks passed.");
    // Run after the disk notice was cleared, to show that a further pass keeps it listed as
    // cleared.
    reconcile();
    EXPECT_EQ(bar->detailsButton().get_label(), "Details (3)");
    EXPECT_TRUE(view_test::shows(bar->detailsList(), "Cleared \u2014 no longer detected."));

    click(bar->copyButton());
    // The write is answered through a callback, so the button's new state has to be waited for
    // before the clipboard is read back.
    ASSERT_TRUE(iterateUntil([&] { return bar->copied(); }));
    // The order is not that of posting: the live warning comes first, then the cleared one, and
    // the info last.
    EXPECT_EQ(clipboardText(), "Clock lost.\n\nDisk is slow. (cleared)\n\nChecks passed.");
    EXPECT_EQ(bar->copyButton().get_icon_name(), icon("checkmark"));
    EXPECT_EQ(accessibleMismatch(bar->copyButton(), Gtk::Accessible::Property::LABEL,
                                 "Status messages copied"),
              "");
    EXPECT_EQ(bar->copyButton().get_tooltip_text(), "Copied");

    notices().post(NoticeSource::program, "Stream key missing.");
    EXPECT_FALSE(bar->copied()) << "a new message makes the copy old";
    EXPECT_EQ(bar->copyButton().get_icon_name(), icon("doc.on.doc"));
    EXPECT_EQ(bar->copyButton().get_tooltip_text(), "Copy status messages");
}

TEST_F(OperatorMessageBarTest, ARefusingClipboardLeavesTheCopyOffer) {
    bool answered = false;
    show(refusingClipboard(answered));
    notices().post(NoticeSource::program, "Disk is slow.");
    click(bar->copyButton());
    // The wait is on the answer and not on `copied()`, which is false before the refusal too;
    // without it the checks below would pass before anything had happened.
    ASSERT_TRUE(iterateUntil([&] { return answered; }));
    EXPECT_FALSE(bar->copied());
    EXPECT_EQ(accessibleMismatch(bar->copyButton(), Gtk::Accessible::Property::LABEL,
                                 "Copy status messages"),
              "");
}

TEST_F(OperatorMessageBarTest, DismissClosesTheDetailsAndFallsBackToTheChips) {
    show();
    notices().post(NoticeSource::program, "Disk is slow.");
    click(view_test::button(*bar, "Status message details"));
    ASSERT_TRUE(iterateUntil([&] { return bar->detailsPopover().get_visible(); }));
    // A popover takes the focus as it opens, and GTK can select the text of a selectable label
    // that gains focus; the details must open with nothing highlighted.
    EXPECT_EQ(view_test::selectedOrFocusedText(bar->detailsPopover()), "");
    screenshot(bar->detailsPopover(), "operator-message-bar-details");
    click(view_test::button(*bar, "Dismiss messages"));
    EXPECT_FALSE(bar->detailsPopover().get_visible());
    EXPECT_EQ(bar->mode(), Mode::chips);
    EXPECT_TRUE(harness.model().messages().visibleOperatorMessages().empty());
    // Same source, different text: the dismissal covers what was listed then, and does not silence
    // the source.
    notices().post(NoticeSource::program, "Disk is full.");
    EXPECT_EQ(bar->mode(), Mode::messages) << "a new text shows at once";
}

TEST_F(OperatorMessageBarTest, LongMarkupAndControlCharactersShowAsPlainTextOnOneLine) {
    show();
    // Puts markup, an entity, two control characters, a very long run, a line break and a byte
    // that is never valid UTF-8 into one notice.
    const std::string text = "<b>Camera</b> &amp; \x01\x7f" + std::string(10'000, 'x') + "\n" +
                             std::string(200, 'y') + "\xff";
    notices().post(NoticeSource::program, text);
    const std::string shown = bar->firstMessage().get_text();
    // `rfind` with position 0 is a prefix test. The prefix ends before the control characters, so
    // how those are shown is left open.
    EXPECT_EQ(shown.rfind("<b>Camera</b> &amp; ", 0), 0u) << "never read as markup";
    // GTK needs valid UTF-8, so the stray 0xff must not reach the label. With an explicit length,
    // an embedded null byte would fail the check as well.
    EXPECT_TRUE(g_utf8_validate(shown.data(), gssize(shown.size()), nullptr));
    settleHeight();
    EXPECT_EQ(bar->get_height(), OperatorMessageBar::height);
    EXPECT_EQ(bar->get_width(), window.get_width() - 24) << "the text does not widen the bar";
}

TEST_F(OperatorMessageBarTest, TheStatusDetailsListEveryChipWithItsNoteButton) {
    show();
    click(view_test::button(*bar, "Broadcast status details"));
    ASSERT_TRUE(iterateUntil([&] { return bar->statusPopover().get_visible(); }));
    EXPECT_TRUE(view_test::shows(bar->statusPopover(), "System status", "quelvo-headline"));
    for (const char* title : {"Broadcast", "Program", "Camera", "Audio", "Score", "Archive"}) {
        EXPECT_NE(view_test::find(bar->statusPopover(), std::string(title) + " information"),
                  nullptr)
            << title;
    }
    // Index 1 is Program, the second of the titles above.
    EXPECT_EQ(bar->statusInfo(1).note().get_text(),
              "Local program processing; independent of broadcasting and recording.");
    screenshot(bar->statusPopover(), "operator-message-bar-status");

    // The note follows the model while the details stay open.
    harness.report([] {
        EngineStatus status;
        status.running = true;
        status.pregame = true;
        return status;
    }());
    // The update must reach the open popover in place, without closing it.
    EXPECT_TRUE(bar->statusPopover().get_visible());
    EXPECT_EQ(bar->statusInfo(1).note().get_text(),
              "Waiting screen replaces the camera picture. Select a camera to return. Live audio "
              "continues.");
}

}  // namespace
}  // namespace quelvo::window_test
