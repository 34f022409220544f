/*
 * Tests when the reporter opens a session, when it turns points into a report and in which order
 * it delivers, with the network replaced by a coroutine that logs each item. Points go in through
 * append; a full batch, a passed minute, finish or reportIncident makes a report, which is written
 * to the outbox and later handed to the delivery function. DeliveryLog decides the answer: a
 * refused item stays queued, so tests refuse deliveries when they want to read the outbox and
 * accept them when they want to see it emptied. Writes and runs end only while the executor runs,
 * so settle comes between an action and its checks.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "organization/TaskRunning.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "schoolhealth/SchoolHealthReporter.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using Item = QuelvoHealthOutbox::Item;
using testing::runToEnd;

const SystemTime noon{std::chrono::seconds(1772366400)};
const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");

// Name and resource ID are the same for each scope, so two scopes differ by kind or server alone.
// The settings test at the end repeats these values in JSON and expects the result to equal
// school.
QuelvoOrganizationScope scopeOf(QuelvoOrganizationBinding::Kind kind,
                                const std::string& server = "https://org.example.test") {
    return {"Northfield",
            {kind, *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c")},
            *Url::parse(server)};
}

const QuelvoOrganizationScope school = scopeOf(QuelvoOrganizationBinding::Kind::schools);

QuelvoHealthPoint ordinaryAt(SystemTime at) {
    QuelvoHealthPoint point(at);
    point.operations = QuelvoHealthOperations();
    return point;
}

// Builds on ordinaryAt because that assigns the operations; writing through an empty optional
// would be undefined.
QuelvoHealthPoint incidentAt(SystemTime at, std::int64_t number) {
    QuelvoHealthPoint point = ordinaryAt(at);
    point.operations->incidentSequence = number;
    return point;
}

// What the stand-in delivery was handed, and how it answers.
struct DeliveryLog {
    // Filled before the answer is given, so refused and failed items are in it too, and an item
    // delivered twice appears twice.
    std::vector<Item> items;
    bool accept = true;
    // Wins over accept, since the exception is thrown before accept is looked at.
    bool fail = false;
    // Called with each item before the answer, on the main executor.
    std::function<void(const Item&)> onItem;
};

// The item is taken by value so that the coroutine owns it however long it is suspended. The log
// is a bare pointer and has to outlive each delivery. The callback runs before fail and accept are
// read, so it may still change the answer to the very item it was given.
Task<bool> answer(DeliveryLog* log, Item item) {
    log->items.push_back(item);
    if (log->onItem) log->onItem(item);
    if (log->fail) throw QuelvoError("The school service is down.");
    co_return log->accept;
}

class SchoolHealthReporterTest : public ::testing::Test {
  protected:
    std::unique_ptr<SchoolHealthReporter> makeReporter(bool withDelivery = true) {
        SchoolHealthReporter::Dependencies deps{executor, workers, wallClock,
                                                folder.path() / "HealthOutbox"};
        deps.build = "42";
        if (withDelivery) {
            // Captures the address of the member, not a copy, so a flag that a test changes later
            // counts from the next delivery on.
            deps.delivery = [log = &log](Item item) { return answer(log, std::move(item)); };
        }
        auto made = std::make_unique<SchoolHealthReporter>(std::move(deps));
        made->enabled = true;
        made->scopes = {school};
        made->issue = [this](std::optional<std::string> text) { issues.push_back(text); };
        made->incidentStatus = [this](std::string text) { statuses.push_back(text); };
        return made;
    }
    // Runs main-executor work until no write and no delivery run is left.
    void settle() {
        // Both conditions are needed: a report that has reached the disk can set off a delivery
        // run, so an idle writer alone does not mean that the work is over.
        ASSERT_TRUE(executor.runUntil(
            [&] { return reporter->pendingWrites() == 0 && !reporter->draining(); }, 60s));
    }
    std::vector<Item> queued() {
        // Asks for the entries as of an hour after noon, which is later than any time the tests
        // here give to an entry.
        return runToEnd(executor, reporter->outbox().pending(noon + 3600s))->value();
    }
    // Delivers nothing at begin and at the first tick, so that tests count their own runs.
    void beginQuietly(SystemTime at = noon) {
        // Accepts deliveries again at the end, so a test that wants to inspect the queue has to
        // set accept to false once more. Only the logged items are cleared; issues and statuses
        // keep what begin caused.
        log.accept = false;
        reporter->begin(school, game, at);
        settle();
        log.accept = true;
        log.items.clear();
    }

    peers::TemporaryFolder folder;
    ManualExecutor executor;
    WorkerPool workers{1, "quelvo.test"};
    ManualWallClock wallClock{noon};
    DeliveryLog log;
    // An empty optional stands for an issue that was cleared, so tests read the last element to
    // learn the present state.
    std::vector<std::optional<std::string>> issues;
    std::vector<std::string> statuses;
    // Has to stay the last member: its initialiser uses the folder, executor, workers, clock, log
    // and callback lists above, and being last it is also destroyed before them.
    std::unique_ptr<SchoolHealthReporter> reporter = makeReporter();
};

TEST_F(SchoolHealthReporterTest, SwitchedOffItOpensNothingAndWritesNothing) {
    reporter->enabled = false;
    reporter->begin(school, game, noon);
    EXPECT_FALSE(reporter->hasSession());
    reporter->append(ordinaryAt(noon));
    // Even a forced tick does nothing while the switch is off. The check below is strict: not so
    // much as the outbox folder may appear.
    reporter->tick(noon + 120s, true);
    EXPECT_FALSE(reporter->reportIncident(noon));
    executor.runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "HealthOutbox"));
    EXPECT_TRUE(log.items.empty());
}

TEST_F(SchoolHealthReporterTest, ReportsOnlyForASchool) {
    reporter->begin(scopeOf(QuelvoOrganizationBinding::Kind::teams), game, noon);
    EXPECT_FALSE(reporter->hasSession());
    reporter->begin(std::nullopt, game, noon);
    EXPECT_FALSE(reporter->hasSession());
    reporter->begin(school, game, noon);
    EXPECT_TRUE(reporter->hasSession());
    // Beginning without an organization closes the session that was open. It held no points, so
    // closing it queues no report.
    reporter->begin(std::nullopt, game, noon + 1s);
    EXPECT_FALSE(reporter->hasSession());
    settle();
    EXPECT_TRUE(queued().empty());
}

TEST_F(SchoolHealthReporterTest, MakesAReportAtTwelvePointsWithGaplessSequences) {
    beginQuietly();
    log.accept = false;
    // The last point is at 11 * 4 = 44 seconds, so less than a minute has passed and it is the
    // count of twelve that makes the report.
    for (int i = 0; i < 12; ++i) reporter->append(ordinaryAt(noon + std::chrono::seconds(i * 4)));
    settle();
    auto reports = queued();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].report.samples.size(), 12u);
    EXPECT_EQ(reports[0].report.sequence, 0);
    EXPECT_EQ(reports[0].report.state, "running");
    EXPECT_EQ(reports[0].report.schema, 2);
    EXPECT_EQ(reports[0].report.gameId, game);
    EXPECT_EQ(reports[0].report.build, "42");
    EXPECT_EQ(reports[0].report.startedAt, noon);

    reporter->append(ordinaryAt(noon + 50s));
    // One point is left over after the full batch. finish sends it as the second report, with the
    // next sequence number and the same session ID.
    reporter->finish(noon + 51s, "finished");
    settle();
    reports = queued();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].report.sequence, 1);
    EXPECT_EQ(reports[1].report.state, "finished");
    EXPECT_EQ(reports[1].report.sessionId, reports[0].report.sessionId);
}

TEST_F(SchoolHealthReporterTest, ReportsHeldPointsOnceAMinuteHasPassed) {
    beginQuietly();
    log.accept = false;
    for (int i = 0; i < 3; ++i) reporter->append(ordinaryAt(noon + std::chrono::seconds(i)));
    // At 59.9 seconds the three points are still held; at exactly 60 seconds they become a report,
    // so the limit itself counts as passed.
    reporter->tick(noon + 59'900ms, false);
    settle();
    EXPECT_TRUE(queued().empty());
    reporter->tick(noon + 60s, false);
    settle();
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].report.samples.size(), 3u);
}

TEST_F(SchoolHealthReporterTest, FinishRepeatsTheLatestPointWithoutItsIncident) {
    beginQuietly();
    log.accept = false;
    reporter->append(incidentAt(noon + 1s, 3));
    ASSERT_TRUE(reporter->reportIncident(noon + 1s));
    settle();
    // The problem report has already taken the only point, so finish has nothing new to send and
    // repeats the latest one to carry the final state. Its incident number 3 is set back to 0, or
    // the same problem would be reported twice.
    reporter->finish(noon + 2s, "app_quit");
    settle();
    const auto reports = queued();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].report.containsIncident());
    EXPECT_EQ(reports[1].report.state, "app_quit");
    ASSERT_EQ(reports[1].report.samples.size(), 1u);
    EXPECT_EQ(reports[1].report.samples[0].operations->incidentSequence, 0);

    // A session without any point ends without a report. The latest point of the session before is
    // not carried over, so the queue stays at two.
    reporter->begin(school, game, noon + 10s);
    reporter->finish(noon + 11s, "finished");
    settle();
    EXPECT_EQ(queued().size(), 2u);
}

TEST_F(SchoolHealthReporterTest, AProblemReportIsSavedAndSentAtOnce) {
    beginQuietly();
    reporter->append(ordinaryAt(noon + 1s));
    reporter->append(incidentAt(noon + 2s, 1));
    // Appending a point does not start a delivery, even if the point carries an incident number;
    // reportIncident does.
    EXPECT_TRUE(log.items.empty());
    ASSERT_TRUE(reporter->reportIncident(noon + 2s));
    settle();
    EXPECT_EQ(statuses, (std::vector<std::string>{"Saving problem marker\u2026",
                                                  "Saved locally \u00B7 waiting to send",
                                                  "Problem report sent"}));
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_TRUE(log.items[0].report.containsIncident());
    EXPECT_TRUE(queued().empty());
    ASSERT_FALSE(issues.empty());
    EXPECT_EQ(issues.back(), std::nullopt);
}

TEST_F(SchoolHealthReporterTest, DeliversTheNewestThenTheNineOldest) {
    std::vector<Item> made;
    // Sequence and queue time rise together, so entry 14 is the newest and entry 0 the oldest.
    for (int i = 0; i < 15; ++i) {
        QuelvoHealthReport report(Uuid::random(), game, i, noon, "running", "42", "x86_64",
                                  {ordinaryAt(noon)});
        made.emplace_back(school.server, school.binding, std::move(report),
                          noon + std::chrono::seconds(i));
        ASSERT_TRUE(runToEnd(executor, reporter->outbox().enqueue(made.back()))->ok());
    }
    reporter->tick(noon + 20s, false);
    settle();
    std::vector<std::int64_t> order;
    for (const Item& item : log.items) order.push_back(item.report.sequence);
    // One run takes ten entries: the newest, 14, then the nine oldest, 0 to 8. Entries 9 to 13
    // wait for the next run, which gives the five counted below. Taking the newest first keeps the
    // latest state from waiting behind a long backlog.
    EXPECT_EQ(order, (std::vector<std::int64_t>{14, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(queued().size(), 5u);

    // Within a minute of that run nothing starts unforced.
    reporter->tick(noon + 79s, false);
    settle();
    EXPECT_EQ(log.items.size(), 10u);
    // The run before started at 20 seconds, so 79 is one second too early and 80 is the first
    // moment at which an unforced run may start.
    reporter->tick(noon + 80s, false);
    settle();
    EXPECT_EQ(log.items.size(), 15u);
    EXPECT_TRUE(queued().empty());
}

TEST_F(SchoolHealthReporterTest, AFailedRunKeepsEverythingAndTheNextCleanRunClearsTheIssue) {
    for (int i = 0; i < 3; ++i) {
        QuelvoHealthReport report(Uuid::random(), game, i, noon, "running", "42", "x86_64", {});
        ASSERT_TRUE(runToEnd(executor, reporter->outbox().enqueue(
                                           Item(school.server, school.binding, report, noon)))
                        ->ok());
    }
    log.fail = true;
    reporter->tick(noon, false);
    settle();
    // The first failure ends the run: one of three entries was tried and the other two were left
    // alone.
    EXPECT_EQ(log.items.size(), 1u);
    EXPECT_EQ(queued().size(), 3u);
    EXPECT_EQ(issues.back(), std::string(SchoolHealthReporter::waitingIssue));

    log.fail = false;
    reporter->tick(noon + 60s, false);
    settle();
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(issues.back(), std::nullopt);
    // The queue is empty by now; a run with nothing to deliver must not bring the issue back.
    reporter->tick(noon + 120s, false);
    settle();
    EXPECT_EQ(issues.back(), std::nullopt);
}

TEST_F(SchoolHealthReporterTest, AForcedTickStopsARunAfterItsEntryAndStartsAFreshOne) {
    for (int i = 0; i < 4; ++i) {
        QuelvoHealthReport report(Uuid::random(), game, i, noon, "running", "42", "x86_64", {});
        ASSERT_TRUE(runToEnd(executor,
                             reporter->outbox().enqueue(Item(school.server, school.binding, report,
                                                             noon + std::chrono::seconds(i))))
                        ->ok());
    }
    // Refused items stay queued, so the second run meets the same four entries and the log shows
    // where it starts over.
    log.accept = false;
    bool forced = false;
    log.onItem = [&](const Item&) {
        // Without this guard each item of the forced run would force yet another run.
        if (forced) return;
        forced = true;
        // Comes one second after the unforced tick, well inside the minute's pause, so only the
        // force flag can make a run start here.
        reporter->tick(noon + 5s, true);
    };
    reporter->tick(noon + 4s, false);
    settle();
    std::vector<std::int64_t> order;
    for (const Item& item : log.items) order.push_back(item.report.sequence);
    // The first run ends after its first entry; the forced one goes through the fresh list.
    EXPECT_EQ(order, (std::vector<std::int64_t>{3, 3, 0, 1, 2}));
}

TEST_F(SchoolHealthReporterTest, SkipsEntriesOfOrganizationsItIsNotConfiguredFor) {
    const auto elsewhere =
        scopeOf(QuelvoOrganizationBinding::Kind::schools, "https://elsewhere.example.test");
    QuelvoHealthReport report(Uuid::random(), game, 0, noon, "running", "42", "x86_64", {});
    ASSERT_TRUE(runToEnd(executor, reporter->outbox().enqueue(
                                       Item(elsewhere.server, elsewhere.binding, report, noon)))
                    ->ok());
    reporter->tick(noon, false);
    settle();
    EXPECT_TRUE(log.items.empty());
    // The entry is left in the queue and does not count as a failure, so the run still reports a
    // clear issue.
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_EQ(issues.back(), std::nullopt);
}

TEST_F(SchoolHealthReporterTest, CountsWritesUntilTheyAreOnDisk) {
    beginQuietly();
    log.accept = false;
    reporter->append(ordinaryAt(noon + 1s));
    reporter->finish(noon + 2s, "app_quit");
    // append has started no write and finish has started one. The count is up at once, before the
    // executor has run again.
    EXPECT_EQ(reporter->pendingWrites(), 1);
    bool written = false;
    reporter->afterWrites([&] { written = true; });
    ASSERT_TRUE(executor.runUntil([&] { return written; }, 60s));
    EXPECT_EQ(reporter->pendingWrites(), 0);
    EXPECT_EQ(queued().size(), 1u);
}

TEST_F(SchoolHealthReporterTest, AReportThatCannotBeQueuedSaysSo) {
    std::filesystem::create_directories(folder.path());
    // A plain file now takes the path where the outbox folder belongs, so the folder cannot be
    // created and each write fails. The reporter was built earlier, together with the fixture, and
    // has not touched the path.
    AtomicFile::write(folder.path() / "HealthOutbox", "a file where the folder goes");
    beginQuietly();
    reporter->append(ordinaryAt(noon + 1s));
    reporter->append(incidentAt(noon + 2s, 1));
    ASSERT_TRUE(reporter->reportIncident(noon + 2s));
    settle();
    EXPECT_EQ(statuses.back(), "Could not queue report \u00B7 use Save Diagnostics");
    // Searched for in the whole list, because further issue callbacks may come after it.
    EXPECT_NE(std::find(issues.begin(), issues.end(),
                        std::optional<std::string>(SchoolHealthReporter::queueIssue)),
              issues.end());
}

TEST_F(SchoolHealthReporterTest, TakesItsSwitchBuildAndOrganizationsFromTheBuildSettings) {
    const nlohmann::json scope = {{"organization", "Northfield"},
                                  {"kind", "schools"},
                                  {"resourceID", "6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"},
                                  {"server", "https://org.example.test"}};
    reporter->configure(
        InfoDictionary(nlohmann::json{{"QuelvoHealthReportingEnabled", true},
                                      {"QuelvoOrganizationConnectionsEnabled", true},
                                      {"QuelvoOrganizationScopes", {scope}}}));
    EXPECT_TRUE(reporter->enabled);
    ASSERT_EQ(reporter->scopes.size(), 1u);
    EXPECT_EQ(reporter->scopes[0], school);

    // The second call replaces what the first one set. The text "yes" is not the boolean true and
    // leaves reporting off, and text in place of the list gives no organizations.
    reporter->configure(
        InfoDictionary(nlohmann::json{{"QuelvoHealthReportingEnabled", "yes"},
                                      {"QuelvoOrganizationConnectionsEnabled", true},
                                      {"QuelvoOrganizationScopes", "none"}}));
    EXPECT_FALSE(reporter->enabled);
    EXPECT_TRUE(reporter->scopes.empty());

    // Only a text value is taken as the build. The number 57 and a missing key both give "0".
    EXPECT_EQ(
        SchoolHealthReporter::buildOf(InfoDictionary(nlohmann::json{{"CFBundleVersion", "57"}})),
        "57");
    EXPECT_EQ(
        SchoolHealthReporter::buildOf(InfoDictionary(nlohmann::json{{"CFBundleVersion", 57}})),
        "0");
    EXPECT_EQ(SchoolHealthReporter::buildOf(InfoDictionary()), "0");
}

}  // namespace
}  // namespace quelvo
