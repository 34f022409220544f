#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "../../model/GameServiceDoubles.hpp"
#include "../../model/ModelHarness.hpp"
#include "../../model/PublishedTestAccess.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/InputSettings.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingList.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/WidgetUpdates.hpp"
#include "views/workspace/QuelvoWorkspace.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;
using model_test::ModelHarness;

// The workspace over a real model on doubles, in a window of its own under the test display.
class QuelvoWorkspaceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        workspace = std::make_unique<QuelvoWorkspace>(
            harness.model(), feeds.feeds(), replayPlayback(), *harness.wallClock,
            std::vector<std::filesystem::path>{QUELVO_SOURCE_DIR
                                               "/share/zorvanta-quelvo/icons/zorvanta-quelvo.png"});
        showAt(1240, 920);
    }
    void TearDown() override {
        closeWindow();
        workspace.reset();
    }

    // The workspace alone in a new window of this size.
    void showAt(int width, int height) {
        closeWindow();
        window = std::make_unique<Gtk::Window>();
        actions = std::make_unique<TestWindowActions>(*window, workspace->actions());
        window->set_default_size(width, height);
        window->set_child(*workspace);
        window->present();
        ASSERT_TRUE(iterateUntil([&] { return workspace->get_width() == width; }));
        settle();
    }
    void closeWindow() {
        if (!window) return;
        window->unset_child();
        window->destroy();
        window.reset();
        actions.reset();
    }

    // Lets the layout settle: the space reserved for the right column reaches the spacer.
    void settle() {
        iterateUntil([&] {
            const bool scorekeeper = workspace->viewState().showScorekeeper.get();
            const auto reserved =
                WorkspaceGeometry::of(0, 0, workspace->columnHeight(), scorekeeper).spacer;
            return workspace->spacer().get_height() == int(reserved) &&
                   !g_main_context_pending(nullptr);
        });
    }

    // Waits until the window has laid out `frames` more frames.
    void framesPass(int frames) {
        int ticks = 0;
        const guint tick = workspace->add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
            ++ticks;
            return true;
        });
        iterateUntil([&] { return ticks >= frames; });
        workspace->remove_tick_callback(tick);
    }

    // Waits until three frames pass in which no widget property changes (a caption that
    // shrinks to fit takes its size a frame or more after its text).
    void layoutQuiet() {
        PropertyWatch watch;
        watch.watch(*window);
        int quiet = 0;
        for (int frame = 0; frame < 200 && quiet < 3; ++frame) {
            const long seen = watch.notifications();
            framesPass(1);
            quiet = watch.notifications() == seen ? quiet + 1 : 0;
        }
    }

    void run() {
        harness.runWithAppliedInputs();
        settle();
    }

    ModelHarness harness;
    FakeFeeds feeds;
    std::unique_ptr<QuelvoWorkspace> workspace;
    std::unique_ptr<Gtk::Window> window;
    std::unique_ptr<TestWindowActions> actions;
};

TEST_F(QuelvoWorkspaceTest, TheMonitorSpansTwoColumnsAndTheSpacerTheRightColumnsHeight) {
    const auto geometry = WorkspaceGeometry::of(1240, 0, 0, false);
    const Gdk::Rectangle column = workspace->rightColumn().get_allocation();
    EXPECT_NEAR(workspace->monitor().get_allocation().get_width(), geometry.monitor, 1.0);
    EXPECT_NEAR(column.get_width(), geometry.column, 1.0);
    EXPECT_NEAR(workspace->sourcesRow().get_allocation().get_width(), geometry.monitor, 1.0);
    EXPECT_NEAR(column.get_x() + column.get_width(), 1240 - 24, 1.0);
    EXPECT_EQ(column.get_y(), 8);
    // The column holds its one button; it and the spacer beside the monitor agree.
    EXPECT_GT(workspace->columnHeight(), 0);
    EXPECT_NE(workspace->columnHeight(), WorkspaceGeometry::initialColumnHeight);
    // The column's 1.5-point outline may round its allocation up by one.
    EXPECT_NEAR(workspace->spacer().get_height(), column.get_height(), 1);
    screenshot(*window, "workspace-1240x920-stopped");
}

