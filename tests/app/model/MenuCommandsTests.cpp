/*
 * Exercises the menu's rules through MenuCommands: which items are shown and enabled, and what
 * performing one does to the window flags, the updater and the harness's doubles. The main fixture
 * builds the model and the command object on first use, so a test that needs build settings
 * assigns harness.info before it first asks for a state. Most checks pair the returned state or
 * the result of perform with the effect that was or was not recorded. The remaining suites cover
 * the addresses made by QuelvoLinks, the creation of the recordings folder and the first-run
 * decision, which must open its window at most once.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ModelHarness.hpp"
#include "model/BroadcastState.hpp"
#include "model/DesktopOpening.hpp"
#include "model/FileChooser.hpp"
#include "model/FirstRunDecision.hpp"
#include "model/HealthAttribution.hpp"
#include "model/MenuCommands.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/QuelvoLinks.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

using nlohmann::json;

// An updater in the state a test gives it, counting the commands it is asked to carry out.
class ShownUpdater final : public UpdaterCommands {
  public:
    // Returns the current value on each call, so a test can change shown after the commands exist
    // and see the new state.
    UpdaterState updaterState() const override { return shown; }
    void check() override { ++checks; }
    void installWhenIdle() override { ++installs; }
    sigc::signal<void()>& updaterChanged() override { return changed; }

    UpdaterState shown;
    int checks = 0;
    int installs = 0;
    // Tests emit this themselves; assigning shown notifies nobody.
    sigc::signal<void()> changed;
};

class MenuCommandsTest : public ::testing::Test {
  protected:
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    OutputControl& output() { return harness.model().output(); }
    // Kept after the first call, so watching, querying and performing all go through one object.
    // The emplace calls harness.model(), which builds the model, so harness fields that the model
    // takes over have to be set earlier.
    MenuCommands& commands() {
        if (!commands_)
            commands_.emplace(harness.model(), harness.window.showScorekeeper, &updater);
        return *commands_;
    }
    MenuItemState state(MenuCommand command) { return commands().state(command); }
    // Writes the status straight into the output model, without a publisher report and without
    // running the main queue. Only the state text is filled in.
    void sending() {
        PublisherStatus status;
        status.state = "sending";
        setForTest(output().publisherStatus(), status);
    }

    // Finds an item by its action and copies it out, so the result outlives the list it came from.
    // An action the menu does not list gives nullopt; tests that use -> on the result count on the
    // item being listed.
    std::optional<BroadcastMenuItem> broadcastItem(BroadcastAction action) {
        for (const BroadcastMenuItem& item : commands().broadcastItems()) {
            if (item.action == action) return item;
        }
        return std::nullopt;
    }

    ModelHarness harness;
    ShownUpdater updater;

  private:
    // Declared last so that it is destroyed first, while the harness and the updater it was built
    // from still exist.
    std::optional<MenuCommands> commands_;
};

TEST_F(MenuCommandsTest, AnIdleModelOffersEveryAlwaysEnabledCommand) {
    // Help is enabled only with a website, so the address goes in before the first state call
    // builds the model.
    harness.info = InfoDictionary(json{{"QuelvoWebsiteURL", "https://www.zorvanta.invalid"}});
    for (MenuCommand command : {MenuCommand::about, MenuCommand::settings, MenuCommand::help,
                                MenuCommand::firstRun, MenuCommand::showRecordings}) {
        SCOPED_TRACE(int(command));
        EXPECT_TRUE(state(command).shown);
        EXPECT_TRUE(state(command).enabled);
    }
    // With the updater in its default state, checking stays visible but disabled, whereas
    // installing is hidden altogether.
    EXPECT_EQ(state(MenuCommand::checkForUpdates),
              (MenuItemState{"Check for Updates\u2026", true, false}));
    EXPECT_FALSE(state(MenuCommand::installUpdate).shown);
    // No switch for embedded scoring is set in harness.info, which hides this item rather than
    // disabling it.
    EXPECT_FALSE(state(MenuCommand::toggleScorekeeper).shown);
}

TEST_F(MenuCommandsTest, TheUpdaterItemsFollowItsStateAndWhatRuns) {
    updater.shown = {true, true};
    EXPECT_TRUE(state(MenuCommand::checkForUpdates).enabled);
    EXPECT_EQ(state(MenuCommand::installUpdate),
              (MenuItemState{"Install Update & Restart", true, true}));
    // The session stops a new check and the first-run window but leaves installing possible; only
    // a running program disables that, and the item then stays visible.
    broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(state(MenuCommand::checkForUpdates).enabled);
    EXPECT_FALSE(state(MenuCommand::firstRun).enabled);
    EXPECT_TRUE(state(MenuCommand::installUpdate).enabled);
    harness.runWithAppliedInputs();
    EXPECT_FALSE(state(MenuCommand::installUpdate).enabled);
    EXPECT_TRUE(state(MenuCommand::installUpdate).shown);
}

// An update session with nothing else under way locks every broadcast command; once something
// runs the commands follow their own rules again.
TEST_F(MenuCommandsTest, AnIdleUpdateSessionLocksTheBroadcastCommands) {
    harness.loadCode("52817");
    // Stops the test when no game was loaded, because the checks on the cancel item presuppose
    // one.
    ASSERT_TRUE(broadcast().gameSession().get());
    EXPECT_TRUE(broadcastItem(BroadcastAction::cancelBroadcast)->enabled);
    broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(broadcastItem(BroadcastAction::reviewFiles)->enabled);
    EXPECT_FALSE(broadcastItem(BroadcastAction::cancelBroadcast)->enabled);
    // Reporting a problem and About are outside the lock.
    EXPECT_TRUE(broadcastItem(BroadcastAction::reportProblem)->enabled);
    EXPECT_TRUE(state(MenuCommand::about).enabled);
    // The update session is still active here. Sending counts as something under way, so reviewing
    // files goes from disabled back to enabled.
    sending();
    EXPECT_TRUE(broadcastItem(BroadcastAction::stopSending)->enabled);
    EXPECT_TRUE(broadcastItem(BroadcastAction::reviewFiles)->enabled);
}

// A shortcut fires with no menu open: a disabled command must do nothing.
TEST_F(MenuCommandsTest, ADisabledCommandIsRefusedWhenPerformed) {
    // The toggle is hidden without embedded scoring, so perform returns false and must leave the
    // window flag untouched.
    EXPECT_FALSE(commands().perform(MenuCommand::toggleScorekeeper));
    EXPECT_FALSE(harness.window.showScorekeeper.get());
    // A running program is what disables the first-run command.
    harness.runWithAppliedInputs();
    EXPECT_FALSE(commands().perform(MenuCommand::firstRun));
    EXPECT_FALSE(harness.window.showFirstRun.get());
}

TEST_F(MenuCommandsTest, TheScorekeeperToggleNeedsEmbeddedScoringAndAScorekeeperPage) {
    harness.info = InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true}});
    // The switch alone makes the item visible; it becomes enabled only after a game is loaded.
    EXPECT_EQ(state(MenuCommand::toggleScorekeeper),
              (MenuItemState{"Show Scorekeeper", true, false}));
    harness.loadCode("52817");
    ASSERT_TRUE(commands().perform(MenuCommand::toggleScorekeeper));
    EXPECT_TRUE(harness.window.showScorekeeper.get());
    EXPECT_EQ(state(MenuCommand::toggleScorekeeper).title, "Show Broadcast Controls");
    // The same command switches back, and its title names the view it would switch to, not the one
    // showing.
    ASSERT_TRUE(commands().perform(MenuCommand::toggleScorekeeper));
    EXPECT_FALSE(harness.window.showScorekeeper.get());
}

TEST_F(MenuCommandsTest, WatchingSeesTheChangesTheRulesRead) {
    int refreshes = 0;
    const auto connections = commands().watch([&] { ++refreshes; });
    broadcast().setUpdateSessionActive(true);
    // The counts are exact: a change that refreshed the menu twice would fail just as one that was
    // missed.
    EXPECT_EQ(refreshes, 1);
    setForTest(output().outputStarting(), true);
    EXPECT_EQ(refreshes, 2);
    // This status differs from the default in several health fields at once, yet it may cause only
    // one refresh.
    harness.report(harness.healthyStatus());
    EXPECT_EQ(refreshes, 3);
    // The signal alone must refresh the menu, even though the updater's state has not changed.
    updater.changed.emit();
    EXPECT_EQ(refreshes, 4);
}

TEST_F(MenuCommandsTest, TheUpdaterCommandsGoToTheUpdaterOnlyWhileEnabled) {
    // Both calls are made before the updater offers anything. The counts of 1 at the end show that
    // these refused calls never reached it.
    EXPECT_FALSE(commands().perform(MenuCommand::checkForUpdates));
    EXPECT_FALSE(commands().perform(MenuCommand::installUpdate));
    updater.shown = {true, true};
    EXPECT_TRUE(commands().perform(MenuCommand::checkForUpdates));
    EXPECT_TRUE(commands().perform(MenuCommand::installUpdate));
    EXPECT_EQ(updater.checks, 1);
    EXPECT_EQ(updater.installs, 1);
}

TEST(MenuCommandsWithoutUpdaterTest, TheUpdaterItemsStayDisabledAndDoNothing) {
    ModelHarness harness;
    // The updater argument is left out, as for a build that has none.
    MenuCommands commands(harness.model(), harness.window.showScorekeeper);
    EXPECT_FALSE(commands.state(MenuCommand::checkForUpdates).enabled);
    EXPECT_FALSE(commands.state(MenuCommand::installUpdate).shown);
    EXPECT_FALSE(commands.perform(MenuCommand::checkForUpdates));
}

// harness.info holds no address, so the command is refused and no page is opened.
TEST_F(MenuCommandsTest, HelpOpensTheMakersContactPageOnlyWithAWebsite) {
    EXPECT_FALSE(state(MenuCommand::help).enabled);
    EXPECT_FALSE(commands().perform(MenuCommand::help));
    EXPECT_TRUE(harness.urls->opened.empty());
}

// Both ask where to save the diagnostics; the status line only reads what became of a report.
TEST_F(MenuCommandsTest, HelpReportsAProblemSavesDiagnosticsAndShowsTheReportsStatus) {
    // Giving only the title leaves the other fields at their defaults; the performs below need the
    // item to be enabled.
    EXPECT_EQ(state(MenuCommand::reportProblem), (MenuItemState{"Report a Problem"}));
    EXPECT_EQ(state(MenuCommand::saveDiagnostics), (MenuItemState{"Save Diagnostics\u2026"}));
    EXPECT_FALSE(state(MenuCommand::problemReportStatus).shown);
    ASSERT_TRUE(commands().perform(MenuCommand::saveDiagnostics));
    ASSERT_TRUE(commands().perform(MenuCommand::reportProblem));
    // The chooser double only records a request and holds its answer, so both stay open and can be
    // inspected here.
    ASSERT_EQ(harness.chooser->requests.size(), 2u);
    for (const FileChooser::Request& request : harness.chooser->requests) {
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.proposedName, BetaDiagnosticReport::fileName);
    }
    harness.model().health().noteProblemSavedLocally(QuelvoModelDiagnostics::problemSavedLocally);
    // The line is visible but disabled, so performing it is refused and the number of requests
    // stays at 2.
    EXPECT_EQ(state(MenuCommand::problemReportStatus),
              (MenuItemState{QuelvoModelDiagnostics::problemSavedLocally, true, false}));
    EXPECT_FALSE(commands().perform(MenuCommand::problemReportStatus));
    EXPECT_EQ(harness.chooser->requests.size(), 2u);
}

TEST(QuelvoLinksTest, PagesLieOnTheConfiguredSiteAndAnythingButAnOriginGivesNone) {
    const QuelvoLinks links(
        InfoDictionary(json{{"QuelvoWebsiteURL", "https://WWW.Zorvanta.invalid:8443/"}}));
    EXPECT_EQ(links.help()->text(), "https://www.zorvanta.invalid:8443/legal/contact");
    EXPECT_EQ(links.privacy()->text(), "https://www.zorvanta.invalid:8443/legal/privacy");
    EXPECT_EQ(links.terms()->text(), "https://www.zorvanta.invalid:8443/legal/terms");
    // Each value breaks one rule: another scheme, a path, a user name, an empty query that shows
    // only as "?", and a value that is not text.
    for (const json& site :
         {json("http://www.zorvanta.invalid"), json("https://www.zorvanta.invalid/help"),
          json("https://user@www.zorvanta.invalid"), json("https://www.zorvanta.invalid?"),
          json(true)}) {
        SCOPED_TRACE(site.dump());
        EXPECT_FALSE(QuelvoLinks(InfoDictionary(json{{"QuelvoWebsiteURL", site}})).help());
    }
}

class RecordingFolderTest : public ::testing::Test {
  protected:
    // Declared before the harness, so the folder is removed only after the harness and its model
    // are gone.
    peers::TemporaryFolder folder;
    ModelHarness harness;
};

// A model part that makes its folder makes it only inside the test's own, which goes with it.
TEST(ModelHarnessRecordingRoot, ShowingRecordingsMakesTheDefaultFolderOnlyWhileTheHarnessLives) {
    // Kept outside the block so the path can still be tested once the harness has been destroyed.
    std::filesystem::path root;
    {
        ModelHarness harness;
        root = harness.recordingRoot;
        MenuCommands commands(harness.model(), harness.window.showScorekeeper);
        ASSERT_TRUE(commands.perform(MenuCommand::showRecordings));
        ASSERT_TRUE(std::filesystem::is_directory(root));
    }
    EXPECT_FALSE(std::filesystem::exists(root)) << root;
}

TEST_F(RecordingFolderTest, ShowRecordingsCreatesTheMissingFolderAndOpensIt) {
    // Assigned before harness.model() hands the root to the model. Neither "Videos" nor the folder
    // inside it exists yet, so both levels must be made.
    harness.recordingRoot = folder.path() / "Videos" / "Zorvanta Quelvo";
    MenuCommands commands(harness.model(), harness.window.showScorekeeper);
    ASSERT_TRUE(commands.perform(MenuCommand::showRecordings));
    EXPECT_TRUE(std::filesystem::is_directory(harness.recordingRoot));
    EXPECT_EQ(harness.urls->openedFolders,
              std::vector<std::filesystem::path>{harness.recordingRoot});
    EXPECT_FALSE(harness.model().notices().of(NoticeSource::files));
}

TEST_F(RecordingFolderTest, AFolderThatCannotBeMadeSaysWhyAndOpensNothing) {
    // A plain file stands where the parent folder should be, so making a folder below it fails
    // with the system's "Not a directory", the text the notice must carry.
    const auto blocked = folder.write("Videos", "a file where the folder should be");
    harness.recordingRoot = blocked / "Zorvanta Quelvo";
    harness.model().desktop().openRecordingFolder();
    EXPECT_EQ(harness.model().notices().of(NoticeSource::files), "Not a directory");
    EXPECT_TRUE(harness.urls->openedFolders.empty());
}

class FirstRunDecisionTest : public ::testing::Test {
  protected:
    // Builds a fresh harness for each call and returns whether the first decide opened the window.
    // The flag is then cleared and decide called again on the same object; a second opening would
    // set it once more. The stored setting is written before anything builds the model.
    bool decidedShown(const json& info) {
        ModelHarness harness;
        harness.info = InfoDictionary(info);
        if (completed) harness.defaults->setBool(FirstRunDecision::completedKey, *completed);
        if (running) harness.runWithAppliedInputs();
        FirstRunDecision decision;
        decision.decide(harness.model());
        const bool shown = harness.window.showFirstRun.get();
        harness.window.showFirstRun.assign(false);
        decision.decide(harness.model());
        EXPECT_FALSE(harness.window.showFirstRun.get()) << "decided twice";
        return shown;
    }

    // Unset means the key is never written, which differs from storing false; both must let the
    // window open.
    std::optional<bool> completed;
    bool running = false;
};

TEST_F(FirstRunDecisionTest, OpensOnlyWhenTheBuildAllowsItAndNothingRuns) {
    const json enabled = {{"QuelvoFirstRunEnabled", true}};
    EXPECT_TRUE(decidedShown(enabled));
    EXPECT_FALSE(decidedShown(json::object()));
    EXPECT_FALSE(decidedShown({{"QuelvoFirstRunEnabled", false}}));
    // Only a JSON true counts; the text "true" is treated like a missing switch.
    EXPECT_FALSE(decidedShown({{"QuelvoFirstRunEnabled", "true"}}));
    EXPECT_FALSE(
        decidedShown({{"QuelvoFirstRunEnabled", true}, {"QuelvoLayoutPreviewOnly", true}}));
    completed = false;
    EXPECT_TRUE(decidedShown(enabled));
    completed = true;
    EXPECT_FALSE(decidedShown(enabled));
    // Removes the stored completion, so that the running program is the only reason left for the
    // next refusal.
    completed.reset();
    running = true;
    EXPECT_FALSE(decidedShown(enabled));
}

}  // namespace
}  // namespace quelvo::model_test
