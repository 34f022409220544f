/*
 * Tests the scoreboard, picture-in-picture and banner rows together, over a real model and one
 * shared view state. A click on a row changes overlayEditor in that state, and the sections open
 * or close their editors from it, which is how opening one closes another. Inside the editors,
 * clicks change the model, and the tests follow the result to the row's detail text, the engine's
 * calls and the stored settings. Settings, build information and game data are put into the
 * harness, before present() where the first display depends on them.
 */
#include <chrono>

#include "../OverlayViewTest.hpp"
#include "diagnostics/BetaDiagnosticReport.hpp"
#include "model/BannerState.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameClockSources.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/ScoreboardFreezeMarks.hpp"
#include "platform/InfoDictionary.hpp"
#include "views/overlays/BannerSection.hpp"
#include "views/overlays/PictureInPictureSection.hpp"
#include "views/overlays/ScoreboardSection.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;

// The "OVERLAYS" rows as the monitor column stacks them, over one view state.
struct OverlayColumn : Gtk::Box {
    // The three sections receive the same view state. With a separate one each, they could not
    // close one another's editors.
    OverlayColumn(QuelvoModel& model, WorkspaceViewState& view)
        : Gtk::Box(Gtk::Orientation::VERTICAL, 12),
          scoreboard(model.content(), model.broadcast(), model.program(), model.loading(),
                     model.scores(), model.clocks(), model.freezeMarks(), model.main(),
                     model.diagnostics(), view),
          pip(model.inputs(), model.program(), view),
          banners(model.banner(), model.content(), model.broadcast(), view) {
        set_size_request(260, -1);
        append(scoreboard);
        append(pip);
        append(banners);
    }
    // The sections are members of the column, so append() only places them and tests can reach
    // them directly.
    ScoreboardSection scoreboard;
    PictureInPictureSection pip;
    BannerSection banners;
};

class OverlaySectionsTest : public OverlayViewTest<OverlayColumn> {
  protected:
    // Passes in the fixture's own view state, so a test can read which editor is open without
    // asking the widgets.
    OverlayColumn& present() { return OverlayViewTest::present(viewState); }
    void loadGame() { harness.loadCode("12345"); }
    // The scoreboard editor open, in a private test build with scoreboard diagnostics.
    ControllerClockControls& presentClockWithDiagnostics() {
        harness.info = InfoDictionary(nlohmann::json{{"QuelvoReleaseChannel", "private-next-pilot"},
                                                     {"QuelvoScoreboardDiagnosticsEnabled", true}});
        present();
        click(view->scoreboard.row());
        return view->scoreboard.clock();
    }
    // Which editor each row shows open: scoreboard, PiP, banner.
    std::vector<bool> open() {
        return {view->scoreboard.editor().get_visible(), view->pip.picker().get_visible(),
                view->banners.controls().get_visible()};
    }
    // Gives the whole dictionary as text, so comparing two results also catches a change to
    // another sport's entry. If nothing is stored, the text is "null".
    std::string placementsStored() {
        return stored().value("quelvo.scoreboardPlacementsBySport", nlohmann::json()).dump();
    }

    WorkspaceViewState viewState;
};