// The Scoreboard editor asks for more than the column's width (its clock drop-down, its
// wrapped labels); the column stays as wide as before, and so do the picture and the tiles.
TEST_F(QuelvoWorkspaceTest, TheMonitorsRightColumnStaysFixedWhileAnEditorOpensAndCloses) {
    run();
    ProgramMonitor& monitor = workspace->monitor();
    const auto sizes = [&] {
        layoutQuiet();
        return std::vector<int>{monitor.rightColumn().get_width(), monitor.picture().get_width(),
                                monitor.picture().get_height(), monitor.previewRow().get_width()};
    };
    const std::vector<int> before = sizes();
    EXPECT_EQ(before[0], ProgramMonitor::rightColumnWidth);
    for (OverlayEditor editor :
         {OverlayEditor::scoreboard, OverlayEditor::pip, OverlayEditor::banner}) {
        workspace->viewState().overlayEditor.assign(editor);
        EXPECT_EQ(sizes(), before) << "editor " << int(editor) << " open";
        // What the editor holds fits the column: nothing is cut at its edge.
        int minimum = 0, natural = 0, ignored = 0;
        monitor.rightColumn().get_first_child()->measure(Gtk::Orientation::HORIZONTAL, -1, minimum,
                                                         natural, ignored, ignored);
        EXPECT_LE(minimum, ProgramMonitor::rightColumnWidth) << "editor " << int(editor);
        if (editor == OverlayEditor::scoreboard) screenshot(*window, "workspace-scoreboard-editor");
        workspace->viewState().overlayEditor.assign(std::nullopt);
        EXPECT_EQ(sizes(), before) << "editor " << int(editor) << " closed";
    }
}

// Tab goes as the operator reads: the monitor with its right column, then the checklist beside
// it, then the sources and the audio below.
TEST_F(QuelvoWorkspaceTest, TabFollowsTheReadingOrder) {
    run();
    const std::vector<std::pair<const char*, const Gtk::Widget*>> regions = {
        {"monitor", &workspace->monitor()},
        {"checklist", &workspace->rightColumn()},
        {"sources", &workspace->sourcesRow()},
        {"audio", &workspace->audioColumn()}};
    const auto visit = [&](Gtk::DirectionType direction) {
        std::vector<std::string> visited;
        std::set<const Gtk::Widget*> stops;
        window->unset_focus();
        for (int stop = 0; stop < 200; ++stop) {
            window->child_focus(direction);
            const Gtk::Widget* focus = window->get_focus();
            // Once round the whole window.
            if (!focus || !stops.insert(focus).second) break;
            for (const auto& [name, region] : regions) {
                if (focus == region || focus->is_ancestor(const_cast<Gtk::Widget&>(*region))) {
                    if (visited.empty() || visited.back() != name) visited.push_back(name);
                }
            }
        }
        return visited;
    };
    EXPECT_EQ(visit(Gtk::DirectionType::TAB_FORWARD),
              (std::vector<std::string>{"monitor", "checklist", "sources", "audio"}));
    EXPECT_EQ(visit(Gtk::DirectionType::TAB_BACKWARD),
              (std::vector<std::string>{"audio", "sources", "checklist", "monitor"}));
}

TEST_F(QuelvoWorkspaceTest, ConnectSourcesShowsOnlyWhileStoppedAndLeadsToTheSources) {
    Gtk::Widget* connect = view_test::find(*workspace, "Connect sources below");
    ASSERT_NE(connect, nullptr);
    EXPECT_TRUE(connect->get_visible());
    EXPECT_EQ(accessibleMismatch(*connect, Gtk::Accessible::Property::DESCRIPTION,
                                 "Scroll to camera and audio sources"),
              "");
    // A sources panel as tall as the real one, in a window of the minimum size: the sources
    // lie below the fold.
    Gtk::Box panel;
    panel.set_size_request(-1, 600);
    workspace->sourcesRow().append(panel);
    showAt(1120, 740);
    screenshot(*window, "workspace-minimum-stopped");
    click(*connect);
    EXPECT_GT(workspace->scroller().get_vadjustment()->get_value(), 300);
    // The sources row's top comes to the top of the scrolling area.
    double x = 0, y = -1;
    EXPECT_TRUE(iterateUntil(
        [&] {
            workspace->sourcesRow().translate_coordinates(workspace->scroller(), 0, 0, x, y);
            return std::abs(y) < 1;
        },
        5))
        << y;

    run();
    EXPECT_FALSE(connect->get_visible());
}

