/*
 * Follows live status on its way to the beta report file: a snapshot becomes a sample, a bounded
 * ring keeps recent samples, and the report wraps them in JSON and writes them to disk. Helpers
 * build the inputs from one fixed wall time and mostly default values, so results can be compared
 * exactly. Ring spacing is driven by durations passed in by hand, so nothing has to wait. The file
 * test works in a temporary folder and looks at what is left there afterwards.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "base/JsonError.hpp"
#include "base/JsonWriter.hpp"
#include "diagnostics/BetaDiagnosticReport.hpp"
#include "diagnostics/DiagnosticRing.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const WallTime noon{std::chrono::seconds(1772366400)};

// kbps doubles as a tag: the ring tests give samples different values and later tell by it which
// ones were kept. Operations are present here, so a test that wants them left out must reset them
// itself.
DiagnosticSample sampleAt(WallTime time, std::int64_t kbps = 0) {
    PublisherStatus publisher;
    publisher.kbps = kbps;
    return DiagnosticSample::take(time, EngineStatus(), publisher, ScoreUpdateDiagnostics(),
                                  std::nullopt, QuelvoHealthOperations());
}

TEST(DiagnosticSample, TakesTheEngineAndPublisherAsTheyStand) {
    EngineStatus status;
    status.running = true;
    status.cameras[0].healthy = true;
    status.lastError = "";
    status.droppedFrames = 7;
    PublisherStatus publisher;
    publisher.attempts = 3;
    publisher.skippedFrames = 9;
    publisher.state = "sending";
    const DiagnosticSample sample = DiagnosticSample::take(
        noon, status, publisher, ScoreUpdateDiagnostics(), std::nullopt, std::nullopt);
    EXPECT_TRUE(sample.program);
    EXPECT_EQ(sample.camerasHealthy, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(sample.hasMediaError);
    EXPECT_EQ(sample.droppedVideo, 7);
    EXPECT_EQ(sample.reconnectAttempts, 3);
    EXPECT_EQ(sample.outputSkippedFrames, 9);
    EXPECT_EQ(sample.publishing, "sending");

    // Matching is exact: a capital letter, a trailing space or a state outside the list below
    // becomes "other".
    for (const char* state : {"Sending", "stopping", "", "sending "}) {
        EXPECT_EQ(DiagnosticSample::publishingState(state), "other") << state;
    }
    for (const char* state : {"idle", "connecting", "reconnecting", "priming", "sending"}) {
        EXPECT_EQ(DiagnosticSample::publishingState(state), state);
    }
}

TEST(DiagnosticSample, LeavesAbsentRecordsOutAndNeedsTheOthers) {
    DiagnosticSample sample = sampleAt(noon + 300ms, 2500);
    sample.operations.reset();
    const std::string text = writeJson(toJson(sample));
    const json written = json::parse(text);
    EXPECT_FALSE(written.contains("scoreboardTrace"));
    EXPECT_FALSE(written.contains("operations"));
    EXPECT_EQ(written["time"], "2026-03-01T12:00:00Z");
    EXPECT_EQ(written.size(), 15u);
    // Dates are written in whole seconds, so the 300 ms are gone after reading back and the
    // expected copy has to start at noon exactly.
    DiagnosticSample expected = sample;
    expected.time = noon;
    EXPECT_EQ(decodeJson<DiagnosticSample>(text, 65'536), expected);

    json missing = written;
    missing.erase("kbps");
    EXPECT_THROW(decodeJson<DiagnosticSample>(missing.dump(), 65'536), JsonError);
}

TEST(DiagnosticRing, SpacesHeartbeatSamplesButTakesMarksAtOnce) {
    DiagnosticRing ring;
    int taken = 0;
    // Counts how often the ring asks for a sample. A refused heartbeat must not build one, so the
    // count stays at 1 after the call at 104.999 s.
    const auto take = [&] {
        ++taken;
        return sampleAt(noon);
    };
    EXPECT_TRUE(ring.appendSpaced(100s, take));
    EXPECT_FALSE(ring.appendSpaced(104'999ms, take));
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(ring.appendSpaced(105s, take));
    // A mark is stored although only 1 s has passed, and it restarts the five-second spacing: 110
    // s is 4 s later and refused, 111 s is taken.
    ring.append(sampleAt(noon), 106s);
    EXPECT_FALSE(ring.appendSpaced(110s, take));
    EXPECT_TRUE(ring.appendSpaced(111s, take));
    EXPECT_EQ(ring.samples().size(), 4u);
}

TEST(DiagnosticRing, KeepsTheNewest120AndReportsTheNewest119WithAFreshOne) {
    DiagnosticRing ring;
    EXPECT_EQ(ring.reportSamples(sampleAt(noon, -1)).size(), 1u);
    for (int i = 0; i < 50; ++i) ring.append(sampleAt(noon, i), std::chrono::seconds(i * 5));
    EXPECT_EQ(ring.reportSamples(sampleAt(noon, -1)).size(), 51u);
    // After 130 appends, samples 0 to 9 have dropped out, leaving 10 to 129. The report drops one
    // more from the front to make room for the fresh sample: 11 to 129 fill indexes 0 to 118 and
    // -1 comes last.
    for (int i = 50; i < 130; ++i) ring.append(sampleAt(noon, i), std::chrono::seconds(i * 5));
    ASSERT_EQ(ring.samples().size(), 120u);
    EXPECT_EQ(ring.samples().front().kbps, 10);
    const auto report = ring.reportSamples(sampleAt(noon, -1));
    ASSERT_EQ(report.size(), 120u);
    EXPECT_EQ(report.front().kbps, 11);
    EXPECT_EQ(report[118].kbps, 129);
    EXPECT_EQ(report.back().kbps, -1);
}

BetaDiagnosticReport reportWith(std::vector<DiagnosticSample> samples) {
    BetaDiagnosticReport report;
    report.createdAt = noon + 900ms;
    report.operatingSystem = "Linux 6.1.0";
    report.architecture = "Intel";
    report.memoryGB = BetaDiagnosticReport::memoryGigabytes(17'179'869'184);
    report.samples = std::move(samples);
    return report;
}

TEST(BetaDiagnosticReport, WritesSortedPrettyJsonWithoutAbsentKeys) {
    // One byte short of 8 x 1,073,741,824 gives 7: part gigabytes are cut off, not rounded up.
    EXPECT_EQ(BetaDiagnosticReport::memoryGigabytes(8'589'934'591), 7);
    EXPECT_EQ(BetaDiagnosticReport::channelOf("beta"), "beta");
    for (const std::optional<std::string>& channel :
         {std::optional<std::string>("Beta"), std::optional<std::string>("private-next-pilot"),
          std::optional<std::string>()}) {
        EXPECT_EQ(BetaDiagnosticReport::channelOf(channel), "stable");
    }

    const std::string text = reportWith({sampleAt(noon)}).data();
    const json written = json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // nlohmann::json sorts object keys when parsing, so this proves which keys exist but not their
    // order in the file. The searches in the raw text below check the order.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"architecture", "build", "cameraPermission", "channel",
                                        "createdAt", "memoryGB", "microphonePermission",
                                        "operatingSystem", "samples", "schema", "version"}));
    EXPECT_EQ(written["memoryGB"], 16);
    EXPECT_EQ(written["createdAt"], "2026-03-01T12:00:00Z");
    EXPECT_NE(text.find("\n  \"architecture\": \"Intel\",\n"), std::string::npos) << text;
    // Nested objects are sorted as well.
    EXPECT_LT(text.find("\"ambientHealthy\""), text.find("\"camerasHealthy\""));
    EXPECT_LT(text.find("\"attempts\""), text.find("\"route\""));

    BetaDiagnosticReport withSpace = reportWith({});
    withSpace.freeRecordingDiskGB = 2;
    EXPECT_EQ(json::parse(withSpace.data())["freeRecordingDiskGB"], 2);
}

TEST(BetaDiagnosticReport, ReplacesTheFileWholeOrLeavesItAlone) {
    peers::TemporaryFolder folder;
    const auto target = folder.write(BetaDiagnosticReport::fileName, "earlier report");
    reportWith({sampleAt(noon)}).write(target);
    EXPECT_EQ(json::parse(folder.read(BetaDiagnosticReport::fileName))["schema"], 1);

    // A folder where the file should go: the rename fails, and nothing is left behind.
    const std::filesystem::path taken = folder.path() / "taken.json";
    std::filesystem::create_directory(taken);
    EXPECT_THROW(reportWith({}).write(taken), FileError);
    // The two entries are the report and taken.json; a temporary file left by the failed write
    // would be a third.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
    EXPECT_THROW(reportWith({}).write(folder.path() / "missing" / "report.json"), FileError);
}

}  // namespace
}  // namespace quelvo
