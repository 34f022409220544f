/*
 * Tests the broadcast settings sheet as a live widget in a plain window, built over the model of a
 * test harness. Input goes in from either side, by clicking the widgets or by changing the model,
 * and the tests then read the other side: shown texts, model values, stored defaults or the flags
 * of the window state. The fixture makes one sheet before each test, and the test for access
 * management replaces it with one that has a callback. No presenter is involved, so closing the
 * sheet shows only as a flag going back to false.
 */
#include <gtest/gtest.h>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastSettingsSummary.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/WebPregameSource.hpp"
#include "views/sheets/BroadcastSettingsView.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

class BroadcastSettingsViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        view = settings(nullptr);
        window.set_default_size(460, -1);
        window.set_child(*view);
        window.present();
        // Waits until the sheet is mapped, so that the tests look at widgets that are really on
        // screen.
        ASSERT_TRUE(iterateUntil([&] { return view->get_mapped(); }));
    }
    void TearDown() override {
        // The window lets go of the sheet before either is destroyed, so it never holds a child
        // that is already gone.
        window.unset_child();
        window.destroy();
        view.reset();
    }
    // An empty `manageAccess` leaves the access button hidden, which is what SetUp asks for. The
    // sheet keeps working on the parts of the harness's model, so the harness must outlive it.
    std::unique_ptr<BroadcastSettingsView> settings(std::function<void()> manageAccess) {
        QuelvoModel& model = harness.model();
        return std::make_unique<BroadcastSettingsView>(
            BroadcastSheetParts{model.broadcast(), model.program(), model.output(), model.loading(),
                                model.checks(), model.youtube()},
            model.content(), model.storage(), model.pregame(), model.desktop(), model.diagnostics(),
            harness.window, nullptr, std::move(manageAccess), nullptr);
    }

    ModelHarness harness;
    Gtk::Window window;
    std::unique_ptr<BroadcastSettingsView> view;
};

TEST_F(BroadcastSettingsViewTest, NothingLoadedSendsToYouTubeWithNoNoteOrConsole) {
    EXPECT_TRUE(shows(*view, "YouTube"));
    EXPECT_TRUE(shows(*view, "This computer"));
    Gtk::Widget* console = find(*view, "YouTube Studio ↗");
    ASSERT_TRUE(console);
    // The button exists but is hidden: finding a widget by its name says nothing about its
    // visibility, so both are checked.
    EXPECT_FALSE(console->get_visible());
    EXPECT_TRUE(find(*view, "Open recordings"));
    screenshot(*view, "broadcast-settings-empty");
}

TEST_F(BroadcastSettingsViewTest, TheSwitchWritesTheUppercaseNamesToTheModelAndDefaults) {
    ASSERT_FALSE(harness.model().content().uppercaseScoreboardNames().get());
    view->uppercaseNames().set_active(true);
    EXPECT_TRUE(harness.model().content().uppercaseScoreboardNames().get());
    EXPECT_EQ(harness.defaults->boolValue("quelvo.uppercaseScoreboardNames"), true);
    // The way back: a change made in the model must move the switch without a click.
    harness.model().content().setUppercaseScoreboardNames(false);
    EXPECT_FALSE(view->uppercaseNames().get_active());
}

TEST_F(BroadcastSettingsViewTest, AGameShowsItsConsoleNoteAndConnection) {
    harness.loadCode("52817");
    EXPECT_TRUE(shows(*view, "Destination set by your game."));
    ASSERT_TRUE(find(*view, "YouTube Studio ↗"));
    EXPECT_TRUE(find(*view, "YouTube Studio ↗")->get_visible());
    view->help().set_expanded(true);
    // The expected line is computed from the loaded game's destination, so the test checks that
    // this server is shown and does not fix the wording.
    const auto server = harness.model().broadcast().destination()->server();
    const auto line = BroadcastSettingsSummary::connectionLine(server);
    ASSERT_TRUE(line);
    EXPECT_TRUE(shows(*view, *line));
    screenshot(*view, "broadcast-settings-game");
}

TEST_F(BroadcastSettingsViewTest, TheWaitingScreenBlockComesLastInTheSummaryAndPreviewsThePage) {
    PregameSettings& pregame = view->pregame();
    ASSERT_EQ(find(*view, "Waiting screen webpage URL"), &pregame.address());
    // Below the switch, after a divider, and above the note and the actions.
    Gtk::Widget* summary = pregame.get_parent();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->get_parent(), view.get());
    EXPECT_EQ(summary->get_last_child(), &pregame);
    EXPECT_TRUE(dynamic_cast<Gtk::Separator*>(pregame.get_prev_sibling()));
    // Two steps back from the block, past the divider, is the row that contains the switch.
    EXPECT_TRUE(
        view->uppercaseNames().is_ancestor(*pregame.get_prev_sibling()->get_prev_sibling()));

    // The webpage choice comes first, then the address, then the click. The harness's web double
    // records its calls as text, so the last entry shows the address that was really loaded.
    harness.model().content().setPregameScreen(PregameScreen::webpage);
    pregame.address().set_text("https://example.org/break");
    click(button(*view, "Preview page"));
    EXPECT_EQ(harness.web->calls.back(), "load https://example.org/break");
    EXPECT_TRUE(pregame.closeButton().get_visible());
    screenshot(*view, "broadcast-settings-waiting-screen");
}

TEST_F(BroadcastSettingsViewTest, DoneAndTheSetupGuideCloseTheSheet) {
    WorkspaceViewState& state = harness.window;
    // The flag is raised by hand, so that the click has something to clear.
    state.showBroadcastSettings.assign(true);
    click(button(*view, "Done"));
    EXPECT_FALSE(state.showBroadcastSettings.get());
    state.showBroadcastSettings.assign(true);
    view->help().set_expanded(true);
    click(button(*view, "Setup guide…"));
    EXPECT_FALSE(state.showBroadcastSettings.get());
    EXPECT_TRUE(state.showFirstRun.get());
    // Once the harness runs with its inputs applied, the setup guide can no longer be opened from
    // this sheet.
    harness.runWithAppliedInputs();
    EXPECT_FALSE(button(*view, "Setup guide…").get_sensitive());
}

TEST_F(BroadcastSettingsViewTest, ManageAccessIsOfferedWithItsWindowAndLeavesTheSheetOpen) {
    view->help().set_expanded(true);
    ASSERT_TRUE(find(*view, "Manage access…"));
    EXPECT_FALSE(find(*view, "Manage access…")->get_visible());

    int managed = 0;
    // The child is taken out first because the assignment below destroys the old sheet. The new
    // one starts with its help section closed, so that is opened again.
    window.unset_child();
    view = settings([&] { ++managed; });
    window.set_child(*view);
    view->help().set_expanded(true);
    WorkspaceViewState& state = harness.window;
    state.showBroadcastSettings.assign(true);
    Gtk::Button& access = button(*view, "Manage access…");
    EXPECT_TRUE(access.is_visible());
    click(access);
    EXPECT_EQ(managed, 1);
    // Unlike the setup guide, managing access runs its callback and leaves the flag of this sheet
    // alone.
    EXPECT_TRUE(state.showBroadcastSettings.get());
    screenshot(*view, "broadcast-settings-help");
}

}  // namespace
}  // namespace quelvo::window_test