TEST_F(QuelvoWorkspaceTest, RunningShowsTheMovingProgramAndThePrimaryStep) {
    harness.loadCode("12345");
    run();
    feeds.publishProgram();
    for (CameraSlot slot : CameraSlots::allCases) feeds.publishCamera(slot);
    ASSERT_TRUE(iterateUntil([&] { return workspace->monitor().preview().framesShown() == 1; }));
    EXPECT_EQ(workspace->checklist().primary().get_label(), "Run checks");
    ASSERT_TRUE(iterateUntil([&] {
        return workspace->monitor().previewRow().camera(CameraSlot::two).preview().framesShown() ==
               1;
    }));
    // The captions fit themselves once the layout has settled; the pictures show that.
    layoutQuiet();
    screenshot(*window, "workspace-1240x920-running");
    showAt(1120, 740);
    layoutQuiet();
    screenshot(*window, "workspace-minimum-running");
}

// The tiles under the picture are narrowest in the default and the minimum window: the
// on-program caption still shows its state word whole.
TEST_F(QuelvoWorkspaceTest, TheLiveCaptionShowsWholeAtTheDefaultAndTheMinimumSize) {
    run();
    const TileCaption& caption =
        workspace->monitor().previewRow().camera(CameraSlot::one).caption();
    ASSERT_EQ(caption.get_text(), "Camera 1 · LIVE");
    for (const auto& [width, height] : {std::pair{1240, 920}, std::pair{1120, 740}}) {
        SCOPED_TRACE(width);
        showAt(width, height);
        layoutQuiet();
        EXPECT_FALSE(caption.get_layout()->is_ellipsized()) << "shown at " << caption.scale();
    }
}

// The right-hand column stays put while the audio cards scroll with the sources: wherever they
// are, none shows or takes a click in the gap above the column or in the one below it.
TEST_F(QuelvoWorkspaceTest, NoAudioCardIsDrawnUnderOrBesideThePinnedColumnAtAnyScroll) {
    run();
    showAt(1120, 740);
    const std::uint32_t background = 0x090f1a;
    const auto adjustment = workspace->scroller().get_vadjustment();
    const double end = adjustment->get_upper() - adjustment->get_page_size();
    ASSERT_GT(end, 300);
    // The column's outline and padding lie outside its content box.
    graphene_rect_t column;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(workspace->rightColumn().gobj()),
                                          GTK_WIDGET(workspace->gobj()), &column));
    const int middle = int(column.origin.x + column.size.width / 2);
    const int top = int(column.origin.y);
    const int bottom = int(column.origin.y + column.size.height);
    for (double offset = 0; offset < end + 40; offset += 40) {
        SCOPED_TRACE(offset);
        adjustment->set_value(std::min(offset, end));
        layoutQuiet();
        const auto shot = screenshot(*workspace, "workspace-minimum-scrolled");
        for (const int y : {top - 4, bottom + 8}) {
            EXPECT_TRUE(sameColour(pixelAt(shot, middle, y), background))
                << "at " << y << ": " << std::hex << pixelAt(shot, middle, y);
            // Nor does a click there reach a card that is left out.
            Gtk::Widget* clicked = workspace->pick(middle, y, Gtk::PickFlags::DEFAULT);
            EXPECT_FALSE(clicked && clicked->is_ancestor(workspace->audioColumn())) << y;
        }
    }
    // Scrolled to the end, the last card still shows below the column, from its top down.
    Gtk::Widget& last = workspace->archive();
    double lastX = 0, lastY = 0;
    ASSERT_TRUE(last.translate_coordinates(*workspace, 0, 0, lastX, lastY));
    ASSERT_GE(int(lastY), bottom + 16);
    const auto shot = screenshot(*workspace, "workspace-minimum-scrolled");
    EXPECT_FALSE(sameColour(pixelAt(shot, middle, int(lastY) + 12), background));
}

