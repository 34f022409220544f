/*
 * Checks the diagnostics at three levels: the snapshot of running operations, the periodic samples
 * kept in a ring, and the report that joins them with facts about the build and the computer. Most
 * tests set the model's state through the harness, move its clocks by hand and read the result
 * directly. The export tests go on through the held save panel, whose stored answer the test calls
 * itself, to a file in a temporary folder. A model has to exist before time is advanced for
 * samples to gather, and changed build information is followed by a restart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "diagnostics/BetaDiagnosticReport.hpp"
#include "diagnostics/DiagnosticRing.hpp"
#include "model/BroadcastState.hpp"
#include "model/FileChooser.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/RecordingStorageState.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using ReadState = QuelvoHealthOperations::ScoreReadState;

const InfoDictionary scoreboardDiagnostics(json{{"QuelvoReleaseChannel", "private-next-pilot"},
                                                {"QuelvoScoreboardDiagnosticsEnabled", true}});

class DiagnosticsReportTest : public ::testing::Test {
  protected:
    QuelvoModel& model() { return harness.model(); }
    // Reads the same hand-moved clock that the model runs on, so the ages in a snapshot come out
    // exact.
    double uptime() { return toSeconds(harness.main.now()); }
    void sending(std::int64_t targetBitrate) {
        PublisherStatus status;
        status.state = "sending";
        status.kbps = 3200;
        status.targetVideoBitrate = targetBitrate;
        harness.reportPublisher(status);
    }
    // The report the operator saves at `file`, once its notice shows.
    std::optional<std::string> exportTo(const std::filesystem::path& file) {
        model().diagnostics().exportReport();
        // Exactly one panel may have been opened, so a test that already used one clears the
        // choices before calling this.
        EXPECT_EQ(harness.chooser->choices.size(), 1u);
        // The volume, read again while the panel is open, is back before the operator confirms.
        EXPECT_TRUE(harness.settleUntil([&] { return model().storage().storageChecked().get(); }));
        harness.chooser->choices.back()(file);
        // Waits for the notice to exist, not to change; one left from an earlier export would end
        // the wait at once.
        EXPECT_TRUE(harness.settleUntil(
            [&] { return model().notices().of(NoticeSource::diagnostics).has_value(); }));
        return model().notices().of(NoticeSource::diagnostics);
    }

    ModelHarness harness;
    peers::TemporaryFolder folder;
};

TEST_F(DiagnosticsReportTest, TheOperationsSnapshotReadsTheModelsState) {
    EngineStatus status = harness.healthyStatus();
    status.recording = true;
    harness.report(status);
    // A negative target is reported as 0, as the check below shows, while a positive one passes
    // through unchanged.
    sending(-5);
    const QuelvoHealthOperations operations = model().diagnostics().healthOperations(uptime());
    EXPECT_TRUE(operations.programRunning);
    EXPECT_TRUE(operations.recording);
    EXPECT_FALSE(operations.finalizing);
    EXPECT_EQ(operations.targetVideoBitrate, 0);
    EXPECT_EQ(operations.scoreReadState, ReadState::unavailable);
    EXPECT_EQ(operations.clockSource, QuelvoHealthOperations::ClockSource::off);
    EXPECT_EQ(operations.incidentSequence, 0);
    EXPECT_EQ(operations.scoreQueueObservedAgeMS, std::nullopt);

    sending(2'500'000);
    EXPECT_EQ(model().diagnostics().healthOperations(uptime()).targetVideoBitrate, 2'500'000);
}

// The read state follows the age of the pending read. No read has been made just after loading, so
// it is unavailable; at exactly 20,000 ms it is still reading, and one millisecond more makes it
// delayed. The reply clears the read age and starts the age of the last success at 0.
TEST_F(DiagnosticsReportTest, TheSnapshotFollowsTheLiveScoreReadsAndTheClock) {
    harness.loadCode("52817");
    EXPECT_EQ(model().diagnostics().healthOperations(uptime()).scoreReadState,
              ReadState::unavailable);
    harness.main.advance(3s);
    ASSERT_EQ(harness.games.scores.pending(), 1u);
    harness.main.advance(20s);
    QuelvoHealthOperations reading = model().diagnostics().healthOperations(uptime());
    EXPECT_EQ(reading.scoreReadAgeMS, 20'000);
    EXPECT_EQ(reading.scoreReadState, ReadState::reading);
    harness.main.advance(1ms);
    EXPECT_EQ(model().diagnostics().healthOperations(uptime()).scoreReadState, ReadState::delayed);

    harness.games.scores.reply(sessionOf().game);
    harness.main.runUntilIdle();
    const QuelvoHealthOperations read = model().diagnostics().healthOperations(uptime());
    EXPECT_EQ(read.scoreReadAgeMS, std::nullopt);
    EXPECT_EQ(read.scoreLastSuccessAgeMS, 0);
    EXPECT_EQ(read.scoreReadState, ReadState::idle);
    EXPECT_EQ(read.clockState, QuelvoHealthOperations::ClockState::off);
}

// The score update figures are present either way; only the trace depends on the setting. The
// plain sample is taken first, from a model without it.
TEST_F(DiagnosticsReportTest, ASampleCarriesTheScoreboardTraceOnlyWithScoreboardDiagnostics) {
    harness.report(harness.healthyStatus());
    sending(2'000'000);
    const WallTime at = harness.wallClock->now();
    const DiagnosticSample plain = model().diagnostics().takeSample(at);
    EXPECT_EQ(plain.time, at);
    EXPECT_TRUE(plain.program);
    EXPECT_EQ(plain.publishing, "sending");
    EXPECT_EQ(plain.kbps, 3200);
    EXPECT_TRUE(plain.scoreUpdates.has_value());
    EXPECT_EQ(plain.scoreboardTrace, std::nullopt);
    ASSERT_TRUE(plain.operations.has_value());
    EXPECT_EQ(plain.operations->targetVideoBitrate, 2'000'000);

    harness.info = scoreboardDiagnostics;
    // The restarted model has been given no status, and the trace is there all the same.
    QuelvoModel& diagnosing = harness.restart();
    EXPECT_TRUE(diagnosing.diagnostics().takeSample(at).scoreboardTrace);
}

TEST_F(DiagnosticsReportTest, TheReportHoldsTheNewest119SamplesAndOneFresh) {
    model();
    EXPECT_EQ(model().diagnostics().report().samples.size(), 1u);
    // One sample is gathered per period, so fifty periods give 50 in the ring and 51 in the
    // report, which adds one taken at that moment.
    harness.main.advance(QuelvoModelDiagnostics::healthSamplePeriod * 50);
    ASSERT_EQ(model().diagnosticSamples().samples().size(), 50u);
    EXPECT_EQ(model().diagnostics().report().samples.size(), 51u);

    // After 150 periods the ring has dropped its oldest entries and holds 120. To make room for
    // the fresh sample the report leaves out ring[0]: its first is ring[1], index 118 is the
    // ring's last, and index 119 is the new one.
    harness.main.advance(QuelvoModelDiagnostics::healthSamplePeriod * 100);
    const auto& ring = model().diagnosticSamples().samples();
    ASSERT_EQ(ring.size(), 120u);
    // Moves the wall clock alone, which gathers no further sample but gives the fresh one a time
    // of its own.
    harness.wallClock->advance(1s);
    const BetaDiagnosticReport report = model().diagnostics().report();
    ASSERT_EQ(report.samples.size(), 120u);
    EXPECT_EQ(report.samples.front(), ring[1]);
    EXPECT_EQ(report.samples[118], ring.back());
    EXPECT_EQ(report.samples.back().time, harness.wallClock->now());
    // The fresh sample is the report's alone.
    EXPECT_EQ(model().diagnosticSamples().samples().size(), 120u);
}

// A missing version or build reads as "development". The channel is "beta" only when spelled
// exactly so; "Beta" and the pilot channel are both reported as "stable".
TEST_F(DiagnosticsReportTest, TheReportDescribesTheBuildTheComputerAndTheRecordingVolume) {
    struct Case {
        const char* name;
        json info;
        const char* version;
        const char* build;
        const char* channel;
    };
    const Case cases[] = {
        {"nothing given", json::object(), "development", "development", "stable"},
        {"beta",
         {{"CFBundleShortVersionString", "1.4.0"},
          {"CFBundleVersion", "43"},
          {"QuelvoReleaseChannel", "beta"}},
         "1.4.0",
         "43",
         "beta"},
        {"build alone, channel in capitals",
         {{"CFBundleVersion", "43"}, {"QuelvoReleaseChannel", "Beta"}},
         "development",
         "43",
         "stable"},
        {"pilot",
         {{"QuelvoReleaseChannel", "private-next-pilot"}},
         "development",
         "development",
         "stable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.info = InfoDictionary(c.info);
        harness.restart();
        const BetaDiagnosticReport report = model().diagnostics().report();
        EXPECT_EQ(report.version, c.version);
        EXPECT_EQ(report.build, c.build);
        EXPECT_EQ(report.channel, c.channel);
        EXPECT_EQ(report.createdAt, harness.wallClock->now());
        EXPECT_TRUE(report.operatingSystem.starts_with("Linux ")) << report.operatingSystem;
        EXPECT_GT(report.memoryGB, 0);
        EXPECT_EQ(report.cameraPermission, "not requested");
        EXPECT_EQ(report.microphonePermission, "not requested");
    }

    // Free space is given in whole units of 1,000,000,000 bytes, rounded down: 2,999,999,999 gives
    // 2 and 999,999,999 gives 0. An unknown size stays empty, so it cannot be mistaken for a full
    // disk.
    for (const std::optional<std::int64_t> bytes :
         {std::optional<std::int64_t>(2'999'999'999), std::optional<std::int64_t>(999'999'999),
          std::optional<std::int64_t>()}) {
        harness.freeBytes = bytes;
        harness.restart();
        // Before the volume has been checked the report leaves the figure empty, even when the
        // harness has one to give.
        EXPECT_EQ(model().diagnostics().report().freeRecordingDiskGB, std::nullopt);
        model().storage().refreshStorage();
        ASSERT_TRUE(harness.settleUntil([&] { return model().storage().storageChecked().get(); }));
        EXPECT_EQ(model().diagnostics().report().freeRecordingDiskGB,
                  bytes ? std::optional<std::int64_t>(*bytes / 1'000'000'000) : std::nullopt);
    }
}

// The report repeats the answers of the last connect and asks nothing itself, so a kind that was
// never reached reads "not requested" rather than "denied".
TEST(DiagnosticsReportPermissions, TheReportSaysWhetherTheLastInputsCouldBeCaptured) {
    struct Case {
        const char* name;
        std::map<CaptureMediaType, bool> answers;
        const char* camera;
        const char* microphone;
    };
    const Case cases[] = {
        {"both allowed", {}, "allowed", "allowed"},
        // A refused camera ends the connect before the microphone is asked.
        {"camera refused", {{CaptureMediaType::video, false}}, "denied", "not requested"},
        {"microphone refused", {{CaptureMediaType::audio, false}}, "allowed", "denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness h;
        h.permission->answers = c.answers;
        h.model().inputs().setVideoID("/dev/video0");
        h.model().inputs().setAudioID("mic-1");
        h.model().program().connect();
        h.main.runUntilIdle();
        const BetaDiagnosticReport report = h.model().diagnostics().report();
        EXPECT_EQ(report.cameraPermission, c.camera);
        EXPECT_EQ(report.microphonePermission, c.microphone);
    }
}

TEST_F(DiagnosticsReportTest, TheSavePanelOffersTheFileAndSaysWhatTheReportHolds) {
    model().diagnostics().exportReport();
    ASSERT_EQ(harness.chooser->requests.size(), 1u);
    // This refers into the chooser's list, so it is read before the second panel adds to that
    // list.
    const FileChooser::Request& request = harness.chooser->requests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.proposedName, "Zorvanta-Quelvo-Diagnostics.json");
    EXPECT_EQ(request.mediaTypes, std::vector<std::string>{"application/json"});
    // The explanation is the panel's message; its title stays short.
    EXPECT_EQ(request.message, QuelvoModelDiagnostics::exportMessage);
    EXPECT_EQ(request.title, "Save Diagnostics");

    // With scoreboard diagnostics on, the panel shows a different explanation of what the file
    // holds.
    harness.info = scoreboardDiagnostics;
    harness.restart();
    model().diagnostics().exportReport();
    EXPECT_EQ(harness.chooser->requests.back().message,
              QuelvoModelDiagnostics::privateExportMessage);
}

TEST_F(DiagnosticsReportTest, AConfirmedPanelWritesTheSortedReportOfThatMoment) {
    const std::filesystem::path file = folder.path() / "Zorvanta-Quelvo-Diagnostics.json";
    // Builds the model before time moves; the three periods that follow then yield three samples,
    // and the fresh one makes the four counted below.
    model();
    harness.main.advance(QuelvoModelDiagnostics::healthSamplePeriod * 3);
    EXPECT_EQ(exportTo(file), "Diagnostics saved. Review the file before sharing it with support.");
    const json saved = json::parse(folder.read(file.filename()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved.items()) keys.push_back(key);
    // The full list of top-level keys is compared, so a field added to the report or removed from
    // it has to be changed here too.
    EXPECT_EQ(keys, (std::vector<std::string>{"architecture", "build", "cameraPermission",
                                              "channel", "createdAt", "freeRecordingDiskGB",
                                              "memoryGB", "microphonePermission", "operatingSystem",
                                              "samples", "schema", "version"}));
    EXPECT_EQ(saved["samples"].size(), 4u);
    EXPECT_EQ(saved["schema"], 1);
}

TEST_F(DiagnosticsReportTest, ACancelledPanelSaysNothingAndAFailedWriteLeavesNoFile) {
    model().diagnostics().exportReport();
    harness.chooser->choices.back()(std::nullopt);
    // Both the main executor and the workers are run dry first, so a notice that was merely late
    // would still be caught.
    harness.main.runUntilIdle();
    ASSERT_TRUE(harness.settleWorkers());
    EXPECT_EQ(model().notices().of(NoticeSource::diagnostics), std::nullopt);

    // A folder that is a file refuses everyone, root too.
    const std::filesystem::path notAFolder = folder.write("Reports", "kept as it is");
    // Forgets the cancelled panel, since exportTo expects to find just one.
    harness.chooser->choices.clear();
    EXPECT_EQ(exportTo(notAFolder / "report.json"),
              "Could not save diagnostics. Choose another folder and try again.");
    EXPECT_EQ(folder.read("Reports"), "kept as it is");
    // The one entry left is the Reports file itself, so the failed write has left no partial or
    // temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace quelvo::model_test
