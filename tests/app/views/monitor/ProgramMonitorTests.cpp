/*
 * Checks the program monitor in a real window with the broadcast actions installed on it. One path
 * runs from the connect-sources link through the window's select-inputs action to the signal that
 * asks for the inputs, counted in selectInputs; the other runs from a reported engine status to
 * what the monitor shows or enables. Holding the broadcast for an update has to block the first
 * path at both the action and the link.
 */
#include <gtest/gtest.h>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "views/monitor/ProgramMonitor.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

class ProgramMonitorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        programFeeds = std::make_unique<ProgramFeeds>(feeds.feeds());
        QuelvoModel& model = harness.model();
        // Connected before any click, so the counter sees every request the test causes.
        harness.window.inputsWanted.connect([this] { ++selectInputs; });
        monitor = std::make_unique<ProgramMonitor>(
            model.program(), model.inputs(), model.content(), *programFeeds,
            BroadcastWindowActions::detailedName(BroadcastAction::selectInputs));
        window.set_child(*monitor);
        window.set_default_size(790, 600);
        window.present();
        ASSERT_TRUE(iterateUntil([&] { return monitor->get_mapped(); }));
    }
    void TearDown() override {
        // The monitor leaves the window and is deleted while the window, the actions and the model
        // still exist.
        window.unset_child();
        monitor.reset();
        window.destroy();
    }

    ModelHarness harness;
    FakeFeeds feeds;
    std::unique_ptr<ProgramFeeds> programFeeds;
    Gtk::Window window;
    // Members are initialised in the order they are declared: the actions need the harness, and
    // the installed group needs both the window and the actions.
    BroadcastActions actions{harness.model(), nullptr, harness.window.showScorekeeper};
    TestWindowActions installed{window, actions};
    std::unique_ptr<ProgramMonitor> monitor;
    // The sources the window was asked to bring into view.
    int selectInputs = 0;
};

TEST_F(ProgramMonitorTest, ConnectSourcesLeadsToTheSourcesAndGoesWithTheFirstRunningStatus) {
    ASSERT_TRUE(monitor->connectSources().get_visible());
    click(monitor->connectSources());
    EXPECT_EQ(selectInputs, 1);
    screenshot(*monitor, "program-monitor-stopped");
    harness.runWithAppliedInputs();
    EXPECT_FALSE(monitor->connectSources().get_visible());
}

// The link names the window's select-inputs action: running the action is pressing it, and
// while an update holds the broadcast neither reaches the sources.
TEST_F(ProgramMonitorTest, ConnectSourcesIsTheWindowsSelectInputsAction) {
    // GTK looks the action up through the monitor's ancestors, so this works only while the
    // monitor is a child of the window that carries the action group.
    monitor->activate_action("win.select-inputs");
    EXPECT_EQ(selectInputs, 1);
    harness.model().broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(installed.group().get_action_enabled("select-inputs"));
    EXPECT_FALSE(monitor->connectSources().get_sensitive());
    monitor->activate_action("win.select-inputs");
    click(monitor->connectSources());
    // Still 1 from the first activation: neither the action by name nor the click got through
    // during the update.
    EXPECT_EQ(selectInputs, 1);
    harness.model().broadcast().setUpdateSessionActive(false);
    EXPECT_TRUE(monitor->connectSources().get_sensitive());
}

TEST_F(ProgramMonitorTest, TheReplaySectionWaitsWhileTheWaitingScreenOrAClipHoldsThePicture) {
    struct Case {
        const char* name;
        std::function<void(EngineStatus&)> arrange;
        bool enabled;
    };
    // Anything on the picture, or being prepared for it, disables the section. A clip that only
    // plays sound leaves it enabled, so the rule looks at the visual slots and not at whether some
    // clip is running.
    const Case cases[] = {
        {"live cameras", [](EngineStatus&) {}, true},
        {"waiting screen", [](EngineStatus& s) { s.pregame = true; }, false},
        {"clip on the picture", [](EngineStatus& s) { s.clips.visualSlot = 1; }, false},
        {"clip preparing for the picture", [](EngineStatus& s) { s.clips.preparingVisual = 2; },
         false},
        {"clip on the sound only", [](EngineStatus& s) { s.clips.audioSlot = 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh healthy status, so nothing arranged by the case before
        // leaks in. The enabled last row also shows that the section comes back after being
        // disabled.
        EngineStatus status = harness.healthyStatus();
        c.arrange(status);
        harness.report(status);
        EXPECT_EQ(monitor->replaySection().get_sensitive(), c.enabled);
    }
}

}  // namespace
}  // namespace quelvo::window_test