// Scrolled to the end, the archive card shows below the pinned column with its header, its
// recording timer, its storage row and its program meter, at the default size and at the
// smallest; at the default size the whole card. On the way, every audio card's header passes
// wholly below the column, so each card is reached.
TEST_F(QuelvoWorkspaceTest, ScrolledToTheEndTheArchiveCardShowsBelowThePinnedColumn) {
    run();
    RecordingArchivePanel& archive = workspace->archive();
    const auto header = [](Gtk::Widget& card) -> Gtk::Widget& { return *card.get_first_child(); };
    const std::vector<std::pair<std::string, Gtk::Widget*>> parts = {
        {"header", &header(archive)},
        {"timer", const_cast<Gtk::Label*>(&archive.clock())},
        {"storage row", const_cast<StorageSummaryRow*>(&archive.storageRow())},
        {"meter", const_cast<LevelMeter*>(&archive.meter())}};
    const std::vector<std::pair<std::string, Gtk::Widget*>> cards = {
        {"commentary", &workspace->commentaryAudio()},
        {"ambient", &workspace->ambientAudio()},
        {"archive", &archive}};
    // Wholly inside the band between the column's bottom and the workspace's, and drawn there:
    // a point inside it takes the pointer.
    const auto shownBelowColumn = [&](Gtk::Widget& part) {
        const graphene_rect_t column = boundsIn(*workspace, workspace->rightColumn());
        const graphene_rect_t box = boundsIn(*workspace, part);
        const bool inBand = box.origin.y >= column.origin.y + column.size.height &&
                            box.origin.y + box.size.height <= workspace->get_height();
        Gtk::Widget* picked = workspace->pick(box.origin.x + 2, box.origin.y + box.size.height / 2,
                                              Gtk::PickFlags::DEFAULT);
        return inBand && picked && (picked == &part || picked->is_ancestor(part));
    };
    for (const auto& [width, height] : {std::pair{1240, 920}, std::pair{1120, 736}}) {
        SCOPED_TRACE(width);
        showAt(width, height);
        const auto adjustment = workspace->scroller().get_vadjustment();
        const double end = adjustment->get_upper() - adjustment->get_page_size();
        std::set<std::string> reached;
        for (double offset = 0; offset < end + 40; offset += 40) {
            adjustment->set_value(std::min(offset, end));
            layoutQuiet();
            for (const auto& [name, card] : cards) {
                if (shownBelowColumn(header(*card))) reached.insert(name);
            }
        }
        EXPECT_EQ(reached, (std::set<std::string>{"commentary", "ambient", "archive"}));
        screenshot(*window, "workspace-" + std::to_string(width) + "-scrolled-to-the-end");
        for (const auto& [name, part] : parts) {
            EXPECT_TRUE(shownBelowColumn(*part)) << name;
        }
        if (width == 1240) {
            EXPECT_TRUE(shownBelowColumn(archive.reviewFiles())) << "the card's last row";
        }
    }
}

// Team names, a device name and an error longer than their places end in "…" or wrap, each whole
// in its tooltip and its label's text, and move no column and widen no window.
TEST_F(QuelvoWorkspaceTest, LongNamesAndALongErrorFitTheirPlacesWholeInTheirTooltips) {
    nlohmann::json row = quelvo::testing::liveGameRow();
    row["team"]["name"] = "Saint Bartholomew of the Northwestern Lakes Consolidated Academy";
    row["opponent"] = "Mount Pleasant Regional Cooperative Unified Senior High Bulldogs";
    harness.loadCode("12345", model_test::sessionOf(row));
    const std::string device =
        "Behringer X32 Producer 40-channel digital mixing console with USB audio interface";
    harness.devices->audio = {{"mic-long", device}};
    harness.model().inputs().refreshDevices();
    harness.model().inputs().setAudioID("mic-long");
    const std::string error =
        "Recording file program-0001.mov could not be written: no space left on device. Free "
        "space on the recording disk, then start recording again; the earlier segments are kept.";
    harness.model().notices().post(NoticeSource::program, error);
    run();
    const std::string title = harness.model().scores().broadcastTitle();
    for (const auto& [width, height] : {std::pair{1240, 920}, std::pair{1120, 736}}) {
        SCOPED_TRACE(width);
        showAt(width, height);
        layoutQuiet();
        const auto geometry = WorkspaceGeometry::of(width, 0, 0, false);
        EXPECT_EQ(workspace->get_width(), width);
        EXPECT_NEAR(workspace->rightColumn().get_allocation().get_width(), geometry.column, 1.0);
        EXPECT_NEAR(workspace->audioColumn().get_allocation().get_width(), geometry.column, 1.0);
        EXPECT_NEAR(workspace->sourcesRow().get_allocation().get_width(), geometry.monitor, 1.0);
        const std::pair<const Gtk::Label*, std::string> texts[] = {
            {&workspace->checklist().title(), title},
            {&workspace->commentaryAudio().device(), device},
            {&workspace->messageBar().firstMessage(), error},
        };
        for (const auto& [label, whole] : texts) {
            SCOPED_TRACE(whole);
            EXPECT_EQ(label->get_text().raw(), whole);
            EXPECT_EQ(label->get_tooltip_text().raw(), whole);
            EXPECT_TRUE(label->get_layout()->is_ellipsized() ||
                        label->get_layout()->get_line_count() > 1);
            // Inside its card: nothing reaches past the window.
            const graphene_rect_t box = boundsIn(*workspace, *label);
            EXPECT_LE(box.origin.x + box.size.width, width);
        }
        screenshot(*window, "workspace-long-names-" + std::to_string(width));
    }
}