TEST_F(OverlaySectionsTest, OneEditorIsOpenAtATime) {
    present();
    EXPECT_EQ(open(), (std::vector<bool>{false, false, false}));
    click(view->scoreboard.row());
    EXPECT_EQ(open(), (std::vector<bool>{true, false, false}));
    screenshot(*view, "overlays-scoreboard-no-game");
    click(view->banners.row());
    EXPECT_EQ(open(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(viewState.overlayEditor.get(), OverlayEditor::banner);
    screenshot(*view, "overlays-banner-no-game");
    // Clicking another row moves the open editor there, while clicking the same row again below
    // closes it and leaves overlayEditor empty.
    click(view->pip.row());
    EXPECT_EQ(open(), (std::vector<bool>{false, true, false}));
    screenshot(*view, "overlays-pip-no-game");
    click(view->pip.row());
    EXPECT_EQ(open(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(viewState.overlayEditor.get(), std::nullopt);
    EXPECT_EQ(accessibleMismatch(view->banners.row(), Gtk::Accessible::Property::VALUE_TEXT,
                                 "Hidden, collapsed"),
              "");
}

TEST_F(OverlaySectionsTest, TheLitCellHidesTheBoardAndKeepsItsPlaceInTheFile) {
    loadGame();
    present();
    click(view->scoreboard.row());
    ScoreboardSection& section = view->scoreboard;
    click(section.picker().cell(ScoreboardPlacement::topRight));
    ASSERT_TRUE(harness.model().content().scoreboard()->enabled);
    EXPECT_EQ(section.row().detail().get_text(), "Top right");
    EXPECT_EQ(harness.engine->callsStartingWith("setScoreboardPlacement").back(),
              "setScoreboardPlacement topRight");
    // Kept from the first click, to compare with the stored text after the board is hidden.
    const std::string placements = placementsStored();
    EXPECT_NE(placements.find("\"topRight\""), std::string::npos) << placements;

    // Clears the calls of the first click, so the count below covers only the hiding one.
    harness.engine->calls.clear();
    click(section.picker().cell(ScoreboardPlacement::topRight));
    EXPECT_FALSE(harness.model().content().scoreboard()->enabled);
    // Hiding switches the board off but leaves its placement in the model and in the settings, so
    // the same place is known when it is shown again. The cell goes dark and the editor stays
    // open.
    EXPECT_EQ(harness.model().content().scoreboardPlacement(), ScoreboardPlacement::topRight);
    EXPECT_EQ(placementsStored(), placements);
    EXPECT_EQ(section.row().detail().get_text(), "Hidden");
    EXPECT_FALSE(section.picker().cell(ScoreboardPlacement::topRight).lit());
    EXPECT_TRUE(section.editor().get_visible());
    EXPECT_EQ(sent("setScoreboard"), 1u);
    ASSERT_TRUE(harness.engine->lastBoard.has_value());
    EXPECT_FALSE(harness.engine->lastBoard->enabled);
}

TEST_F(OverlaySectionsTest, TheRefreshButtonIsThereOnlyWithAGameAndSaysWhileItRuns) {
    present();
    click(view->scoreboard.row());
    Gtk::Button& refresh = view->scoreboard.refreshScores();
    EXPECT_FALSE(refresh.get_visible());
    // The game arrives after the view is built, so the button must appear by following the model,
    // not only at construction.
    loadGame();
    ASSERT_TRUE(refresh.get_visible());
    EXPECT_EQ(refresh.get_label(), "Refresh scores");
    ASSERT_TRUE(refresh.is_sensitive());
    // Loading the game may already have read scores, so only the difference is checked.
    const std::size_t reads = harness.games.scores.arguments.size();
    click(refresh);
    // The request starts from the executor, so its queue has to run before the read is counted.
    // The read is still open afterwards, which is why the label and the disabled state can be
    // checked here.
    harness.main.runUntilIdle();
    EXPECT_EQ(harness.games.scores.arguments.size(), reads + 1);
    EXPECT_EQ(refresh.get_label(), "Refreshing scores…");
    EXPECT_FALSE(refresh.is_sensitive());
}

TEST_F(OverlaySectionsTest, ColourRowsBelongToTheClassicLookOnly) {
    loadGame();
    present();
    click(view->scoreboard.row());
    ContentControls& content = harness.model().content();
    // Basketball's own look is the SportsTV one.
    EXPECT_EQ(content.scoreboardStyle(), ScoreboardStyle::sportsTV);
    EXPECT_FALSE(view->scoreboard.colors().get_visible());
    // The style is changed on the model while the editor is open, and the colour row follows at
    // once: shown for classic, hidden again for compact.
    content.setScoreboardStyle(ScoreboardStyle::classic);
    EXPECT_TRUE(view->scoreboard.colors().get_visible());
    screenshot(*view, "overlays-scoreboard-game");
    content.loadScoreboardColors(ScoreboardColors("#112233", std::nullopt));
    screenshot(*view, "overlays-scoreboard-game-no-secondary");
    content.setScoreboardStyle(ScoreboardStyle::compact);
    EXPECT_FALSE(view->scoreboard.colors().get_visible());
}

TEST_F(OverlaySectionsTest, TheEditorStacksStyleClockPlacementColoursAndRefresh) {
    loadGame();
    harness.model().content().setScoreboardStyle(ScoreboardStyle::classic);
    present();
    click(view->scoreboard.row());
    std::vector<Gtk::Widget*> order;
    // Walks the editor's direct children in display order and compares pointers, so an added,
    // missing or swapped block fails. Hidden children are part of this walk too.
    for (Gtk::Widget* child = view->scoreboard.editor().get_first_child(); child;
         child = child->get_next_sibling()) {
        order.push_back(child);
    }
    ScoreboardSection& s = view->scoreboard;
    EXPECT_EQ(order, (std::vector<Gtk::Widget*>{&s.style(), &s.clock(), &s.picker(), &s.colors(),
                                                &s.refreshScores()}));
    EXPECT_TRUE(view_test::shows(s.clock(), "Clock"));
}

TEST_F(OverlaySectionsTest, TheClockBlockFollowsAndChangesTheModelsClock) {
    ControllerClockControls& clock = presentClockWithDiagnostics();
    GameClockSources& clocks = harness.model().clocks();
    EXPECT_FALSE(view_test::shows(clock, ControllerClockControls::simulatorNote));
    // From here changes go both ways: the model's path brings up the simulator's note, and the Run
    // button sets the model's running flag, which in turn renames the button to Pause.
    clocks.setControllerClockPath(GameClockSources::simulatedClockPath);
    EXPECT_TRUE(view_test::shows(clock, ControllerClockControls::simulatorNote));
    click(view_test::button(clock, "Run"));
    EXPECT_TRUE(clocks.simulatedClockRunning().get());
    EXPECT_NE(view_test::find(clock, "Pause"), nullptr);
    // Writes the status straight into the observable, so no clock has to run for the text to
    // change.
    setForTest(clocks.controllerClockStatus(), "Connected · 7:59");
    EXPECT_TRUE(view_test::shows(clock, "Connected · 7:59"));
    // An empty path turns the source off, and its status text goes with it.
    clocks.setControllerClockPath("");
    EXPECT_FALSE(view_test::shows(clock, "Connected · 7:59"));
}

TEST_F(OverlaySectionsTest, TheDiagnosticsPopoverReadsTheModelAndMarksFreezes) {
    ControllerClockControls& clock = presentClockWithDiagnostics();
    ScoreboardDiagnosticsView& diagnostics = clock.diagnostics();
    EXPECT_FALSE(view_test::shows(clock, "Freeze markers: 1"));
    click(view_test::button(clock, "Mark freeze"));
    // The button in the clock block and the one in the popover raise the same counter, so the
    // second mark below gives 2 and the block shows it too.
    EXPECT_EQ(harness.model().freezeMarks().scoreboardFreezeMarks().get(), 1);
    EXPECT_TRUE(view_test::shows(clock, "Freeze markers: 1"));

    click(view_test::button(clock, "Score diagnostics"));
    ASSERT_TRUE(iterateUntil([&] { return clock.diagnosticsPopover().is_visible(); }));
    EXPECT_TRUE(view_test::shows(diagnostics, "No successful poll yet"));
    EXPECT_TRUE(view_test::shows(diagnostics, "Not on screen"));
    EXPECT_TRUE(view_test::shows(diagnostics, "Requests 0 · Successes 0 · Failures 0"));
    EXPECT_TRUE(view_test::shows(diagnostics, "Last issue: none"));
    EXPECT_TRUE(view_test::shows(diagnostics,
                                 "Mark first, then try Refresh scores, then "
                                 "Hide/Show. Local reports include numeric scores "
                                 "and clock readings."));
    screenshot(diagnostics, "scoreboard-diagnostics-popover");

    click(view_test::button(diagnostics, "Mark freeze"));
    EXPECT_EQ(harness.model().freezeMarks().scoreboardFreezeMarks().get(), 2);
    EXPECT_TRUE(view_test::shows(clock, "Freeze markers: 2"));
    // Changes the broadcast while the popover is open: its advice must switch to the rehearsal
    // text without closing it.
    harness.model().broadcast().selectScoringRehearsal();
    EXPECT_TRUE(clock.diagnosticsPopover().is_visible());
    EXPECT_TRUE(view_test::shows(diagnostics,
                                 "Mark and save first, then try Hide/Show. This "
                                 "local rehearsal polls scores automatically. "
                                 "Reports include numeric scores and clock "
                                 "readings."));
}

TEST_F(OverlaySectionsTest, WithoutDiagnosticsAFreezeMarkCountsNothing) {
    present();
    click(view->scoreboard.row());
    EXPECT_FALSE(view->scoreboard.clock().diagnosticsPopover().get_visible());
    // The button exists in the widget tree but is not mapped, so find() returns it and the check
    // is on its mapping.
    EXPECT_FALSE(view_test::find(view->scoreboard.clock(), "Score diagnostics")->get_mapped());
    // Calls the model directly, past the hidden button: the count stays 0 because the model itself
    // ignores marks when diagnostics are off.
    harness.model().diagnostics().markScoreboardFreeze();
    EXPECT_EQ(harness.model().freezeMarks().scoreboardFreezeMarks().get(), 0);
}

TEST_F(OverlaySectionsTest, ABannerWithOnlySpacesIsShownButCountsAsHidden) {
    present();
    click(view->banners.row());
    BannerControls& controls = view->banners.controls();
    controls.line1().set_text("   ");
    click(controls.picker().cell(BroadcastBanner::Position::top));
    // The model's visible flag and the lit cell follow the click, but the row's detail also needs
    // text to show. Three spaces leave no line, so it reads "Hidden" until the second line goes on
    // air after the three-second pause.
    EXPECT_TRUE(harness.model().banner().banner()->visible);
    EXPECT_TRUE(controls.picker().cell(BroadcastBanner::Position::top).lit());
    EXPECT_EQ(view->banners.row().detail().get_text(), "Hidden");
    controls.line2().set_text("Senior night");
    harness.main.advance(3s);
    EXPECT_EQ(view->banners.row().detail().get_text(), "Top");
    screenshot(*view, "overlays-banner-top");
}

TEST_F(OverlaySectionsTest, TheSportIndependentPlacementServesASportWithoutAnEntry) {
    harness.defaults->setString("quelvo.scoreboardPlacement", "topCenter");
    // The loaded game is basketball, which has no entry here, so the general topCenter applies.
    // The soccer entry plays no part, although "middle" is no valid place.
    harness.defaults->setDictionary("quelvo.scoreboardPlacementsBySport", {{"soccer", "middle"}});
    loadGame();
    present();
    click(view->scoreboard.row());
    EXPECT_EQ(view->scoreboard.row().detail().get_text(), "Top center");
    EXPECT_TRUE(view->scoreboard.picker().cell(ScoreboardPlacement::topCenter).lit());
}

TEST_F(OverlaySectionsTest, AStoredPlacementThatIsNoPlaceReadsAsTheSportsDefault) {
    harness.defaults->setString("quelvo.scoreboardPlacement", "topCenter");
    // Basketball does have an entry this time, and it is invalid. The result is the sport's
    // default, bottom center, and not the general topCenter: the general value steps in only when
    // the entry is missing.
    harness.defaults->setDictionary("quelvo.scoreboardPlacementsBySport",
                                    {{"basketball", "middle"}});
    loadGame();
    present();
    EXPECT_EQ(view->scoreboard.row().detail().get_text(), "Bottom center");
}

}  // namespace
}  // namespace quelvo::window_test
