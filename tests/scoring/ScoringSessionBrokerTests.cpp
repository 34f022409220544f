/*
 * Runs the session broker with its real client and transport against a scoring service on
 * loopback. A page session sends the stored approval for a handoff, trades that for a lease and
 * caches it; a command is then sent under the cached lease or fetches a new one. The tests read
 * the broker's decisions from the number of requests per path and from the numbered lease token of
 * the last command. Gates in the service hold a request back, so that the game or the approval can
 * change while an answer is outstanding. The clock is moved by hand, which makes the lease limits
 * exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "organization/TaskRunning.hpp"
#include "peers/SecretStoreTest.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelaySettings.hpp"
#include "scoring/HTTPSQuelvoScoringSessionClient.hpp"
#include "scoring/OperationDriver.hpp"
#include "scoring/QuelvoScoringSessionBroker.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using testing::outcomeName;
using testing::ScoringServiceStandIn;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid deviceID = *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");
const std::string scopeID = "district-7";
// 2026-03-01T12:00:00Z
const WallTime now{std::chrono::seconds(1772366400)};
// The same instant as `now`, in milliseconds. The service counts expiries from this value and the
// broker measures them with a clock set to `now`, so the two must be changed together.
const double nowMilliseconds = 1772366400000.0;
const std::string handoffPath = "/v2/scorekeeper/handoff";
const std::string exchangePath = "/v2/scorekeeper/exchange";
const std::string commandPath = "/v2/scorekeeper/command";

// Members are built in the order they are declared, and later ones read earlier ones: the
// transport needs the service's certificate and the client its origin, so `service` has to stay
// first.
class ScoringSessionBrokerTest : public peers::SecretStoreTest {
  protected:
    // Every test starts with an approval for scorekeeping and a selected game. Without either of
    // them the broker answers before it sends anything.
    void SetUp() override {
        save(testing::scoringToken(relay::deviceTokenPrefix));
        broker.selectGame(game);
    }
    // Removes the approval under the same server and scope id that `save` uses, so that it doesn't
    // outlive the test in the secret storage.
    void TearDown() override { vault.forget(client.server(), scopeID); }

    // Server, scope id and device stay the same from call to call, so saving again replaces the
    // approval instead of adding a second one.
    void save(const std::string& token, std::vector<QuelvoDeviceCapability> capabilities = {
                                            QuelvoDeviceCapability::scorekeeping}) {
        vault.save(
            {client.server().text(), scopeID, deviceID, std::move(capabilities), Secret(token)});
    }
    // Takes a random request id each time, so two commands in one test are never the same request.
    QuelvoScoringCommand command(const Uuid& forGame = game) const {
        return QuelvoScoringCommand::read(testing::commandDocument(forGame, Uuid::random()));
    }
    // Gives only the name of the outcome. A test that needs the value, or has to act while the
    // task is under way, uses `driver.start` and `driver.finish` instead.
    template <class T>
    std::string run(Task<T> task) {
        return driver.run(std::move(task));
    }

    ScoringServiceStandIn service{nowMilliseconds};
    ManualExecutor executor;
    ManualWallClock clock{now};
    HttpsTransport transport{HttpsTransport::Configuration{service.http.caCertificatePath()}};
    HTTPSQuelvoScoringSessionClient client{
        *Url::parse(service.http.origin()),
        HTTPSQuelvoScoringSessionClient::defaultExchange(transport, executor)};
    KeychainRelayCredentialStorage storage{serviceName("scoring")};
    QuelvoDeviceApprovalVault vault{storage};
    QuelvoScoringSessionBroker broker{client, scopeID, vault, clock};
    testing::OperationDriver driver{executor};
};

TEST_F(ScoringSessionBrokerTest, APageSessionTradesTheApprovalForAFreshLease) {
    const auto session = driver.start(broker.pageSession(game));
    ASSERT_EQ(driver.finish(session), "ok");
    // The session handed to the page names the game and the device; the lease token is not part of
    // it.
    EXPECT_EQ(session->outcome->value(), (QuelvoScoringPageSession{game, deviceID, std::nullopt}));
    EXPECT_EQ(service.lastBearer(handoffPath),
              "Bearer " + testing::scoringToken(relay::deviceTokenPrefix));
    EXPECT_EQ(service.lastBearer(exchangePath),
              "Bearer " + testing::scoringToken(scoring::handoffTokenPrefix));

    // Even with a valid lease cached, a page proves access anew; a command then reuses it.
    ASSERT_EQ(run(broker.pageSession(game)), "ok");
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(handoffPath), 2u);
    EXPECT_EQ(service.sent(exchangePath), 2u);
    // Lease 2 shows that the second page session replaced the cached lease, and the unchanged
    // counts above show that the command fetched none itself.
    EXPECT_EQ(service.lastBearer(commandPath), "Bearer " + ScoringServiceStandIn::leaseToken(2));
}

// A handoff may last more than 0 and up to 65 seconds, a lease more than 0 and up to 185. The
// first case sits on both upper limits at once, and 185.001 is already too long.
TEST_F(ScoringSessionBrokerTest, HandoffsAndLeasesMustFitTheirWindows) {
    struct Case {
        double handoffSeconds;
        double leaseSeconds;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {65, 185, "ok"},
        {65.5, 120, "invalidResponse"},
        {0, 120, "invalidResponse"},
        {-1, 120, "invalidResponse"},
        {60, 186, "invalidResponse"},
        {60, 185.001, "invalidResponse"},
        {60, 0, "invalidResponse"},
        {60, 0.001, "ok"},
    };
    // A page session asks for a new handoff and lease each time, so a lease cached by an earlier
    // case can't cover up a refusal in a later one.
    for (const Case& each : cases) {
        service.handoffSeconds = each.handoffSeconds;
        service.leaseSeconds = each.leaseSeconds;
        EXPECT_EQ(run(broker.pageSession(game)), each.outcome)
            << each.handoffSeconds << " s, " << each.leaseSeconds << " s";
    }
}

TEST_F(ScoringSessionBrokerTest, ACachedLeaseIsReusedOnlyWithMoreThanTenSecondsLeft) {
    service.leaseSeconds = 60;
    ASSERT_EQ(run(broker.pageSession(game)), "ok");
    // 60 - 49.999 leaves 10.001 seconds, just enough to use the lease again.
    clock.advance(fromSeconds(49.999));
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(exchangePath), 1u);
    EXPECT_EQ(service.lastBearer(commandPath), "Bearer " + ScoringServiceStandIn::leaseToken(1));

    // Now exactly 10 seconds are left, which is not more than ten, so the next command fetches a
    // lease first.
    clock.advance(fromSeconds(0.001));
    // The service counts from a fixed instant, so lease 2 expires at the same moment as lease 1
    // and also has ten seconds left. The margin applies to cached leases; one just fetched is used
    // all the same.
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(handoffPath), 2u);
    EXPECT_EQ(service.sent(exchangePath), 2u);
    EXPECT_EQ(service.lastBearer(commandPath), "Bearer " + ScoringServiceStandIn::leaseToken(2));
}

// The two refusals differ: a page session or snapshot without a selected game is "unauthorized",
// while a command without one, or for a game other than the selected one, is "cancelled".
TEST_F(ScoringSessionBrokerTest, WithoutAGameNothingIsAskedFor) {
    broker.selectGame(std::nullopt);
    EXPECT_EQ(run(broker.pageSession(game)), "unauthorized");
    EXPECT_EQ(run(broker.execute(command())), "cancelled");
    EXPECT_EQ(run(broker.snapshot(game)), "unauthorized");
    broker.selectGame(game);
    EXPECT_EQ(run(broker.execute(command(otherGame))), "cancelled");
    EXPECT_EQ(service.http.requests().size(), 0u);
}

// The capability is checked on the device, before any request, as the count of zero shows.
TEST_F(ScoringSessionBrokerTest, AnApprovalWithoutScorekeepingGetsNoHandoff) {
    save(testing::scoringToken(relay::deviceTokenPrefix), {QuelvoDeviceCapability::broadcast});
    EXPECT_EQ(run(broker.pageSession(game)), "unauthorized");
    EXPECT_EQ(run(broker.execute(command())), "unauthorized");
    EXPECT_EQ(service.http.requests().size(), 0u);
}

TEST_F(ScoringSessionBrokerTest, AnAnswerAfterTheGameChangedIsDroppedAndItsLeaseNotKept) {
    ASSERT_EQ(run(broker.pageSession(game)), "ok");
    // The gate has to be closed before the command starts, or the command could be answered before
    // the game changes.
    service.commands.close();
    const auto sent = driver.start(broker.execute(command()));
    // Waits until the service holds the command. Changing the game earlier would test a command
    // that was never sent.
    ASSERT_TRUE(driver.runUntilAt(service.commands, 1));
    broker.selectGame(otherGame);
    service.commands.release();
    // The service did apply the command and answered with success; the broker still reports
    // "cancelled" because the game it was sent for is no longer selected.
    EXPECT_EQ(driver.finish(sent), "cancelled");

    // The lease of the old game went with it: the new game's command asks for its own.
    ASSERT_EQ(run(broker.execute(command(otherGame))), "ok");
    EXPECT_EQ(service.sent(exchangePath), 2u);
}

TEST_F(ScoringSessionBrokerTest, InvalidatingCutsOffAnOutstandingCommand) {
    ASSERT_EQ(run(broker.pageSession(game)), "ok");
    service.commands.close();
    const auto sent = driver.start(broker.execute(command()));
    ASSERT_TRUE(driver.runUntilAt(service.commands, 1));
    broker.invalidate();
    service.commands.release();
    EXPECT_EQ(driver.finish(sent), "cancelled");
    // Invalidating keeps the selected game, so this command works without another `selectGame`,
    // but the lease is gone and a second exchange is needed.
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(exchangePath), 2u);
}

TEST_F(ScoringSessionBrokerTest, AnApprovalForgottenOrReplacedMidCommandIsUnauthorized) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "forgotten");
        ASSERT_EQ(run(broker.pageSession(game)), "ok");
        const std::size_t exchanges = service.sent(exchangePath);
        service.commands.close();
        const auto sent = driver.start(broker.execute(command()));
        // The gate's count runs on through both rounds. Each round sends two commands, so the
        // first waits for arrival 1 and the second for arrival 3.
        ASSERT_TRUE(
            driver.runUntilAt(service.commands, static_cast<int>(service.sent(commandPath)) + 1));
        if (replaced) {
            save(testing::scoringToken(relay::deviceTokenPrefix, 'B'));
        } else {
            vault.forget(client.server(), scopeID);
        }
        service.commands.release();
        EXPECT_EQ(driver.finish(sent), "unauthorized");

        // The cache went: the next command needs a fresh lease under the current approval.
        save(testing::scoringToken(relay::deviceTokenPrefix, 'C'));
        ASSERT_EQ(run(broker.execute(command())), "ok");
        EXPECT_EQ(service.sent(exchangePath), exchanges + 1);
        // The third token, 'C', differs from the one at the start and from the replacement, so the
        // header shows which approval paid for the new lease.
        EXPECT_EQ(service.lastBearer(handoffPath),
                  "Bearer " + testing::scoringToken(relay::deviceTokenPrefix, 'C'));
        // Puts the approval from `SetUp` back, so that both rounds start alike.
        save(testing::scoringToken(relay::deviceTokenPrefix));
    }
}

TEST_F(ScoringSessionBrokerTest, ACommandRefusedAsUnauthorizedDropsTheLease) {
    ASSERT_EQ(run(broker.pageSession(game)), "ok");
    service.refuseCommands = true;
    EXPECT_EQ(run(broker.execute(command())), "unauthorized");
    service.refuseCommands = false;
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(exchangePath), 2u);
    // One refused command and one accepted one: the broker doesn't repeat a refused command by
    // itself.
    EXPECT_EQ(service.sent(commandPath), 2u);
}

TEST_F(ScoringSessionBrokerTest, OfOverlappingLeaseFetchesTheLastToFinishStaysCached) {
    // Leases are numbered in order of arrival and only number 1 is held, so the second request
    // gets through although the gate is closed.
    service.holdLease = 1;
    service.leases.close();
    const auto first = driver.start(broker.pageSession(game));
    // Makes sure the first fetch has taken number 1 before the second one starts.
    ASSERT_TRUE(driver.runUntilAt(service.leases, 1));
    // The second fetch is answered while the first still waits.
    ASSERT_EQ(run(broker.pageSession(game)), "ok");
    service.leases.release();
    ASSERT_EQ(driver.finish(first), "ok");
    ASSERT_EQ(run(broker.execute(command())), "ok");
    // Lease 1 was asked for first but arrived last, so it replaced lease 2 in the cache.
    EXPECT_EQ(service.lastBearer(commandPath), "Bearer " + ScoringServiceStandIn::leaseToken(1));
}

}  // namespace
}  // namespace quelvo