// A build with embedded scoring, as a native or a relay-rehearsal build (the longest mode line).
class QuelvoWorkspaceScoringTest : public QuelvoWorkspaceTest,
                                   public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        harness.info = InfoDictionary(nlohmann::json{{"QuelvoEmbeddedScoringEnabled", true}});
        harness.relayTestMode = GetParam();
        QuelvoWorkspaceTest::SetUp();
    }
};

// The scorekeeper panel stands over the right part of the rows from top to bottom: the footer
// keeps beside it, read whole and taking its clicks, wherever the workspace is scrolled.
TEST_P(QuelvoWorkspaceScoringTest, TheFooterStaysBesideTheScorekeeperPanelAtAnyScroll) {
    harness.model().localScoring().scoreLocally(Uuid::random());
    // The column owns the stand-in panel.
    Gtk::Box& scorekeeper = *Gtk::make_managed<Gtk::Box>();
    workspace->hostScorekeeper(scorekeeper);
    workspace->viewState().showScorekeeper.assign(true);
    ASSERT_TRUE(scorekeeper.get_visible());
    const WorkspaceFooter& footer = workspace->footer();
    const std::string name = GetParam() ? "relay" : "native";
    for (const auto& [width, height] : {std::pair{1240, 920}, std::pair{1120, 740}}) {
        SCOPED_TRACE(width);
        showAt(width, height);
        const auto adjustment = workspace->scroller().get_vadjustment();
        const double end = adjustment->get_upper() - adjustment->get_page_size();
        for (double offset = 0; offset < end + 200; offset += 200) {
            SCOPED_TRACE(offset);
            adjustment->set_value(std::min(offset, end));
            layoutQuiet();
            const graphene_rect_t panel = boundsIn(*workspace, workspace->rightColumn());
            for (const Gtk::Label* label : {&footer.mode(), &footer.recordings()}) {
                SCOPED_TRACE(label->get_text());
                const graphene_rect_t line = boundsIn(*workspace, *label);
                EXPECT_FALSE(graphene_rect_intersection(&panel, &line, nullptr))
                    << "the line ends at x " << line.origin.x + line.size.width
                    << ", the panel starts at " << panel.origin.x;
                EXPECT_FALSE(label->get_layout()->is_ellipsized());
            }
        }
        // Scrolled to the end, the footer shows and a click on it reaches it.
        const graphene_rect_t line = boundsIn(*workspace, footer.recordings());
        ASSERT_LT(line.origin.y + line.size.height, workspace->get_height());
        const Gtk::Widget* clicked =
            workspace->pick(line.origin.x + line.size.width / 2,
                            line.origin.y + line.size.height / 2, Gtk::PickFlags::DEFAULT);
        EXPECT_EQ(clicked, &footer.recordings())
            << (clicked ? G_OBJECT_TYPE_NAME(clicked->gobj()) : "nothing");
        screenshot(*window, "workspace-scorekeeper-bottom-" + name + "-" + std::to_string(width));
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, QuelvoWorkspaceScoringTest, ::testing::Bool());

TEST_F(QuelvoWorkspaceTest, TheFooterNamesTheModeAndTheVideosFolder) {
    EXPECT_EQ(workspace->footer().mode().get_text(),
              "NATIVE FIELD TEST · Direct YouTube · Confirm public return independently");
    // The test session has no user-dirs file: the videos folder is ~/Videos.
    EXPECT_EQ(workspace->footer().recordings().get_text(), "Recordings: Videos / Zorvanta Quelvo");
}

TEST(WorkspaceFooterTest, TheLocalRehearsalLineWinsOverTheRelayLine) {
    BroadcastState relay(true);
    EXPECT_EQ(WorkspaceFooter::modeLine(relay),
              "ISOLATED RELAY REHEARSAL · 5-minute QA after YouTube is live · 14-minute "
              "computer safety cutoff");
    relay.selectScoringRehearsal();
    EXPECT_EQ(WorkspaceFooter::modeLine(relay),
              "LOCAL REHEARSAL · Recording only · Nothing sent to YouTube");
}

TEST_F(QuelvoWorkspaceTest, AStatusReportThatChangesNothingSetsNoWidgetProperty) {
    run();
    EngineStatus status = harness.healthyStatus();
    status.elapsed = 12.4;
    status.level = {.inputPeak = 0.4f, .outputPeak = 0.3f};
    status.ambientLevel = {.inputPeak = 0.2f, .outputPeak = 0.1f};
    const auto report = [&] {
        harness.engine->report(status);
        harness.main.advance(200ms);
        settle();
    };
    report();
    layoutQuiet();
    PropertyWatch watch;
    watch.watch(*window);
    report();
    // GTK may still finish a label's layout of its own; no view sets a value it already holds.
    EXPECT_EQ(watch.unchanged(), (std::map<std::string, long>{}));
    status.level.inputPeak = 0.9f;
    report();
    EXPECT_FALSE(watch.notified().empty());
    EXPECT_EQ(watch.unchanged(), (std::map<std::string, long>{}));
}

TEST(WidgetUpdatesTest, ANewButtonLabelKeepsTheAccessibleLabelGivenAfterIt) {
    startGtk();
    Gtk::Button button("Details");
    Accessibility::label(button, "Status message details");
    WidgetUpdates::label(button, "Details (2)");
    Accessibility::label(button, "Status message details");
    EXPECT_EQ(button.get_label(), "Details (2)");
    EXPECT_EQ(
        accessibleMismatch(button, Gtk::Accessible::Property::LABEL, "Status message details"), "");
}

TEST_F(QuelvoWorkspaceTest, AnUpdateThatMayInstallDisablesTheWorkspace) {
    BroadcastState& b = harness.model().broadcast();
    b.setUpdateSessionActive(true);
    EXPECT_FALSE(workspace->get_sensitive());
    b.setUpdateSessionActive(false);
    EXPECT_TRUE(workspace->get_sensitive());
    run();
    // A running program blocks the update, so the operator keeps the workspace.
    b.setUpdateSessionActive(true);
    EXPECT_TRUE(workspace->get_sensitive());
}

TEST_F(QuelvoWorkspaceTest, AnotherGameClosesTheScorekeeperAndTheRehearsalButTheSameGameDoesNot) {
    harness.loadCode("12345");
    BroadcastState& b = harness.model().broadcast();
    WorkspaceViewState& view = workspace->viewState();
    view.showScorekeeper.assign(true);
    b.selectScoringRehearsal();
    b.loadGame(*b.gameSession().get());
    EXPECT_TRUE(view.showScorekeeper.get());
    EXPECT_TRUE(b.scoringRehearsalSelected().get());
    auto other = model_test::sessionOf();
    other.game.id = Uuid::random();
    b.loadGame(other);
    EXPECT_FALSE(view.showScorekeeper.get());
    EXPECT_FALSE(b.scoringRehearsalSelected().get());
}

}  // namespace
}  // namespace quelvo::window_test

