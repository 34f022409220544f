/*
 * Drives a model with engine reports and checks the health history it keeps beside a recording, by
 * reading back the journal file health-history.jsonl. A report that starts recording in a folder
 * opens a history; heartbeats, changes, problem reports and freeze marks add lines; a stop, a new
 * folder or a quit closes it. Time is virtual and moved by the tests, while journal writes finish
 * later, so the reading helpers flush the journal first. The last tests check that unfinished
 * saving, clip imports and pending reports hold back updates.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "HealthDoubles.hpp"
#include "ModelHarness.hpp"
#include "diagnostics/DiagnosticRing.hpp"
#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/HealthAttribution.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/ScoreboardFreezeMarks.hpp"
#include "model/StorageCleanup.hpp"
#include "model/UpdateSafety.hpp"
#include "peers/HealthJournalLines.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;

// Members are destroyed in reverse order, so the harness goes first while the journal objects and
// the recording folder still exist. The destructor body runs before that and releases what the
// health objects hold.
class BroadcastHealthHistoryTest : public ::testing::Test {
  protected:
    BroadcastHealthHistoryTest() {
        // Heartbeats only where the test makes them.
        harness.discoverDevices = false;
        // Both factories are set here, before a test first asks for the model.
        harness.healthJournal = health.journalFactory();
        harness.healthReporter = health.reporterFactory(harness);
    }
    ~BroadcastHealthHistoryTest() override { health.letGo(); }
    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }

    // A healthy engine that records into the folder. The tests for a stop report the same folder
    // without the recording flag.
    EngineStatus recordingIn(const std::filesystem::path& folder) const {
        EngineStatus status = harness.healthyStatus();
        status.recording = true;
        status.recordingDirectory = folder;
        return status;
    }
    // A heartbeat `by` after the last one, on virtual time.
    void beatAfter(Nanoseconds by) {
        // Two clocks have to move together: the main loop's for elapsed time and the wall clock
        // for the time given to the sample. Tests that advance only harness.main let time pass
        // without a heartbeat.
        harness.main.advance(by);
        harness.wallClock->advance(by);
        model().diagnostics().appendSample(harness.wallClock->now());
    }
    // Waits until the journal has written everything handed to it so far.
    void settleJournal() {
        // A failed ASSERT leaves only this helper. The callers carry on and read whatever the file
        // holds.
        ASSERT_TRUE(health.journal);
        bool flushed = false;
        // The flag is set by a task posted to the main loop, so settleUntil sees it change there
        // and not from inside the journal's callback.
        health.journal->flush([&] { harness.main.post([&] { flushed = true; }); });
        ASSERT_TRUE(harness.settleUntil([&] { return flushed; }));
    }
    std::vector<std::string> kinds(const std::filesystem::path& folder) {
        settleJournal();
        std::vector<std::string> out;
        for (const auto& line : peers::healthJournalLines(folder / "health-history.jsonl"))
            out.push_back(line["kind"]);
        return out;
    }
    std::vector<nlohmann::json> lines(const std::filesystem::path& folder) {
        settleJournal();
        return peers::healthJournalLines(folder / "health-history.jsonl");
    }

    peers::TemporaryFolder recording;
    HealthObjects health;
    ModelHarness harness;
};

using Kinds = std::vector<std::string>;

TEST_F(BroadcastHealthHistoryTest, ARecordingBeginsAHistoryThatEndsWithItsLastSample) {
    // Collects each notified value, so the test can show that saving went on once and off once.
    std::vector<bool> saving;
    model().healthHistory().saving().changed().connect(
        [&] { saving.push_back(model().healthHistory().saving().get()); });
    harness.report(recordingIn(recording.path()));
    EXPECT_TRUE(model().healthHistory().active().get());
    EXPECT_EQ(kinds(recording.path()), (Kinds{"start", "sample"}));

    // The folder stays the same and recording is off, which is what ends the history.
    EngineStatus stopped = harness.healthyStatus();
    stopped.recordingDirectory = recording.path();
    harness.report(stopped);
    // Active drops within the report, while saving lasts until the journal is done; hence the wait
    // that follows.
    EXPECT_FALSE(model().healthHistory().active().get());
    ASSERT_TRUE(harness.settleUntil([&] { return !model().healthHistory().saving().get(); }));
    EXPECT_EQ(saving, (std::vector<bool>{true, false}));
    // The second sample is taken by the stop itself: no time passed and no heartbeat came between
    // the two reports.
    EXPECT_EQ(kinds(recording.path()), (Kinds{"start", "sample", "sample", "finished"}));
    // The same folder reported again begins nothing.
    harness.report(stopped);
    EXPECT_FALSE(model().healthHistory().active().get());
}

TEST_F(BroadcastHealthHistoryTest, SamplesComeEveryFiveSecondsOrSoonAfterAChange) {
    // Writes two lines, start and the first sample, which the counts below build on.
    harness.report(recordingIn(recording.path()));
    // Unchanged: one sample per 5 s; 4.9 s takes none.
    for (int beat = 0; beat < 9; ++beat) beatAfter(500ms);
    // Nine beats of 0.5 s make 4.5 s, and this one makes 4.9 s. The next 0.1 s reaches exactly 5
    // s, which is enough for a third line.
    beatAfter(400ms);
    EXPECT_EQ(lines(recording.path()).size(), 2u);
    beatAfter(100ms);
    EXPECT_EQ(lines(recording.path()).size(), 3u);

    // Weak 0.5 s after the last sample: written once 1 s has passed.
    EngineStatus weak = recordingIn(recording.path());
    weak.cameras[1].weakConnection = true;
    // Moves only the loop's clock, so the report is judged at 0.5 s and held back. The heartbeat
    // that follows brings it to 1 s and writes the change that was waiting.
    harness.main.advance(500ms);
    harness.report(weak);
    EXPECT_EQ(lines(recording.path()).size(), 3u);
    beatAfter(500ms);
    EXPECT_EQ(lines(recording.path()).size(), 4u);
    EXPECT_EQ(lines(recording.path()).back()["sample"]["camerasWeak"][1], true);

    // Healthy again 1.2 s after it: written at once.
    harness.main.advance(1200ms);
    // No heartbeat is needed here: more than 1 s has passed, so the report itself writes the line.
    harness.report(recordingIn(recording.path()));
    EXPECT_EQ(lines(recording.path()).size(), 5u);
}

TEST_F(BroadcastHealthHistoryTest, ANewFolderClosesTheOldJournalAndTheHistoryStaysActive) {
    peers::TemporaryFolder next;
    harness.report(recordingIn(recording.path()));
    std::vector<bool> active;
    // Connected after the first report, so the start of the first history is not in the list. The
    // single true shows that listeners never see false between the two histories.
    model().healthHistory().active().changed().connect(
        [&] { active.push_back(model().healthHistory().active().get()); });
    harness.main.advance(2s);
    harness.report(recordingIn(next.path()));
    EXPECT_EQ(active, (std::vector<bool>{true}));
    // The old journal ends with the reason for closing and without a last sample, unlike a normal
    // stop.
    EXPECT_EQ(kinds(recording.path()), (Kinds{"start", "sample", "recording_changed"}));
    EXPECT_EQ(kinds(next.path()), (Kinds{"start", "sample"}));
    // Elapsed time counts from the start of this history; the 2 s spent in the first folder are
    // not carried over.
    EXPECT_EQ(lines(next.path())[1]["sample"]["elapsedSeconds"], 0);
}

TEST_F(BroadcastHealthHistoryTest, AJournalFailureWarnsOnceAndTheNextHistoryClearsIt) {
    // A file of that name is already there. The journal must fail rather than overwrite it or add
    // to it, which the read further down confirms.
    recording.write("health-history.jsonl", "someone else's\n");
    harness.report(recordingIn(recording.path()));
    ASSERT_TRUE(
        harness.settleUntil([&] { return model().health().healthHistoryIssue()->has_value(); }));
    EXPECT_EQ(model().health().healthHistoryIssue().get(),
              "Health history could not be saved. Video output is unchanged. Check recording "
              "storage and save a support report.");
    // The failure costs the journal but does not end the history.
    EXPECT_TRUE(model().healthHistory().active().get());
    EXPECT_EQ(recording.read("health-history.jsonl"), "someone else's\n");

    peers::TemporaryFolder next;
    harness.report(recordingIn(next.path()));
    EXPECT_EQ(model().health().healthHistoryIssue().get(), std::nullopt);
    EXPECT_EQ(kinds(next.path()), (Kinds{"start", "sample"}));
}

TEST_F(BroadcastHealthHistoryTest, QuitAnswersOnlyOnceTheClosingLineIsOnDisk) {
    harness.report(recordingIn(recording.path()));
    bool answered = false;
    std::vector<std::string> seenAtAnswer;
    // The file is read inside the answer, without settleJournal: a flush here would hide an answer
    // that came before the closing line was written.
    spawn(harness.main, model().diagnostics().flushHealthForQuit(), [&](Outcome<void>) {
        for (const auto& line :
             peers::healthJournalLines(recording.path() / "health-history.jsonl")) {
            seenAtAnswer.push_back(line["kind"]);
        }
        answered = true;
    });
    // The history is closed as soon as the quit is asked for; only the answer waits for the disk.
    EXPECT_FALSE(model().healthHistory().active().get());
    ASSERT_TRUE(harness.settleUntil([&] { return answered; }));
    EXPECT_EQ(seenAtAnswer, (Kinds{"start", "sample", "app_quit"}));

    // With nothing active, the quit still waits for the journal and then answers.
    bool again = false;
    spawn(harness.main, model().diagnostics().flushHealthForQuit(),
          [&](Outcome<void>) { again = true; });
    EXPECT_TRUE(harness.settleUntil([&] { return again; }));
}

TEST_F(BroadcastHealthHistoryTest, ProblemReportsAreNumberedPerHistoryAndStoredAtOnce) {
    harness.report(recordingIn(recording.path()));
    const std::size_t ringBefore = model().diagnosticSamples().samples().size();
    model().diagnostics().reportProblem();
    // 0.2 s is well short of the 1 s that an ordinary change waits, so a second line shows that
    // reports are not held back.
    harness.main.advance(200ms);
    model().diagnostics().reportProblem();
    const auto entries = lines(recording.path());
    // Start, first sample and two incidents.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2]["kind"], "incident");
    EXPECT_EQ(entries[2]["sample"]["operations"]["incidentSequence"], 1);
    EXPECT_EQ(entries[3]["sample"]["operations"]["incidentSequence"], 2);
    const auto& ring = model().diagnosticSamples().samples();
    ASSERT_EQ(ring.size(), ringBefore + 2);
    EXPECT_EQ(ring.back().operations->incidentSequence, 2);
    // No school session: stored with the recording, and the export opens.
    EXPECT_EQ(model().health().problemReportStatus().get(),
              "Saved with recording \u00B7 remote reporting unavailable");
    ASSERT_EQ(harness.chooser->requests.size(), 2u);
    EXPECT_EQ(harness.chooser->requests[0].proposedName, "Zorvanta-Quelvo-Diagnostics.json");

    peers::TemporaryFolder next;
    harness.report(recordingIn(next.path()));
    // A new history clears the message about the previous one, and its first report below is
    // number 1 again, not 3.
    EXPECT_EQ(model().health().problemReportStatus().get(), std::nullopt);
    model().diagnostics().reportProblem();
    EXPECT_EQ(lines(next.path()).back()["sample"]["operations"]["incidentSequence"], 1);
}

TEST_F(BroadcastHealthHistoryTest, AProblemReportWithoutAHistoryOnlyOpensTheExport) {
    model().diagnostics().reportProblem();
    EXPECT_EQ(harness.chooser->requests.size(), 1u);
    // Without a history there is nothing to number, so the count must not move.
    EXPECT_EQ(model().health().healthIncidentSequence(), 0);
    EXPECT_TRUE(model().diagnosticSamples().samples().empty());
    EXPECT_EQ(model().health().problemReportStatus().get(), std::nullopt);
}

TEST_F(BroadcastHealthHistoryTest, FreezeMarksWriteSamplesAtOnceOnlyWithDiagnosticsOn) {
    harness.report(recordingIn(recording.path()));
    // Diagnostics are off in this model, so the mark is neither counted nor written.
    model().diagnostics().markScoreboardFreeze();
    EXPECT_EQ(model().freezeMarks().scoreboardFreezeMarks().get(), 0);
    EXPECT_EQ(lines(recording.path()).size(), 2u);

    // The settings are replaced and the model is restarted to pick them up; from here on the test
    // uses the returned model.
    QuelvoModel& diagnosing = [&]() -> QuelvoModel& {
        harness.info = InfoDictionary(nlohmann::json{{"QuelvoReleaseChannel", "private-next-pilot"},
                                                     {"QuelvoScoreboardDiagnosticsEnabled", true}});
        return harness.restart();
    }();
    // A fresh folder is needed, because the first one already holds a journal file.
    peers::TemporaryFolder next;
    harness.report(recordingIn(next.path()));
    const std::size_t ringBefore = diagnosing.diagnosticSamples().samples().size();
    diagnosing.diagnostics().markScoreboardFreeze();
    diagnosing.diagnostics().markScoreboardFreeze();
    EXPECT_EQ(diagnosing.freezeMarks().scoreboardFreezeMarks().get(), 2);
    // Held by reference, so the size checks below see samples added later.
    const auto& ring = diagnosing.diagnosticSamples().samples();
    ASSERT_EQ(ring.size(), ringBefore + 2);
    // A mark carries no incident data; its count travels in the scoreboard trace.
    EXPECT_EQ(ring.back().operations, std::nullopt);
    EXPECT_EQ(ring.back().scoreboardTrace->freezeMarks, 2);
    const auto entries = lines(next.path());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3]["sample"]["health"]["scoreboardTrace"]["freezeMarks"], 2);

    // The next regular ring sample waits 5 s after the mark's.
    harness.main.advance(4s);
    diagnosing.diagnostics().appendSample(harness.wallClock->now());
    EXPECT_EQ(ring.size(), ringBefore + 2);
    harness.main.advance(1s);
    diagnosing.diagnostics().appendSample(harness.wallClock->now());
    EXPECT_EQ(ring.size(), ringBefore + 3);
}

TEST_F(BroadcastHealthHistoryTest, ASavingHistoryHoldsBackUpdatesAndCleanupWithTheProgramStopped) {
    std::optional<UpdateSafety> whileSaving;
    bool cleanupBlocked = false;
    // Saving is a passing state, so both answers are taken at the moment it turns on. The early
    // return keeps its end from overwriting them.
    model().healthHistory().saving().changed().connect([&] {
        if (!model().healthHistory().saving().get()) return;
        whileSaving = UpdateSafety::of(model());
        cleanupBlocked = model().storageCleanup().storageCleanupBlocked();
    });
    harness.report(recordingIn(recording.path()));
    // A default status instead of the healthy one, so the program counts as stopped and only the
    // saving can hold things back.
    EngineStatus stopped;
    stopped.recordingDirectory = recording.path();
    harness.report(stopped);
    // Checked before any waiting, so saving must have begun within the report.
    ASSERT_TRUE(whileSaving);
    EXPECT_TRUE(whileSaving->operationsPending);
    EXPECT_FALSE(whileSaving->programRunning || whileSaving->recording);
    EXPECT_TRUE(cleanupBlocked);
    ASSERT_TRUE(harness.settleUntil([&] { return !model().healthHistory().saving().get(); }));
    EXPECT_FALSE(UpdateSafety::of(model()).any());
}

TEST_F(BroadcastHealthHistoryTest,
       AClipImportOrAPendingReportHoldsBackUpdatesWithTheProgramStopped) {
    // One entry in the list is enough to count as a pending operation, and emptying it releases
    // the update again.
    setForTest(model().clips().clipImports(), {2});
    EXPECT_TRUE(UpdateSafety::of(model()).operationsPending);
    setForTest(model().clips().clipImports(), {});
    EXPECT_FALSE(UpdateSafety::of(model()).any());

    SchoolHealthReporter& reporter = *model().health().schoolHealthReporter();
    reporter.enabled = true;
    reporter.begin(reportingSchool(), std::nullopt, harness.wallClock->now());
    reporter.append(QuelvoHealthPoint(harness.wallClock->now()));
    // The report leaves writes pending. Updates are held back until pendingWrites has fallen to 0.
    ASSERT_TRUE(reporter.reportIncident(harness.wallClock->now()));
    EXPECT_TRUE(UpdateSafety::of(model()).operationsPending);
    ASSERT_TRUE(harness.settleUntil([&] { return reporter.pendingWrites() == 0; }));
    EXPECT_FALSE(UpdateSafety::of(model()).any());
}

}  // namespace
}  // namespace quelvo::model_test
