#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "organization/OrganizationFixtures.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "organization/QuelvoOrganizationScoringBroker.hpp"
#include "peers/SecretStoreTest.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "scoring/OperationDriver.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::ScoringServiceStandIn;
using Capability = QuelvoOrganizationCapability;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
// 2026-03-01T12:00:00Z
const WallTime now{std::chrono::seconds(1772366400)};
// Must stay the same instant as `now`, 1772366400 s times 1000, so that the service and the
// broker's clock start in agreement about when a lease ends.
const double nowMilliseconds = 1772366400000.0;
const std::string prefix = ScoringServiceStandIn::organizationPrefix;
const std::string sessionPath = prefix + "scoring/session";
const std::string commandPath = prefix + "scoring/command";
const std::string snapshotPath = prefix + "scoring/snapshot";

class OrganizationScoringBrokerTest : public peers::SecretStoreTest {
  protected:
    // Both steps come before any operation: without a saved credential the broker answers
    // "unauthorized", and for a game that is not the selected one it answers "cancelled".
    void SetUp() override {
        save(testing::deviceToken);
        broker.selectGame(game);
    }
    void TearDown() override { vault.forget(client.server(), client.binding()); }

    // Saving again under the same server and binding replaces the credential, which is how tests
    // swap the token or narrow the capabilities.
    void save(const std::string& token,
              std::vector<Capability> capabilities = {Capability::scorekeeping}) {
        vault.save(QuelvoOrganizationCredential::make(client.server(), client.binding(),
                                                      testing::deviceID, std::move(capabilities),
                                                      Secret(token)));
    }
    // A second well-formed token: the prefix, then 42 + 1 = 43 characters.
    static std::string otherDeviceToken() {
        return std::string(organization::deviceTokenPrefix) + std::string(42, 'Z') + "_";
    }
    // The random request id makes two calls yield two distinct commands, not a repeat of one.
    QuelvoScoringCommand command(const Uuid& forGame = game) const {
        return QuelvoScoringCommand::read(testing::commandDocument(forGame, Uuid::random()));
    }
    template <class T>
    std::string run(Task<T> task) {
        return driver.run(std::move(task));
    }
    void serveSnapshot(const Uuid& ofGame) {
        service.http.on("POST", snapshotPath,
                        peers::StandInReply::json(testing::scoringSnapshot(ofGame, 2).dump()));
    }

    // Declaration order matters from here on: the transport reads the service's certificate path,
    // the client its origin, and the broker is built from client, vault and clock. Members are
    // destroyed in reverse, so the service outlives its users.
    ScoringServiceStandIn service{nowMilliseconds};
    ManualExecutor executor;
    ManualWallClock clock{now};
    HttpsTransport transport{HttpsTransport::Configuration{service.http.caCertificatePath()}};
    QuelvoOrganizationClient client{*Url::parse(service.http.origin()), testing::schoolBinding(),
                                    QuelvoOrganizationClient::defaultTransport(transport, executor),
                                    clock};
    KeychainRelayCredentialStorage storage{serviceName("scoring")};
    QuelvoOrganizationVault vault{storage};
    QuelvoOrganizationScoringBroker broker{client, vault, clock};
    testing::OperationDriver driver{executor};
};

TEST_F(OrganizationScoringBrokerTest, CommandsShareOneLeaseWhileItHasMoreThanTenSecondsLeft) {
    service.leaseSeconds = 60;
    ASSERT_EQ(run(broker.execute(command())), "ok");
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(sessionPath), 1u);
    EXPECT_EQ(service.sent(commandPath), 2u);
    EXPECT_EQ(service.lastBearer(sessionPath), "Bearer " + testing::deviceToken);

    // 60 - 49.999 leaves 10.001 s, so the lease is reused. The next 0.001 s leaves exactly 10 s,
    // which no longer counts as enough, and a second lease is fetched.
    clock.advance(fromSeconds(49.999));
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(sessionPath), 1u);
    clock.advance(fromSeconds(0.001));
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(sessionPath), 2u);
    EXPECT_EQ(service.lastBearer(commandPath), "Bearer " + ScoringServiceStandIn::leaseToken(2));
}

TEST_F(OrganizationScoringBrokerTest, ALeaseMustFitItsWindow) {
    struct Case {
        double seconds;
        std::string outcome;
    };
    // The upper bound is inclusive: 125 s passes and 125.001 s does not. A lease that is already
    // over, at 0 or -5 s, is refused too.
    for (const Case& each : std::vector<Case>{{125, "ok"},
                                              {125.001, "invalidResponse"},
                                              {126, "invalidResponse"},
                                              {0, "invalidResponse"},
                                              {-5, "invalidResponse"}}) {
        service.leaseSeconds = each.seconds;
        EXPECT_EQ(run(broker.pageSession(game)), each.outcome) << each.seconds;
    }
    // A refused lease leaves nothing cached: the command asks again.
    const std::size_t asked = service.sent(sessionPath);
    // The 125 s lease of the first case was accepted and the clock has not moved since, so the
    // extra request also shows that a refused fetch does not leave an earlier lease in use.
    service.leaseSeconds = 60;
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(sessionPath), asked + 1);
}

TEST_F(OrganizationScoringBrokerTest, APageSessionAlwaysFetchesAFreshLeaseAndOffersSnapshots) {
    ASSERT_EQ(run(broker.execute(command())), "ok");
    const auto session = driver.start(broker.pageSession(game));
    ASSERT_EQ(driver.finish(session), "ok");
    EXPECT_EQ(session->outcome->value(), (QuelvoScoringPageSession{game, testing::deviceID, true}));
    // One request came from the command and one from the page session, which did not settle for
    // the lease the command had just cached.
    EXPECT_EQ(service.sent(sessionPath), 2u);
}

