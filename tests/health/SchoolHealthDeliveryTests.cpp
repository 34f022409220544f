/*
 * Takes health reports from an outbox on disk over real HTTPS to a local server that plays the
 * school's service. The fixture sets the policy and upload replies, stores a credential for that
 * server's origin and builds reporters that use the stored credential and a real transport. A test
 * fills the outbox directly or through begin, append and reportIncident, lets a delivery run
 * start, and calls settle before it looks at the requests received and the entries left. Times are
 * passed in as offsets from noon, so intervals of a minute cost no waiting.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "organization/OrganizationFixtures.hpp"
#include "organization/QuelvoOrganizationVault.hpp"
#include "organization/TaskRunning.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "schoolhealth/SchoolHealthReporter.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::HttpsStandIn;
using peers::StandInReply;
using Item = QuelvoHealthOutbox::Item;
using Capability = QuelvoOrganizationCapability;

const SystemTime noon{std::chrono::seconds(1772366400)};
const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const std::string policyPath = "/functions/v1/quelvo-connections/health/policy";
const std::string uploadPath = "/functions/v1/quelvo-connections/health/upload";

// The schemas text is pasted in as raw JSON, so it must be an array literal such as "[1,2]". A
// call with "[1]" and false gives a body that starts with "enabled":false and ends with
// "supportedSchemas":[1].
std::string policyListing(const std::string& schemas, bool enabled = true) {
    return R"({"enabled":)" + std::string(enabled ? "true" : "false") +
           R"(,"intervalSeconds":60,"retentionDays":30,"supportedSchemas":)" + schemas + "}";
}

// The operations are optional and must be assigned before the incident number can be written
// through them. An incident of 0 makes an ordinary point, any other number one that belongs to a
// problem report.
QuelvoHealthPoint pointAt(SystemTime at, std::int64_t incident) {
    QuelvoHealthPoint point(at);
    point.operations = QuelvoHealthOperations();
    point.operations->incidentSequence = incident;
    return point;
}

// The school's organization service played by the HTTPS stand-in, with this device's approval
// in the real secret store.
class SchoolHealthDeliveryTest : public peers::SecretStoreTest {
  protected:
    // The credential is saved under standIn.origin(), the same text that the server in school is
    // parsed from. The two have to agree, or a reporter would find no credential for its school.
    SchoolHealthDeliveryTest() {
        standIn.on("POST", policyPath, StandInReply::json(policyListing("[1,2]")));
        standIn.on("POST", uploadPath, StandInReply::json(R"({"accepted":true,"enabled":true})"));
        QuelvoOrganizationVault(*storage).save(
            testing::credentialFor(standIn.origin(), testing::schoolBinding(),
                                   {Capability::gamesRead, Capability::broadcastControl}));
    }
    // The entry sits in a real store outside this process, so it has to be removed by hand. The
    // destructor body runs before the members go, so storage and school can still be used here.
    ~SchoolHealthDeliveryTest() override {
        QuelvoOrganizationVault(*storage).forget(school.server, school.binding);
    }

    // The caller picks the folder, so that two reporters in one test can open the same outbox one
    // after the other, as a restart does. The status callback writes into the fixture, so a
    // reporter must not outlive it.
    std::unique_ptr<SchoolHealthReporter> makeReporter(const std::filesystem::path& root) {
        SchoolHealthReporter::Dependencies deps{executor, workers, wallClock, root};
        deps.credentials = storage;
        deps.transport = QuelvoOrganizationClient::defaultTransport(transport, executor);
        auto made = std::make_unique<SchoolHealthReporter>(std::move(deps));
        made->enabled = true;
        made->scopes = {school};
        made->incidentStatus = [this](std::string text) { statuses.push_back(std::move(text)); };
        return made;
    }
    // In a process of its own: queues one report from the outbox and server the environment
    // names, then dies as kill -9 would end it.
    void queueAndDie() {
        const QuelvoOrganizationScope parentSchool{"Northfield", testing::schoolBinding(),
                                                   *Url::parse(std::getenv("QUELVO_TEST_SERVER"))};
        auto reporter = makeReporter(std::getenv("QUELVO_TEST_OUTBOX"));
        // Nothing is delivered from here: only the write must reach the disk.
        reporter->scopes.clear();
        reporter->begin(parentSchool, game, noon);
        reporter->append(pointAt(noon + 1s, 0));
        reporter->finish(noon + 2s, "app_quit");
        // The flag is set on the executor, so the executor has to run for it to change. Dying
        // before that could lose the report, and the parent would then count no upload.
        bool written = false;
        reporter->afterWrites([&] { written = true; });
        executor.runUntil([&] { return written; }, 60s);
        // SIGKILL cannot be caught: no destructor and no exit handler runs, so whatever the parent
        // finds later was on disk before this line.
        std::raise(SIGKILL);
    }

    // The 60 seconds are a limit, not a delay. A failed ASSERT in a helper returns from the helper
    // alone; the test that called it goes on.
    void settle(SchoolHealthReporter& reporter) {
        ASSERT_TRUE(executor.runUntil(
            [&] { return reporter.pendingWrites() == 0 && !reporter.draining(); }, 60s));
    }
    void enqueue(SchoolHealthReporter& reporter, const Item& item) {
        ASSERT_TRUE(testing::runToEnd(executor, reporter.outbox().enqueue(item))->ok());
    }
    std::vector<Item> queued(SchoolHealthReporter& reporter) {
        return testing::runToEnd(executor, reporter.outbox().pending(noon + 60s))->value();
    }
    // The address comes from the scope passed in and not from the reporter, which lets a test
    // queue an entry for a server that the reporter is not set up for.
    Item itemWith(std::vector<QuelvoHealthPoint> points, std::int64_t sequence,
                  const QuelvoOrganizationScope& scope) const {
        QuelvoHealthReport report(Uuid::random(), game, sequence, noon, "running", "42", "x86_64",
                                  std::move(points));
        return Item(scope.server, scope.binding, std::move(report), noon);
    }

    // Declared first because the initialisers of school and transport below ask it for its origin
    // and its certificate path.
    HttpsStandIn standIn;
    QuelvoOrganizationScope school{"Northfield", testing::schoolBinding(),
                                   *Url::parse(standIn.origin())};
    std::shared_ptr<const RelayCredentialStorage> storage =
        std::make_shared<KeychainRelayCredentialStorage>(serviceName("health"));
    ManualExecutor executor;
    WorkerPool workers{1, "quelvo.test"};
    ManualWallClock wallClock{noon};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    peers::TemporaryFolder folder;
    std::vector<std::string> statuses;
};

TEST_F(SchoolHealthDeliveryTest, ASchoolWithoutSchemaTwoGetsPlainReportsOnly) {
    standIn.on("POST", policyPath, StandInReply::json(policyListing("[1]")));
    auto reporter = makeReporter(folder.path() / "HealthOutbox");
    // The incident gets sequence 0 and the plain report 1, so the sequence in the uploaded body
    // tells which of the two was sent.
    const Item incident = itemWith({pointAt(noon, 2)}, 0, school);
    const Item plain = itemWith({pointAt(noon, 0)}, 1, school);
    enqueue(*reporter, incident);
    enqueue(*reporter, plain);
    reporter->tick(noon, false);
    settle(*reporter);

    const auto uploads = standIn.requestsTo(uploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    const json body = json::parse(uploads[0].body);
    EXPECT_EQ(body["report"]["schema"], 1);
    EXPECT_EQ(body["report"]["sequence"], 1);
    // pointAt did fill in the operations, so their absence shows that they are left out of a
    // schema 1 body.
    EXPECT_FALSE(body["report"]["samples"][0].contains("operations"));
    EXPECT_EQ(uploads[0].headers.find("Authorization"), "Bearer " + testing::deviceToken);
    // Two entries lead to two policy requests but to one upload. The incident stays queued, as the
    // checks below show, rather than being dropped or cut down to schema 1.
    EXPECT_EQ(standIn.requestsTo(policyPath).size(), 2u);
    const auto left = queued(*reporter);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, incident.id);
}

TEST_F(SchoolHealthDeliveryTest, AProblemReportReachesASchoolWithSchemaTwo) {
    auto reporter = makeReporter(folder.path() / "HealthOutbox");
    reporter->begin(school, game, noon);
    // Lets whatever begin started come to its end, so that the upload counted below belongs to the
    // problem report.
    settle(*reporter);
    reporter->append(pointAt(noon + 1s, 0));
    reporter->append(pointAt(noon + 2s, 1));
    ASSERT_TRUE(reporter->reportIncident(noon + 2s));
    settle(*reporter);
    EXPECT_EQ(statuses.back(), "Problem report sent");
    const auto uploads = standIn.requestsTo(uploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    const json report = json::parse(uploads[0].body)["report"];
    EXPECT_EQ(report["schema"], 2);
    EXPECT_EQ(report["samples"][1]["operations"]["incidentSequence"], 1);
    EXPECT_TRUE(queued(*reporter).empty());
}

TEST_F(SchoolHealthDeliveryTest, ASchoolWithReportingOffTakesNothingAndTheEntryGoes) {
    standIn.on("POST", policyPath, StandInReply::json(policyListing("[1,2]", false)));
    auto reporter = makeReporter(folder.path() / "HealthOutbox");
    reporter->begin(school, game, noon);
    reporter->append(pointAt(noon + 1s, 1));
    ASSERT_TRUE(reporter->reportIncident(noon + 1s));
    settle(*reporter);
    EXPECT_EQ(statuses.back(), "Saved with recording \u00B7 school reporting is off");
    EXPECT_TRUE(standIn.requestsTo(uploadPath).empty());
    // Reporting that is switched off removes the entry, unlike a missing schema, which leaves it
    // in the queue.
    EXPECT_TRUE(queued(*reporter).empty());
}

TEST_F(SchoolHealthDeliveryTest, AnEditedEntryNeverTakesTheTokenToAnotherServer) {
    HttpsStandIn elsewhere;
    // This server would answer a policy request if it got one, so an empty request list means that
    // it was never contacted.
    elsewhere.on("POST", policyPath, StandInReply::json(policyListing("[1,2]")));
    const QuelvoOrganizationScope foreign{"Northfield", testing::schoolBinding(),
                                          *Url::parse(elsewhere.origin())};
    // Its credential is stored too, so that only the scope check stands in the way.
    QuelvoOrganizationVault(*storage).save(testing::credentialFor(
        elsewhere.origin(), testing::schoolBinding(), {Capability::broadcastControl}));
    auto reporter = makeReporter(folder.path() / "HealthOutbox");
    const Item edited = itemWith({pointAt(noon, 0)}, 0, foreign);
    enqueue(*reporter, edited);
    reporter->tick(noon, false);
    settle(*reporter);
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_TRUE(standIn.requests().empty());
    EXPECT_EQ(queued(*reporter).size(), 1u);
    // The fixture's destructor forgets the credential of school only, so this second one has to be
    // removed here.
    QuelvoOrganizationVault(*storage).forget(foreign.server, foreign.binding);
}

TEST_F(SchoolHealthDeliveryTest, AReportQueuedBeforeAKillIsDeliveredOnceAfterTheRestart) {
    const std::filesystem::path root = folder.path() / "HealthOutbox";
    // The child runs this body again from the start: it keeps what the parent set.
    ::setenv("QUELVO_TEST_OUTBOX", root.c_str(), 0);
    ::setenv("QUELVO_TEST_SERVER", standIn.origin().c_str(), 0);
    // In this style the child is a fresh start of the test program. A plain fork would copy just
    // the calling thread and leave the child without others, such as those of a worker pool.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(queueAndDie(), ::testing::KilledBySignal(SIGKILL), "");
    ::unsetenv("QUELVO_TEST_OUTBOX");
    ::unsetenv("QUELVO_TEST_SERVER");

    auto restarted = makeReporter(root);
    restarted->tick(noon + 10s, false);
    settle(*restarted);
    ASSERT_EQ(standIn.requestsTo(uploadPath).size(), 1u);
    EXPECT_EQ(json::parse(standIn.requestsTo(uploadPath)[0].body)["report"]["state"], "app_quit");
    // 70 seconds after the first run, so the one-minute pause between unforced runs is over and a
    // new run may start. A delivered entry that was still queued would be sent again here.
    restarted->tick(noon + 80s, false);
    settle(*restarted);
    // A third reporter reads the same folder afresh, which shows that the entry is gone from the
    // disk and not just from the memory of the one before.
    auto again = makeReporter(root);
    again->tick(noon + 90s, false);
    settle(*again);
    EXPECT_EQ(standIn.requestsTo(uploadPath).size(), 1u);
}

}  // namespace
}  // namespace quelvo
