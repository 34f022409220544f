/*
 * Builds a full model through a harness and checks how its parts react to one another: folder
 * listings, engine status transitions, timed diagnostic samples and device lists. A test sets the
 * harness fields first and calls model() afterwards, then moves time and background work itself
 * through advance, settleWorkers and settleUntil. Results are read after settling, because
 * listings are made on a worker and come back through the main loop. The second fixture uses a
 * running sound server, so its changes arrive in their own time and are waited for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "HealthDoubles.hpp"
#include "ModelHarness.hpp"
#include "diagnostics/DiagnosticRing.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/BroadcastState.hpp"
#include "model/CaptureDeviceCatalogue.hpp"
#include "model/CaptureDeviceNotifications.hpp"
#include "model/DesktopOpening.hpp"
#include "model/HealthAttribution.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingList.hpp"
#include "peers/PulseAudioServer.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/PulseAudioDirectory.hpp"
#include "platform/Task.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using Paths = std::vector<std::filesystem::path>;

class ModelWiringTest : public ::testing::Test {
  protected:
    // Runs once all members exist, so the folder path and the health factories can be handed over
    // here. A test may still replace recordingRoot in its body, as long as it does so before its
    // first model() call.
    ModelWiringTest() {
        harness.recordingRoot = folder.path();
        harness.healthJournal = health.journalFactory();
        harness.healthReporter = health.reporterFactory(harness);
    }
    // A destructor body runs before the members are destroyed, so letGo() is called while the
    // harness and its model still exist.
    ~ModelWiringTest() override { health.letGo(); }
    QuelvoModel& model() { return harness.model(); }
    // Lets every listing asked for so far finish and reach the model: the pool has one worker,
    // which takes its work in order.
    std::filesystem::path session(const std::string& name) {
        // Creates one level and does not fail if the folder is already there, so asking twice for
        // a name gives the same path.
        std::filesystem::create_directory(folder.path() / name);
        return folder.path() / name;
    }

    // Members are destroyed in reverse order: the harness goes first, while the folder and health
    // objects it was given still exist.
    peers::TemporaryFolder folder;
    HealthObjects health;
    ModelHarness harness;
};

TEST_F(ModelWiringTest, RecordingsAreTheSessionFoldersNewestFirst) {
    const auto older = session("Quelvo-2026-03-14T18-00-00Z");
    const auto newer = session("Quelvo-2026-03-15T09-30-00Z");
    // Neither of these may be listed. The lower-case name carries the latest date, so if case were
    // ignored it would lead the list and the comparison would fail.
    session("Replays");
    session("quelvo-2026-03-16T10-00-00Z");
    folder.write("notes.txt", "not a session");
    model();
    ASSERT_TRUE(harness.settleWorkers());
    EXPECT_EQ(model().recordings().recordings().get(), (Paths{newer, older}));
}

TEST_F(ModelWiringTest, AnUnreadableRootListsNothingAndSaysNothing) {
    const std::filesystem::path file = folder.write("Zorvanta Quelvo", "a file, not a folder");
    // Two ways to be unreadable: a path that does not exist and a path that is a plain file. Both
    // must give an empty list instead of an exception.
    for (const std::filesystem::path& root : {folder.path() / "missing", file}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(RecordingList::sessionsIn(root), Paths{});
    }
    harness.recordingRoot = folder.path() / "missing";
    model();
    ASSERT_TRUE(harness.settleWorkers());
    EXPECT_EQ(model().recordings().recordings().get(), Paths{});
    EXPECT_EQ(model().notices().of(NoticeSource::waitingScreen), std::nullopt);

    // Opening the folder also creates it, which is why the directory exists afterwards although
    // the test never made it.
    model().desktop().openRecordingFolder();
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "missing"));
    EXPECT_EQ(harness.urls->openedFolders, Paths{folder.path() / "missing"});
}

TEST_F(ModelWiringTest, AnOlderListingNeverReplacesANewerOne) {
    model();
    ASSERT_TRUE(harness.settleWorkers());
    const auto first = session("Quelvo-2026-03-14T18-00-00Z");
    // Two listings are now under way. Whatever the first one happened to see, the list may change
    // just once, to the result that holds both folders.
    model().recordings().refreshRecordings();
    const auto second = session("Quelvo-2026-03-15T09-30-00Z");
    model().recordings().refreshRecordings();
    std::vector<Paths> published;
    model().recordings().recordings().changed().connect(
        [&] { published.push_back(model().recordings().recordings().get()); });
    ASSERT_TRUE(harness.settleWorkers());
    EXPECT_EQ(published, (std::vector<Paths>{{second, first}}));
}

// Idle, recording, finalizing, idle, with a replay file that appears, changes and vanishes.
TEST_F(ModelWiringTest, EachStatusActionHappensOncePerTransition) {
    model();
    // The listing made at start must arrive before the counters are connected, or it would be
    // counted as a refresh.
    ASSERT_TRUE(harness.settleWorkers());
    int listings = 0;
    // There are no session folders in this test, so the count relies on changed() firing for a
    // finished listing even when the list equals the last one.
    model().recordings().recordings().changed().connect([&] { ++listings; });
    int archiveMarks = 0;
    model().program().archiveWasStarted().changed().connect([&] { ++archiveMarks; });

    struct Step {
        const char* name;
        bool recording;
        bool finalizing;
        std::optional<std::filesystem::path> replay;
        int listings;  // refreshed so far
    };
    const std::filesystem::path one = folder.path() / "Replays" / "Replay-1.mov";
    const std::filesystem::path two = folder.path() / "Replays" / "Replay-2.mov";
    // The total rises when the replay path changes in any way and when finalizing ends: 0 to 1 for
    // the first replay, 2 for the second, 3 once finished, 4 when the replay vanishes. Starting to
    // record or to finalize lists nothing.
    const std::vector<Step> steps{
        {"idle", false, false, std::nullopt, 0},
        {"recording", true, false, std::nullopt, 0},
        {"still recording", true, false, std::nullopt, 0},
        {"replay appears", true, false, one, 1},
        {"same replay", true, false, one, 1},
        {"replay changes", true, false, two, 2},
        {"finalizing", false, true, two, 2},
        {"still finalizing", false, true, two, 2},
        {"finished", false, false, two, 3},
        {"idle again", false, false, two, 3},
        {"replay vanishes", false, false, std::nullopt, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Starts from a new healthy status at every step, so the reports differ in just the three
        // fields set below.
        EngineStatus status = harness.healthyStatus();
        status.recording = step.recording;
        status.finalizing = step.finalizing;
        status.replay.clipURL = step.replay;
        harness.report(status);
        // Settling within the step keeps refreshes apart; a listing overtaken by a newer one is
        // not published and would be missing from the count.
        ASSERT_TRUE(harness.settleWorkers());
        EXPECT_EQ(listings, step.listings);
    }
    // The mark is set when recording starts, is not signalled again by later reports, and stays
    // set after recording ends.
    EXPECT_EQ(archiveMarks, 1);
    EXPECT_TRUE(model().program().archiveWasStarted().get());
    EXPECT_EQ(harness.thumbnails.reads.arguments,
              (std::vector<std::string>{one.string(), two.string()}));
    // Samples are at most one per five seconds.
    EXPECT_EQ(model().diagnosticSamples().samples().size(), 1u);
}

TEST_F(ModelWiringTest, TheTimerSamplesEveryFiveSecondsAndKeepsTheLatest120) {
    model();
    harness.main.advance(5s);
    ASSERT_EQ(model().diagnosticSamples().samples().size(), 1u);

    harness.report(harness.healthyStatus());  // within five seconds: no sample
    EXPECT_EQ(model().diagnosticSamples().samples().size(), 1u);
    // Sample times are compared with this clock, while the five-second period runs on
    // harness.main.
    harness.wallClock->advance(600s);
    // 130 more periods after the first sample make 131, so 11 have to go to keep 120.
    harness.main.advance(5s * 130);
    const auto& samples = model().diagnosticSamples().samples();
    EXPECT_EQ(samples.size(), 120u);
    EXPECT_TRUE(samples.back().program);
    EXPECT_EQ(samples.back().time, harness.wallClock->now());
}

TEST_F(ModelWiringTest, WithoutDeviceDiscoveryNoDeviceIsListedAndNoSampleTimed) {
    // A camera is present on purpose: the empty list below then proves that discovery was off, not
    // that there was nothing to find.
    harness.devices->video = {{"/dev/video0", "Field camera"}};
    harness.discoverDevices = false;
    model();
    harness.main.advance(60s);
    EXPECT_EQ(model().inputs().videos()->size(), 0u);
    EXPECT_EQ(model().diagnosticSamples().samples().size(), 0u);
    EXPECT_EQ(health.journal, nullptr);
}

TEST_F(ModelWiringTest, TheWebPageIssueIsTheNoticeAndLateCallbacksOfAGoneModelDoNothing) {
    model();
    harness.web->onIssue("Waiting screen could not load.");
    EXPECT_EQ(model().notices().of(NoticeSource::waitingScreen), "Waiting screen could not load.");

    model().health().healthJournal();
    // Kept as a copy, so the callback made for the first model can still be called after restart()
    // has replaced that model.
    const BroadcastHealthJournal::Completion kept = health.failure;
    QuelvoModel& next = harness.restart();
    kept();
    // Lets anything the late callback queued run first; otherwise the checks on the new model
    // could pass too early.
    harness.main.runUntilIdle();
    EXPECT_EQ(next.health().healthHistoryIssue().get(), std::nullopt);
    EXPECT_FALSE(next.healthHistory().saving().get());
}

// The capture tests' own sound server: plugging and unplugging a microphone.
class DeviceObserverTest : public ::testing::Test {
  protected:
    // Has no cameras and drops the change handler it is given, so list changes in these tests come
    // from the sound server alone.
    class NoCameras final : public VideoCaptureDirectory {
      public:
        std::vector<CaptureDevice> devices() override { return {}; }
        std::unique_ptr<VideoCaptureDevice> open(const std::string&) override { return nullptr; }
        std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler) override {
            return std::make_unique<DeviceWatch>();
        }
    };

    DeviceObserverTest() {
        // Both objects get the same directories, so the list and the change notices describe one
        // server.
        harness.catalogue = std::make_shared<CaptureDeviceCatalogue>(cameras, audio);
        harness.deviceNotifications = std::make_shared<CaptureDeviceNotifications>(cameras, audio);
    }
    std::vector<std::string> audioIDs() {
        std::vector<std::string> ids;
        for (const CaptureDevice& device : harness.model().inputs().audios().get()) {
            ids.push_back(device.id);
        }
        return ids;
    }

    // Declaration order matters: audio is constructed from hostClock and the address of pulse, so
    // both must come before it.
    peers::PulseAudioServer pulse;
    SystemMonotonicClock hostClock;
    PulseAudioDirectory audio{hostClock, pulse.address()};
    NoCameras cameras;
    ModelHarness harness;
};

TEST_F(DeviceObserverTest, PluggingAndUnpluggingAMicrophoneRefreshesTheListOnly) {
    pulse.loadPipeSource("crowd-mic", 48000, 2);
    harness.model().inputs().setAudioID("crowd-mic");
    ASSERT_EQ(audioIDs(), std::vector<std::string>{"crowd-mic"});

    const int booth = pulse.loadPipeSource("booth-mic", 48000, 2);
    // The server reports the new source asynchronously, so the list is polled until it has two
    // entries.
    ASSERT_TRUE(harness.settleUntil([&] { return audioIDs().size() == 2; }));
    EXPECT_EQ(harness.model().inputs().audioID().get(), "crowd-mic");

    pulse.unloadModule(booth);
    ASSERT_TRUE(harness.settleUntil([&] { return audioIDs().size() == 1; }));
    EXPECT_EQ(audioIDs(), std::vector<std::string>{"crowd-mic"});
    EXPECT_EQ(harness.model().inputs().audioID().get(), "crowd-mic");
}

TEST_F(DeviceObserverTest, ASoundServerThatRestartsEmptiesTheListAndFillsItAgainKeepingTheChoice) {
    pulse.loadPipeSource("crowd-mic", 48000, 2);
    harness.model().inputs().setAudioID("crowd-mic");
    ASSERT_EQ(audioIDs(), std::vector<std::string>{"crowd-mic"});

    pulse.crashAndRestart();
    // Wait for the empty list first. Without this, the later wait for a non-empty list could be
    // met by the entry from before the crash.
    ASSERT_TRUE(harness.settleUntil([&] { return audioIDs().empty(); }));
    pulse.loadPipeSource("crowd-mic", 48000, 2);
    ASSERT_TRUE(harness.settleUntil([&] { return !audioIDs().empty(); }));
    EXPECT_EQ(audioIDs(), std::vector<std::string>{"crowd-mic"});
    // The chosen ID is kept although its device was gone for a while, so the microphone is
    // selected again when it returns.
    EXPECT_EQ(harness.model().inputs().audioID().get(), "crowd-mic");
}

}  // namespace
}  // namespace quelvo::model_test