TEST_F(OrganizationScoringBrokerTest, WithoutAScorekeepingApprovalNothingIsSent) {
    save(testing::deviceToken, {Capability::gamesRead});
    EXPECT_EQ(run(broker.pageSession(game)), "unauthorized");
    EXPECT_EQ(run(broker.execute(command())), "unauthorized");
    EXPECT_EQ(run(broker.snapshot(game)), "unauthorized");
    // A missing credential ends like one that lacks the capability. The zero count below covers
    // both halves, so the refusal happens before any network traffic.
    vault.forget(client.server(), client.binding());
    EXPECT_EQ(run(broker.execute(command())), "unauthorized");
    EXPECT_EQ(service.http.requests().size(), 0u);
}

TEST_F(OrganizationScoringBrokerTest, SwitchingTheGameMidCommandDropsTheAnswerAndItsLease) {
    service.commands.close();
    const auto sent = driver.start(broker.execute(command()));
    ASSERT_TRUE(driver.runUntilAt(service.commands, 1));
    // The command is already at the service, so this cannot stop it; it only changes what the
    // broker does with the answer.
    broker.selectGame(otherGame);
    service.commands.release();
    EXPECT_EQ(driver.finish(sent), "cancelled");
    // Going back to the first game does not bring its lease back: one fetch for the held command
    // plus one for this command makes 2.
    broker.selectGame(game);
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(sessionPath), 2u);
}

TEST_F(OrganizationScoringBrokerTest, InvalidatingKeepsTheGameButEndsWhatWasUnderWay) {
    // Picks the first lease as the one the closed gate holds up.
    service.holdLease = 1;
    service.leases.close();
    const auto before = driver.start(broker.pageSession(game));
    ASSERT_TRUE(driver.runUntilAt(service.leases, 1));
    broker.invalidate();
    service.leases.release();
    EXPECT_EQ(driver.finish(before), "cancelled");
    // This works without another selectGame, which shows that the selection outlived invalidate.
    EXPECT_EQ(run(broker.pageSession(game)), "ok");
}

TEST_F(OrganizationScoringBrokerTest,
       ACredentialReplacedMidCommandIsUnauthorizedAndEmptiesTheCache) {
    // Caches a lease first, so the held command needs no fetch and the second session request can
    // only come from the command after the swap.
    ASSERT_EQ(run(broker.pageSession(game)), "ok");
    service.commands.close();
    const auto sent = driver.start(broker.execute(command()));
    ASSERT_TRUE(driver.runUntilAt(service.commands, 1));
    save(otherDeviceToken());
    service.commands.release();
    EXPECT_EQ(driver.finish(sent), "unauthorized");
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(sessionPath), 2u);
    EXPECT_EQ(service.lastBearer(sessionPath), "Bearer " + otherDeviceToken());
}

TEST_F(OrganizationScoringBrokerTest, ACommandRefusedAsUnauthorizedIsNotSentAgainAndDropsTheLease) {
    ASSERT_EQ(run(broker.pageSession(game)), "ok");
    service.refuseCommands = true;
    EXPECT_EQ(run(broker.execute(command())), "unauthorized");
    // A single request shows that the broker does not fetch a new lease and retry by itself; the
    // refused lease is replaced when the next command runs.
    EXPECT_EQ(service.sent(commandPath), 1u);
    service.refuseCommands = false;
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(sessionPath), 2u);
}

TEST_F(OrganizationScoringBrokerTest, ASnapshotUsesTheCredentialAloneAndMustBeTheGames) {
    serveSnapshot(game);
    const auto read = driver.start(broker.snapshot(game));
    ASSERT_EQ(driver.finish(read), "ok");
    EXPECT_EQ(read->outcome->value().game().id, game);
    EXPECT_EQ(service.lastBearer(snapshotPath), "Bearer " + testing::deviceToken);
    // No lease was fetched or cached: the command fetches one.
    EXPECT_EQ(service.sent(sessionPath), 0u);
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.sent(sessionPath), 1u);

    // The request names the selected game but the reply holds another one, so the reply is at
    // fault. In the next call the reply would match, yet the game is not the selected one, and the
    // operation is cancelled.
    serveSnapshot(otherGame);
    EXPECT_EQ(run(broker.snapshot(game)), "invalidResponse");
    EXPECT_EQ(run(broker.snapshot(otherGame)), "cancelled");
}

TEST_F(OrganizationScoringBrokerTest, OfOverlappingLeaseFetchesTheLastToFinishStaysCached) {
    service.holdLease = 1;
    service.leases.close();
    const auto first = driver.start(broker.pageSession(game));
    ASSERT_TRUE(driver.runUntilAt(service.leases, 1));
    // Lease 2 is asked for later but finishes first, as the gate holds only lease 1. When lease 1
    // is released it overwrites lease 2, so the command carries token 1: finishing order decides,
    // not asking order.
    ASSERT_EQ(run(broker.pageSession(game)), "ok");
    service.leases.release();
    ASSERT_EQ(driver.finish(first), "ok");
    ASSERT_EQ(run(broker.execute(command())), "ok");
    EXPECT_EQ(service.lastBearer(commandPath), "Bearer " + ScoringServiceStandIn::leaseToken(1));
}

}  // namespace
}  // namespace quelvo
