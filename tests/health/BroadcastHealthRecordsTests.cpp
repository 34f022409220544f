/*
 * Checks the records of the health history without touching a disk: the sample built from engine
 * and publisher status, the line made from it, and the running summary. The tests start from a
 * healthy running status, change one thing and see what the sample derives from it. Lines and
 * summaries are parsed back from their text, so key names and left-out keys are checked as a
 * reader of the files would meet them. The summary keeps only totals and therefore has to be
 * handed the previous sample with each new one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "healthhistory/BroadcastHealthEntry.hpp"
#include "healthhistory/BroadcastHealthSample.hpp"
#include "healthhistory/BroadcastHealthSummary.hpp"

namespace quelvo {
namespace {

const WallTime noon{std::chrono::seconds(1772366400)};

// A running program on three configured, healthy cameras with both inputs healthy.
EngineStatus runningStatus() {
    // Every flag that could raise an issue starts out good, so a test that changes one knows what
    // caused the result.
    EngineStatus status;
    status.running = true;
    status.recording = true;
    status.audioHealthy = true;
    status.ambientHealthy = true;
    status.audioConfigured = true;
    status.ambientConfigured = true;
    for (CameraSignal& camera : status.cameras) {
        camera.configured = true;
        camera.healthy = true;
    }
    return status;
}

BroadcastHealthSample sampleOf(const EngineStatus& status, PublisherStatus publisher = {},
                               bool mixingMuted = false) {
    // Designated initializers must follow the order in which the fields are declared. The fixed
    // time and the 12.5 s are what the point test expects to get back.
    return BroadcastHealthSample::take({.now = noon,
                                        .elapsedSeconds = 12.5,
                                        .status = status,
                                        .publisher = publisher,
                                        .scoreUpdates = {},
                                        .scoreboardTrace = std::nullopt,
                                        .mixingMuted = mixingMuted,
                                        .ambientMuted = false,
                                        .power = {},
                                        .operations = {}});
}

std::vector<std::string> keysOf(const nlohmann::json& object) {
    std::vector<std::string> keys;
    // nlohmann::json keeps object keys sorted, so the names come out in alphabetical order and can
    // be compared with a fixed list.
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

TEST(BroadcastHealthSampleTest, OutputLevelIsFlooredAndNeverNotANumber) {
    struct Case {
        double peak;
        float decibels;
    };
    // The level is 20 * log10(peak), so 0.5 gives about -6.02. A peak of 0.0001 would be -80 and
    // is raised to the floor of -60, which also serves zero, negative values and NaN. Infinity
    // gets a value of its own below that floor.
    const Case cases[] = {{0.0, -60.0f},
                          {-1.0, -60.0f},
                          {std::nan(""), -60.0f},
                          {0.0001, -60.0f},
                          {0.5, static_cast<float>(20 * std::log10(0.5))},
                          {1.0, 0.0f},
                          {std::numeric_limits<double>::infinity(), -120.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(BroadcastHealthSample::outputDecibels(c.peak), c.decibels) << c.peak;
    }
}

TEST(BroadcastHealthSampleTest, CameraIssueCountsOnlyConfiguredSlotsWhileTheProgramRuns) {
    struct Case {
        const char* name;
        void (*change)(EngineStatus&);
        bool issue;
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Each one changes a
    // fresh running status, and no case affects the next.
    const Case cases[] = {
        {"all healthy", [](EngineStatus&) {}, false},
        {"weak but healthy", [](EngineStatus& s) { s.cameras[1].weakConnection = true; }, true},
        {"holding its frame", [](EngineStatus& s) { s.cameras[2].holdingFrame = true; }, true},
        {"unhealthy", [](EngineStatus& s) { s.cameras[0].healthy = false; }, true},
        {"unconfigured and unhealthy", [](EngineStatus& s) { s.cameras[2] = CameraSignal{}; },
         false},
        {"program stopped, all unhealthy",
         [](EngineStatus& s) {
             // With the program stopped even three unhealthy cameras raise nothing.
             s.running = false;
             for (CameraSignal& camera : s.cameras) camera.healthy = false;
         },
         false},
    };
    for (const Case& c : cases) {
        EngineStatus status = runningStatus();
        c.change(status);
        EXPECT_EQ(sampleOf(status).cameraIssue(), c.issue) << c.name;
    }
}

TEST(BroadcastHealthSampleTest, TransitionIgnoresCountersAndNoticesWhatTheOperatorSees) {
    const EngineStatus base = runningStatus();
    // The transition is a text that is equal for two samples as long as nothing notable has
    // changed. Spelling it out here also fixes the order of its parts.
    EXPECT_EQ(sampleOf(base).transition(),
              "true|false|idle|[true, true, true]|true|true|false|[false, false, false]|"
              "[false, false, false]|0|0|false|false");

    EngineStatus counters = base;
    // Dropped frames, output level and bitrate move all the time in a healthy broadcast. If they
    // were part of the text, nearly every sample would look like a change.
    counters.droppedFrames = 40;
    counters.mixLevel.outputPeak = 0.7f;
    PublisherStatus faster;
    faster.kbps = 5000;
    EXPECT_EQ(sampleOf(counters, faster).transition(), sampleOf(base).transition());

    EngineStatus otherCamera = base;
    otherCamera.activeCamera = CameraSlot::two;
    EngineStatus weak = base;
    weak.cameras[0].weakConnection = true;
    for (const BroadcastHealthSample& changed :
         {sampleOf(otherCamera), sampleOf(weak), sampleOf(base, {}, true)}) {
        EXPECT_NE(changed.transition(), sampleOf(base).transition());
    }
    BroadcastHealthSample hot = sampleOf(base);
    // Set on the finished sample, as sampleOf has no parameter for it.
    hot.thermalState = 2;
    EXPECT_NE(hot.transition(), sampleOf(base).transition());
}

TEST(BroadcastHealthSampleTest, PointCarriesTheSampleAndTheFreeSpace) {
    EngineStatus status = runningStatus();
    // The numbers all differ, so a point that mixed up two of the counters would fail a check
    // below.
    status.droppedFrames = 7;
    status.recoveredTicks = 3;
    status.audioHealthy = false;
    PublisherStatus publisher;
    publisher.state = "reconnecting";
    publisher.queueBytes = 4096;
    publisher.skippedFrames = 5;
    BroadcastHealthSample sample = sampleOf(status, publisher);
    sample.operations->incidentSequence = 2;

    const QuelvoHealthPoint point = sample.point(123456);
    EXPECT_EQ(point.at, noon);
    EXPECT_EQ(point.elapsed, 12.5);
    EXPECT_EQ(point.publishing, "reconnecting");
    EXPECT_EQ(point.queueBytes, 4096);
    EXPECT_EQ(point.droppedVideo, 7);
    EXPECT_EQ(point.skippedOutput, 5);
    EXPECT_EQ(point.recoveredTicks, 3);
    EXPECT_EQ(point.freeDiskBytes, 123456);
    // The input is configured, unmuted and unhealthy, and it takes all three to make an issue.
    EXPECT_TRUE(point.audioIssue);
    EXPECT_FALSE(point.cameraIssue);
    EXPECT_TRUE(point.isIncident());
    // A muted input is no issue.
    EXPECT_FALSE(sampleOf(status, publisher, true).point(std::nullopt).audioIssue);
}

TEST(BroadcastHealthEntryTest, LinesHoldTheirKindsKeysInOrderOnOneLine) {
    BetaDiagnosticReport header;
    header.createdAt = noon;
    // Added only to show that the start line leaves samples out: the metadata must come back with
    // an empty array.
    header.samples.push_back(DiagnosticSample{});
    const nlohmann::json start =
        nlohmann::json::parse(BroadcastHealthEntry::start(noon, header).line());
    EXPECT_EQ(keysOf(start), (std::vector<std::string>{"kind", "metadata", "schema", "time"}));
    EXPECT_EQ(start["metadata"]["samples"], nlohmann::json::array());

    EngineStatus status = runningStatus();
    status.lastError = "";
    BroadcastHealthSample sample = sampleOf(status);
    sample.lastReconnectReason = "line\nbreak";
    const std::string line = BroadcastHealthEntry::sampled(sample, std::nullopt, 0).line();
    // The first line break is also the last character. The one inside the reconnect reason is
    // escaped, which keeps the entry on a single line.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    const nlohmann::json entry = nlohmann::json::parse(line);
    EXPECT_EQ(entry["kind"], "sample");
    // An unknown free space leaves the key out altogether; a null value would still count as
    // contained.
    EXPECT_FALSE(entry.contains("freeDiskBytes"));
    EXPECT_TRUE(entry["sample"]["health"]["hasMediaError"]);
    // The operations stand beside the health object, not inside it, as the key list below shows.
    EXPECT_FALSE(entry["sample"]["health"].contains("operations"));
    // The complete list, so adding, dropping or renaming a field in the written sample fails here
    // until the list is changed too.
    EXPECT_EQ(keysOf(entry["sample"]), (std::vector<std::string>{"activeCamera",
                                                                 "ambientConfigured",
                                                                 "ambientMuted",
                                                                 "camerasConfigured",
                                                                 "camerasHoldingFrame",
                                                                 "camerasWeak",
                                                                 "elapsedSeconds",
                                                                 "health",
                                                                 "lastReconnectReason",
                                                                 "lowPowerMode",
                                                                 "mixingConfigured",
                                                                 "mixingMuted",
                                                                 "operations",
                                                                 "outputDB",
                                                                 "programSeconds",
                                                                 "publishingFrames",
                                                                 "publishingQueueBytes",
                                                                 "recordingSeconds",
                                                                 "recoveredProgramTicks",
                                                                 "renderTiming",
                                                                 "targetVideoBitrate",
                                                                 "thermalState"}));
    // The text is written as given, only inside one line.
    EXPECT_EQ(line.find("line\\nbreak") != std::string::npos, true);

    // A number above zero is enough to change the kind; the rest of the sample stays as it was.
    sample.operations->incidentSequence = 1;
    EXPECT_EQ(nlohmann::json::parse(BroadcastHealthEntry::sampled(sample, 9, 2).line())["kind"],
              "incident");
    const nlohmann::json closing =
        nlohmann::json::parse(BroadcastHealthEntry::closing("finished", noon, 0).line());
    EXPECT_EQ(keysOf(closing),
              (std::vector<std::string>{"kind", "omittedSamples", "schema", "time"}));
    EXPECT_EQ(closing["time"], "2026-03-01T12:00:00Z");
}

TEST(BroadcastHealthSummaryTest, OpenSummaryHasNoEndAndNoFreeSpace) {
    const nlohmann::json summary =
        nlohmann::json::parse(BroadcastHealthSummary::opened(noon).text());
    EXPECT_EQ(summary["state"], "open");
    // No sample has been counted yet, so both times are the opening time.
    EXPECT_EQ(summary["lastSampleAt"], summary["startedAt"]);
    EXPECT_FALSE(summary.contains("endedAt"));
    EXPECT_FALSE(summary.contains("minFreeDiskBytes"));
    // With sorted keys these two mark the ends of the alphabet: no key may sort before the first
    // or after "state".
    EXPECT_EQ(keysOf(summary).front(), "audioIssueSamples");
    EXPECT_EQ(keysOf(summary).back(), "state");
}

TEST(BroadcastHealthSummaryTest, DecreasingCountersAddNothingAndFreeSpaceOnlyFalls) {
    BroadcastHealthSummary summary = BroadcastHealthSummary::opened(noon);
    const std::vector<std::int64_t> dropped = {5, 9, 2, 6};
    const std::vector<std::optional<std::int64_t>> free = {std::nullopt, 800, 900, 700};
    // Empty for the first sample, which then has nothing to be compared with and only sets the
    // base.
    std::optional<BroadcastHealthSample> previous;
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        EngineStatus status = runningStatus();
        status.droppedFrames = dropped[i];
        const BroadcastHealthSample sample = sampleOf(status);
        // The summary gets the previous sample as a pointer, so the copy kept here must stay
        // unchanged until the call returns.
        summary.count(sample, free[i], 0, previous ? &*previous : nullptr);
        previous = sample;
        // An unknown value leaves the minimum unset, 800 sets it, 900 doesn't raise it and 700
        // lowers it.
        const std::optional<std::int64_t> lowest[] = {std::nullopt, 800, 800, 700};
        EXPECT_EQ(summary.minFreeDiskBytes, lowest[i]) << i;
    }
    // 5→9 adds 4, 9→2 adds 0, 2→6 adds 4.
    EXPECT_EQ(summary.droppedVideoIncrease, 8);
    EXPECT_EQ(summary.sampleCount, 4);
}

}  // namespace
}  // namespace quelvo
