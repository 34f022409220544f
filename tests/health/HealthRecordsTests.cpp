/*
 * Pins down the JSON form of health reports and the rules around it: which schema number a report
 * takes, how it is cut down to suit a policy, and what the reader refuses. Helpers build reports
 * from fixed ids and times, so a test names only the part it varies. Many checks go through text:
 * a report is written, parsed again and inspected, or one value is changed in the parsed form and
 * decoded. The age calculation is tested on plain numbers, apart from any report.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/JsonError.hpp"
#include "base/JsonReader.hpp"
#include "base/JsonWriter.hpp"
#include "health/QuelvoHealthReport.hpp"

namespace quelvo {
namespace {

using Operations = QuelvoHealthOperations;

const Uuid session = *Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
// 2026-03-01T12:00:00Z and a little more.
const SystemTime noon{std::chrono::seconds(1772366400)};

QuelvoHealthPoint pointWith(std::optional<std::int64_t> incident) {
    QuelvoHealthPoint point(noon + std::chrono::milliseconds(750));
    // No value leaves the operations out altogether. Zero adds operations that do not count as an
    // incident, while the 2 used in the negotiation test does.
    if (incident) {
        point.operations = Operations();
        point.operations->incidentSequence = *incident;
    }
    return point;
}

QuelvoHealthReport reportOf(std::vector<QuelvoHealthPoint> points,
                            std::optional<Uuid> gameID = game) {
    return QuelvoHealthReport(session, gameID, 3, noon, "running", "42", "x86_64",
                              std::move(points));
}

nlohmann::json written(const QuelvoHealthReport& report) {
    // Parsing sorts the keys, so the order of the written text is lost here; a test about order
    // has to look at the text itself.
    return nlohmann::json::parse(writeJson(toJson(report)));
}

QuelvoHealthPolicy policyListing(std::optional<std::vector<std::int64_t>> schemas) {
    return {true, 60, 30, std::move(schemas)};
}

TEST(QuelvoHealthReport, TakesSchemaTwoWhenAnyPointCarriesOperations) {
    EXPECT_EQ(reportOf({}).schema, 1);
    EXPECT_EQ(reportOf({pointWith(std::nullopt), pointWith(std::nullopt)}).schema, 1);
    // One point with operations is enough, even the last one and even with incident number 0.
    EXPECT_EQ(reportOf({pointWith(std::nullopt), pointWith(std::nullopt), pointWith(0)}).schema, 2);
    EXPECT_EQ(written(reportOf({}))["samples"], nlohmann::json::array());
}

TEST(QuelvoHealthReport, WritesWholeSecondDatesUpperCaseIdsAndANullGame) {
    QuelvoHealthPoint point = pointWith(std::nullopt);
    const nlohmann::json json = written(reportOf({point}, std::nullopt));
    EXPECT_EQ(json["sessionId"], session.upperText());
    // A missing game is written as null with its key kept, while a missing disk reading or
    // operations record drops the key.
    EXPECT_TRUE(json.contains("gameId"));
    EXPECT_TRUE(json["gameId"].is_null());
    EXPECT_EQ(json["startedAt"], "2026-03-01T12:00:00Z");
    EXPECT_EQ(json["samples"][0]["at"], "2026-03-01T12:00:00Z");
    EXPECT_FALSE(json["samples"][0].contains("freeDiskBytes"));
    EXPECT_FALSE(json["samples"][0].contains("operations"));
    EXPECT_EQ(written(reportOf({point}))["gameId"], game.upperText());

    const std::string text = writeJson(toJson(reportOf({point})));
    EXPECT_EQ(text.rfind("{\"schema\":1,\"sessionId\":", 0), 0u) << text;
}

TEST(QuelvoHealthReport, LeavesAbsentAgesOutOfTheOperations) {
    Operations operations;
    operations.clockAgeMS = 12;
    const nlohmann::json json = nlohmann::json::parse(writeJson(toJson(operations)));
    EXPECT_FALSE(json.contains("scoreReadAgeMS"));
    EXPECT_FALSE(json.contains("scoreQueuePending"));
    EXPECT_EQ(json["clockAgeMS"], 12);
    EXPECT_EQ(json["scoreReadState"], "unavailable");
    EXPECT_EQ(json["clockSource"], "off");
    EXPECT_EQ(json["clockState"], "off");
    EXPECT_EQ(json.size(), 10u);
}

TEST(QuelvoHealthReport, WritesReadingsJsonCannotHoldAsValuesItCan) {
    QuelvoHealthPoint point = pointWith(std::nullopt);
    // JSON has no notation for NaN or infinity, so both are written as 0.0.
    point.elapsed = std::numeric_limits<double>::quiet_NaN();
    point.recordingSeconds = std::numeric_limits<double>::infinity();
    // 0xC3 opens a two-byte UTF-8 sequence, but "(" cannot continue it. Only the bad byte becomes
    // U+FFFD (EF BF BD) and the "(" stays. The length 9 is 4 + 1 + 4 bytes.
    point.publishing = std::string("send\xC3(ing", 9);
    QuelvoHealthReport report = reportOf({point});
    report.build = "4\xFF";
    const nlohmann::json json = written(report);
    EXPECT_EQ(json["samples"][0]["elapsed"], 0.0);
    EXPECT_EQ(json["samples"][0]["recordingSeconds"], 0.0);
    EXPECT_EQ(json["samples"][0]["publishing"], "send\xEF\xBF\xBD(ing");
    EXPECT_EQ(json["build"], "4\xEF\xBF\xBD");
}

TEST(QuelvoHealthOperations, MeasuresAgesInWholeCappedMilliseconds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<double> since;
        double now;
        std::optional<std::int64_t> age;
    };
    // A start later than now, or a missing or non-finite time, gives no age. Part milliseconds are
    // cut off: 1.2345 s becomes 1234. The last two rows differ by one microsecond: 20.001 s must
    // give 20,001 even if the doubles fall a hair short, while 20.000999 s stays at 20,000, so any
    // rounding allowance has to be smaller than that.
    const std::vector<Case> cases{
        {10.0, 10.0, 0},
        {10.0, 9.5, std::nullopt},
        {std::nullopt, 10.0, std::nullopt},
        {nan, 10.0, std::nullopt},
        {10.0, nan, std::nullopt},
        {10.0, std::numeric_limits<double>::infinity(), std::nullopt},
        {0.0, 2'000'000'000.0, Operations::longestAgeMS},
        {0.0, 1'000'000'000.0, Operations::longestAgeMS},
        {100.0, 101.2345, 1234},
        {5.0, 5.0009, 0},
        {1003.0, 1023.001, 20'001},
        {1003.0, 1023.000999, 20'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Operations::ageMS(c.since, c.now), c.age)
            << c.since.value_or(-1) << " to " << c.now;
    }
}

TEST(QuelvoHealthReport, NegotiatesWhatAPolicyTakes) {
    const QuelvoHealthReport plain = reportOf({pointWith(std::nullopt)});
    const QuelvoHealthReport withOperations = reportOf({pointWith(0), pointWith(std::nullopt)});
    const QuelvoHealthReport withIncident = reportOf({pointWith(0), pointWith(2)});
    ASSERT_FALSE(withOperations.containsIncident());
    ASSERT_TRUE(withIncident.containsIncident());

    const auto both = policyListing(std::vector<std::int64_t>{1, 2});
    EXPECT_EQ(written(*plain.negotiated(both)), written(plain));
    EXPECT_EQ(plain.negotiated(both)->schema, 1);
    EXPECT_EQ(written(*withIncident.negotiated(both)), written(withIncident));

    // No list, an empty list and a list with only 1 are treated alike, as schema 1. Operations
    // without an incident are stripped and both points stay, but a report with an incident yields
    // nothing instead of a copy that lacks it.
    for (const auto& schemas : std::vector<std::optional<std::vector<std::int64_t>>>{
             std::nullopt, std::vector<std::int64_t>{}, std::vector<std::int64_t>{1}}) {
        const auto policy = policyListing(schemas);
        EXPECT_FALSE(withIncident.negotiated(policy).has_value());
        const auto copy = withOperations.negotiated(policy);
        ASSERT_TRUE(copy.has_value());
        EXPECT_EQ(copy->schema, 1);
        ASSERT_EQ(copy->samples.size(), 2u);
        EXPECT_FALSE(written(*copy)["samples"][0].contains("operations"));
        EXPECT_EQ(copy->sequence, withOperations.sequence);
    }
}

TEST(QuelvoHealthReport, ReadsBackWhatItWroteWithoutFractions) {
    QuelvoHealthPoint point = pointWith(1);
    point.freeDiskBytes = 9'000'000'000;
    point.operations->scoreQueuePending = 4;
    point.operations->clockState = Operations::ClockState::stale;
    const QuelvoHealthReport report = reportOf({point});
    const auto read = decodeJson<QuelvoHealthReport>(writeJson(toJson(report)), 20'000);
    // The point was created 750 ms after noon and only the whole second survives, so its time is
    // compared with noon and not with the original.
    EXPECT_EQ(read.samples.at(0).at, noon);
    EXPECT_EQ(read.samples.at(0).operations, point.operations);
    EXPECT_EQ(read.samples.at(0).freeDiskBytes, point.freeDiskBytes);
    EXPECT_EQ(read.gameId, game);

    // A missing key reads the same as null.
    nlohmann::json noGame = written(report);
    noGame.erase("gameId");
    EXPECT_FALSE(decodeJson<QuelvoHealthReport>(noGame.dump(), 20'000).gameId.has_value());
}

TEST(QuelvoHealthReport, RefusesTheWholeReportForOneBadValue) {
    const nlohmann::json good = written(reportOf({pointWith(0)}));
    // Only JsonError counts as a refusal; another exception escapes and fails the test. Checking
    // first that the unchanged report is accepted ties each later refusal to the one value
    // changed.
    const auto refused = [](nlohmann::json json) {
        try {
            decodeJson<QuelvoHealthReport>(json.dump(), 20'000);
            return false;
        } catch (const JsonError&) {
            return true;
        }
    };
    EXPECT_FALSE(refused(good));
    nlohmann::json unknownState = good;
    unknownState["samples"][0]["operations"]["clockState"] = "frozen";
    nlohmann::json wrongCase = good;
    wrongCase["samples"][0]["operations"]["scoreReadState"] = "Idle";
    nlohmann::json missingKbps = good;
    missingKbps["samples"][0].erase("kbps");
    nlohmann::json textSequence = good;
    textSequence["sequence"] = "3";
    nlohmann::json fractionalCount = good;
    fractionalCount["samples"][0]["droppedVideo"] = 1.5;
    for (const auto& bad : {unknownState, wrongCase, missingKbps, textSequence, fractionalCount}) {
        EXPECT_TRUE(refused(bad)) << bad.dump();
    }
    // An unknown key is ignored, so a report with added fields can still be read.
    nlohmann::json extraKey = good;
    extraKey["samples"][0]["future"] = true;
    EXPECT_FALSE(refused(extraKey));
}

}  // namespace
}  // namespace quelvo