namespace quelvo::window_test {
namespace {

TEST_F(QuelvoWorkspaceTest, ShowingTheWorkspaceRefreshesTheStorageFigures) {
    EXPECT_TRUE(harness.settleUntil([&] { return !harness.readRoots().empty(); }));
}

// The menu's request is answered with the window's confirmation or sheet.
TEST_F(QuelvoWorkspaceTest, EachMenuRequestIsTakenAndAnsweredWithItsConfirmation) {
    WorkspaceViewState& view = workspace->viewState();
    const std::pair<WindowStep, Published<bool, Unowned>*> cases[] = {
        {WindowStep::files, &view.showFiles},
        {WindowStep::stopOutput, &view.confirmStopOutput},
        {WindowStep::goLive, &view.confirmGoLive},
        {WindowStep::cancel, &view.confirmCancelBroadcast},
        {WindowStep::youtubeEnd, &view.confirmYouTubeEnd},
        {WindowStep::newBroadcast, &view.showNewBroadcast},
        {WindowStep::nextBroadcast, &view.confirmNextBroadcast},
        {WindowStep::readiness, &view.showReadinessConfirmation},
        {WindowStep::youtubeStart, &view.confirmYouTubeStart},
        {WindowStep::storage, &view.showStorage},
    };
    for (const auto& [request, flag] : cases) {
        SCOPED_TRACE(int(request));
        ASSERT_FALSE(flag->get());
        harness.model().window().ask(request);
        EXPECT_TRUE(flag->get());
    }
}

TEST_F(QuelvoWorkspaceTest, ThePrimaryButtonCarriesOutTheNextStep) {
    Gtk::Button& next = workspace->checklist().primary();
    EXPECT_EQ(std::string(next.get_label()), "New broadcast");
    click(next);
    EXPECT_TRUE(workspace->viewState().showNewBroadcast.get());

    harness.loadCode("12345");
    EXPECT_EQ(std::string(next.get_label()), "Start program");
    click(next);
    // Connecting finishes in a task of the model.
    EXPECT_TRUE(harness.settleUntil([&] { return !harness.engine->starts.empty(); }));

    run();
    // A camera chosen but not applied: the step applies the change.
    harness.model().inputs().setSecondaryVideoID("usb-cam-2");
    EXPECT_EQ(std::string(next.get_label()), "Apply input changes");
    harness.model().inputs().setSecondaryVideoID("");
    EXPECT_EQ(std::string(next.get_label()), "Run checks");
    ASSERT_TRUE(next.get_sensitive());
    click(next);
    EXPECT_TRUE(harness.model().checks().checksRunning().get());
    EXPECT_EQ(std::string(next.get_label()), "Running checks…");
}

// The primary step and the menu item of one action are one action of the window: either asks
// for the same confirmation.
TEST_F(QuelvoWorkspaceTest, ThePrimaryStepAndItsMenuItemAreOneWindowAction) {
    harness.makeReadyToSend();
    setForTest(harness.model().program().archiveWasStarted(), true);
    harness.reportPublisher(PublisherStatus{.state = "sending"});
    harness.model().output().noteBroadcastStarted();
    harness.reportPublisher(PublisherStatus{});
    Gtk::Button& primary = workspace->checklist().primary();
    ASSERT_EQ(std::string(primary.get_label()), "Resume sending");
    const std::string named =
        menuActions(workspace->checklist().menu().menu()).at("Resume sending\u2026");
    EXPECT_EQ(named, "win.start-sending");
    EXPECT_EQ(std::string(primary.get_action_name()), named);
    Published<bool, Unowned>& goLive = workspace->viewState().confirmGoLive;
    click(primary);
    EXPECT_TRUE(goLive.get());
    goLive.assign(false);
    workspace->activate_action(named);
    EXPECT_TRUE(goLive.get());
}

TEST_F(QuelvoWorkspaceTest, TheMessageBarSitsUnderTheHeaderAndReconcilesWhileShown) {
    OperatorMessageBar& bar = workspace->messageBar();
    const Gdk::Rectangle header = workspace->header().get_allocation();
    double x = 0, y = 0;
    ASSERT_TRUE(bar.translate_coordinates(*workspace, 0, 0, x, y));
    // Its content starts inside its own padding of 12 on each side.
    EXPECT_EQ(int(x), 24 + 12);
    EXPECT_GE(int(y), header.get_y() + header.get_height() + 6);
    EXPECT_EQ(bar.get_width(), 1240 - 48 - 24);
    EXPECT_EQ(bar.get_height(), OperatorMessageBar::height);

    harness.model().notices().post(NoticeSource::program, "Disk is slow.");
    EXPECT_EQ(harness.model().messages().heldOperatorMessages().get().size(), 1u)
        << "held at once while the workspace shows";
    harness.model().notices().clear(NoticeSource::program);
    harness.main.advance(8s);
    EXPECT_TRUE(harness.model().messages().heldOperatorMessages().get().empty())
        << "the half-second loop let it go";
    EXPECT_EQ(bar.mode(), OperatorMessageBar::Mode::chips);
}

}  // namespace
}  // namespace quelvo::window_test
