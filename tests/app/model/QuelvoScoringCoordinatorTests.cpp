#include "model/QuelvoScoringCoordinator.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "organization/OrganizationFixtures.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/HTTPSQuelvoDevicePairingClient.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayFixtures.hpp"
#include "relay/RelayPairingExchange.hpp"
#include "scoring/ScoringServiceStandIn.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::StandInReply;
using testing::ScoringServiceStandIn;
using Coordinator = QuelvoScoringCoordinator;
using DeviceKind = QuelvoDevicePairingModel::State::Kind;
using OrganizationState = QuelvoOrganizationModel::State;

const Uuid team = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
const Uuid otherTeam = *Uuid::parse("33333333-3333-4333-8333-333333333333");
const Uuid game = *Uuid::parse("11111111-1111-4111-8111-111111111111");
const Uuid secondGame = *Uuid::parse("22222222-2222-4222-8222-222222222222");
const std::string scopeID = "north-1";
const double nowMilliseconds = 1772366400000.0;
const std::string organizationPath = ScoringServiceStandIn::organizationPrefix;

// The scorekeeper browser as the coordinator drives it: what it was told, in order.
class RecordingBrowser final : public ScorekeeperBrowsing {
  public:
    const Published<std::optional<Uuid>>& gameID() const override { return gameID_; }
    void selectGame(std::optional<Uuid> id) override {
        if (id == gameID_.get()) return;
        if (broker_) broker_->selectGame(id);
        gameID_.assign(id);
        calls.push_back("game " + (id ? id->lowerText() : std::string("none")));
    }
    const std::shared_ptr<QuelvoScoringBroker>& scoringBroker() const override { return broker_; }
    void setScoringBroker(std::shared_ptr<QuelvoScoringBroker> broker) override {
        broker_ = std::move(broker);
        calls.push_back(broker_ ? "broker" : "no broker");
    }
    void open() override { ++opened; }

    std::vector<std::string> calls;
    int opened = 0;

  private:
    Published<std::optional<Uuid>> gameID_;
    std::shared_ptr<QuelvoScoringBroker> broker_;
};

GameSession sessionOf(const Uuid& id, const Uuid& owner) {
    return testing::teamGameSession(id, owner);
}

// The coordinator over the real brokers and approval models: the scoring, pairing and
// organization services played by one stand-in, approvals kept in the real secret store.
class QuelvoScoringCoordinatorTest : public peers::SecretStoreTest {
  protected:
    void SetUp() override {
        service.http.on("POST", "/v2/devices/status",
                        StandInReply::json(testing::deviceActiveReply(scopeID).dump()));
        answerOrganizationStatus({"games.read", "scorekeeping"});
    }
    void TearDown() override {
        coordinator.reset();
        // What a test leaves on the wire ends as cancelled, its completion run while everything
        // it reaches is still here.
        transport.reset();
        executor.runUntilIdle();
        deviceVault.forget(server(), scopeID);
        organizationVault.forget(server(), binding);
    }

    Url server() const { return *Url::parse(service.http.origin()); }
    InfoDictionary deviceInfo() const {
        return testing::deviceScoringInfo(scopeID, team, service.http.origin());
    }
    InfoDictionary organizationInfo() const {
        return testing::organizationScoringInfo(team, service.http.origin());
    }
    Coordinator::Dependencies dependencies() {
        Coordinator::Dependencies made =
            Coordinator::standardDependencies(*transport, executor, storage, clock);
        if (pairingServer) {
            made.pairingClient = [this](const Url&) {
                return std::make_unique<HTTPSQuelvoDevicePairingClient>(
                    *pairingServer, RelayPairingExchange::defaultExchange(*transport, executor));
            };
        }
        if (organizationServer) {
            made.organizationClient = [this](const QuelvoOrganizationScope& scope) {
                return QuelvoOrganizationClient(
                    *organizationServer, scope.binding,
                    QuelvoOrganizationClient::defaultTransport(*transport, executor), clock);
            };
        }
        made.openPage = [this](ScorekeeperBrowsing& page) {
            EXPECT_EQ(&page, &browser);
            ++pagesOpened;
        };
        return made;
    }
    void make(const InfoDictionary& info) {
        coordinator = std::make_unique<Coordinator>(info, browser, dependencies());
    }

    void saveDeviceApproval() {
        deviceVault.save({server().text(),
                          scopeID,
                          testing::relayDeviceID,
                          {QuelvoDeviceCapability::scorekeeping},
                          Secret(testing::relayDeviceToken)});
    }
    void saveOrganizationApproval(std::vector<QuelvoOrganizationCapability> capabilities) {
        organizationVault.save(QuelvoOrganizationCredential::make(
            server(), binding, testing::deviceID, std::move(capabilities),
            Secret(testing::deviceToken)));
    }
    void answerOrganizationStatus(std::vector<std::string> capabilities) {
        service.http.on("POST", organizationPath + "device/status",
                        StandInReply::json(json{
                            {"deviceId", testing::deviceID.upperText()},
                            {"binding", toJson(binding)},
                            {"capabilities", capabilities},
                            {"organization",
                             "North High"}}.dump()));
    }

    bool settles(const std::function<bool()>& done) { return executor.runUntil(done, 30s); }
    // Runs the approval check that the approval view starts for a saved approval.
    bool checked(DeviceKind kind) {
        bool ended = false;
        spawn(executor, coordinator->approval().get()->checkAccess(),
              [&](Outcome<void>) { ended = true; });
        return settles([&] { return ended; }) &&
               settles([&] { return coordinator->approval().get()->state().kind == kind; });
    }
    std::string runPageSession() {
        std::optional<Outcome<QuelvoScoringPageSession>> outcome;
        spawn(executor, browser.scoringBroker()->pageSession(*browser.gameID().get()),
              [&](Outcome<QuelvoScoringPageSession> done) { outcome.emplace(std::move(done)); });
        if (!settles([&] { return outcome.has_value(); })) return "never ended";
        return outcome->error() ? "failed" : "ok";
    }
    // An arrival at the gate posts nothing to the executor, so it is looked at in short waits.
    bool reachedGate(const testing::RequestGate& gate) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (gate.arrived() < 1 && std::chrono::steady_clock::now() < deadline) {
            if (executor.waitForWork(10ms)) executor.runUntilIdle();
        }
        return gate.arrived() >= 1;
    }
    std::size_t sessionRequests() const {
        return service.sent(organizationPath + "scoring/session");
    }

    ScoringServiceStandIn service{nowMilliseconds};
    ManualExecutor executor;
    ManualWallClock clock{WallTime{std::chrono::seconds(1772366400)}};
    std::optional<HttpsTransport> transport{
        std::in_place, HttpsTransport::Configuration{service.http.caCertificatePath()}};
    KeychainRelayCredentialStorage storage{serviceName("coordinator")};
    QuelvoDeviceApprovalVault deviceVault{storage};
    QuelvoOrganizationVault organizationVault{storage};
    QuelvoOrganizationBinding binding{QuelvoOrganizationBinding::Kind::teams, team};
    std::optional<Url> pairingServer;
    std::optional<Url> organizationServer;
    RecordingBrowser browser;
    int pagesOpened = 0;
    std::unique_ptr<Coordinator> coordinator;
};

TEST_F(QuelvoScoringCoordinatorTest, EachDeviceSelectionWithoutAUsableScopeSaysWhy) {
    struct Case {
        std::string label;
        InfoDictionary info;
        std::optional<GameSession> session;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no game", deviceInfo(), std::nullopt, Coordinator::noGameText},
        {"no scope of the game", deviceInfo(), sessionOf(game, otherTeam),
         Coordinator::notEnabledText},
        {"unreadable scopes",
         InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true}, {"QuelvoScoringScopes", 7}}),
         sessionOf(game, team), Coordinator::unavailableText},
    };
    for (const Case& each : cases) {
        make(each.info);
        coordinator->select(each.session);
        EXPECT_EQ(coordinator->message().get(), std::string(each.message)) << each.label;
        EXPECT_EQ(coordinator->approval().get(), nullptr) << each.label;
        EXPECT_FALSE(coordinator->ready().get()) << each.label;
        EXPECT_EQ(browser.scoringBroker(), nullptr) << each.label;
    }
    EXPECT_EQ(browser.gameID().get(), game);
}

TEST_F(QuelvoScoringCoordinatorTest, ADeviceRouteOpensThePageOnceTheApprovalIsConfirmed) {
    saveDeviceApproval();
    make(deviceInfo());
    coordinator->open(sessionOf(game, team));
    executor.runUntilIdle();
    ASSERT_NE(coordinator->approval().get(), nullptr);
    EXPECT_EQ(coordinator->approval().get()->state().kind, DeviceKind::saved);
    EXPECT_EQ(coordinator->scope().get()->scopeID, scopeID);
    EXPECT_EQ(coordinator->message().get(), std::nullopt);
    EXPECT_FALSE(coordinator->ready().get());
    EXPECT_EQ(pagesOpened, 0);
    EXPECT_EQ(browser.scoringBroker(), nullptr);

    browser.calls.clear();
    ASSERT_TRUE(checked(DeviceKind::approved));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    EXPECT_EQ(pagesOpened, 1);
    // The page is torn down before the broker changes, then the game is given again.
    ASSERT_GE(browser.calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(browser.calls.end() - 3, browser.calls.end()),
              (std::vector<std::string>{"game none", "broker", "game " + game.lowerText()}));
    // The broker handed over is the scope's own, served by the scoring service.
    EXPECT_EQ(runPageSession(), "ok");
    EXPECT_EQ(service.sent("/v2/scorekeeper/exchange"), 1u);

    // The same approval reported again hands nothing over again.
    ASSERT_TRUE(checked(DeviceKind::approved));
    executor.runUntilIdle();
    EXPECT_EQ(std::count(browser.calls.begin(), browser.calls.end(), "broker"), 1);
    EXPECT_TRUE(coordinator->ready().get());
}

TEST_F(QuelvoScoringCoordinatorTest, TheSameGameChangesNothingAndAnotherGameOfTheScopeKeepsAccess) {
    saveDeviceApproval();
    make(deviceInfo());
    coordinator->select(sessionOf(game, team));
    ASSERT_TRUE(checked(DeviceKind::approved));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    const auto model = coordinator->approval().get();
    const auto broker = browser.scoringBroker();

    browser.calls.clear();
    coordinator->select(sessionOf(game, team));
    executor.runUntilIdle();
    EXPECT_TRUE(browser.calls.empty());
    EXPECT_EQ(coordinator->approval().get(), model);

    coordinator->select(sessionOf(secondGame, team));
    executor.runUntilIdle();
    EXPECT_EQ(browser.calls,
              (std::vector<std::string>{"game none", "game " + secondGame.lowerText()}));
    EXPECT_EQ(coordinator->approval().get(), model);
    EXPECT_EQ(browser.scoringBroker(), broker);
    EXPECT_TRUE(coordinator->ready().get());
    EXPECT_EQ(pagesOpened, 0);
    EXPECT_EQ(runPageSession(), "ok");
    EXPECT_EQ(
        json::parse(service.http.requestsTo("/v2/scorekeeper/exchange").back().body)["gameId"],
        secondGame.lowerText());
}

TEST_F(QuelvoScoringCoordinatorTest, LosingTheDeviceApprovalTakesTheBrokerFromThePage) {
    saveDeviceApproval();
    make(deviceInfo());
    coordinator->open(sessionOf(game, team));
    ASSERT_TRUE(checked(DeviceKind::approved));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    const auto broker = browser.scoringBroker();

    service.http.on("POST", "/v2/devices/status", StandInReply::json("{}", 503));
    ASSERT_TRUE(checked(DeviceKind::saved));
    ASSERT_TRUE(settles([&] { return !coordinator->ready().get(); }));
    EXPECT_EQ(browser.scoringBroker(), nullptr);
    EXPECT_EQ(browser.gameID().get(), game);
    // The broker it held is cut off too: it no longer serves the page.
    std::optional<Outcome<QuelvoScoringResult>> outcome;
    spawn(
        executor,
        broker->execute(QuelvoScoringCommand::read(testing::commandDocument(game, Uuid::random()))),
        [&](Outcome<QuelvoScoringResult> done) { outcome.emplace(std::move(done)); });
    ASSERT_TRUE(settles([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->error());
    EXPECT_EQ(service.sent("/v2/scorekeeper/command"), 0u);
}

TEST_F(QuelvoScoringCoordinatorTest, AClientForAnotherOriginThanTheScopeLeavesTheRouteWithout) {
    pairingServer = *Url::parse("https://score.example.test");
    make(deviceInfo());
    coordinator->select(sessionOf(game, team));
    EXPECT_EQ(coordinator->message().get(), std::string(Coordinator::unavailableText));
    EXPECT_EQ(coordinator->approval().get(), nullptr);
    EXPECT_EQ(browser.gameID().get(), game);
    EXPECT_EQ(browser.scoringBroker(), nullptr);

    organizationServer = *Url::parse("https://org.example.test");
    make(organizationInfo());
    coordinator->select(sessionOf(secondGame, team));
    EXPECT_EQ(coordinator->message().get(), std::string(Coordinator::unavailableText));
    EXPECT_EQ(coordinator->organizationApproval().get(), nullptr);
    EXPECT_EQ(browser.gameID().get(), secondGame);
}

TEST_F(QuelvoScoringCoordinatorTest, AnOrganizationRouteConfirmsTheGameBeforeItIsReady) {
    saveOrganizationApproval(
        {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::scorekeeping});
    make(organizationInfo());
    coordinator->open(sessionOf(game, team));
    EXPECT_EQ(coordinator->message().get(), std::string(Coordinator::checkingAccessText));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    EXPECT_EQ(coordinator->organizationApproval().get()->state().get(),
              OrganizationState::connected("North High"));
    EXPECT_EQ(coordinator->message().get(), std::nullopt);
    EXPECT_EQ(pagesOpened, 1);
    EXPECT_EQ(sessionRequests(), 1u);
    EXPECT_NE(browser.scoringBroker(), nullptr);
    EXPECT_NE(service.http.requestsTo(organizationPath + "scoring/session")
                  .back()
                  .body.find(game.lowerText()),
              std::string::npos);
}

TEST_F(QuelvoScoringCoordinatorTest, AnOrganizationApprovalWithoutScorekeepingGivesNoBroker) {
    saveOrganizationApproval({QuelvoOrganizationCapability::gamesRead});
    answerOrganizationStatus({"games.read"});
    make(organizationInfo());
    coordinator->open(sessionOf(game, team));
    ASSERT_TRUE(settles(
        [&] { return coordinator->message().get() == std::string(Coordinator::notIncludedText); }));
    executor.runUntilIdle();
    EXPECT_FALSE(coordinator->ready().get());
    EXPECT_EQ(browser.scoringBroker(), nullptr);
    EXPECT_EQ(sessionRequests(), 0u);
    EXPECT_EQ(pagesOpened, 0);
}

TEST_F(QuelvoScoringCoordinatorTest, AFailedGameCheckCountsOnlyForTheGameItWasFor) {
    saveOrganizationApproval(
        {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::scorekeeping});
    service.http.on("POST", organizationPath + "scoring/session", StandInReply::json("{}", 401));
    make(organizationInfo());
    coordinator->select(sessionOf(game, team));
    ASSERT_TRUE(settles([&] {
        return coordinator->message().get() == std::string(Coordinator::notConfirmedText);
    }));
    EXPECT_FALSE(coordinator->ready().get());
    EXPECT_EQ(browser.scoringBroker(), nullptr);
    EXPECT_NE(coordinator->organizationApproval().get(), nullptr);

    // A check still out when the operator loads a game of no scope leaves that game's text.
    testing::RequestGate held;
    held.close();
    service.http.on("POST", organizationPath + "scoring/session",
                    [&held](const peers::StandInRequest&) {
                        held.pass();
                        return StandInReply::json("{}", 401);
                    });
    coordinator->select(sessionOf(secondGame, team));
    ASSERT_TRUE(reachedGate(held));
    coordinator->select(sessionOf(game, otherTeam));
    executor.runUntilIdle();
    held.release();
    executor.runUntilIdle();
    EXPECT_EQ(coordinator->message().get(), std::string(Coordinator::notEnabledText));
    EXPECT_EQ(browser.gameID().get(), game);
    EXPECT_EQ(browser.scoringBroker(), nullptr);
    EXPECT_EQ(coordinator->organizationApproval().get(), nullptr);
}

TEST_F(QuelvoScoringCoordinatorTest, ARehearsalOfAnUnconfiguredScopeDoesNothing) {
    make(organizationInfo());
    QuelvoScoringRehearsal rehearsal{
        game,
        QuelvoOrganizationScope{
            "Elsewhere", {QuelvoOrganizationBinding::Kind::schools, otherTeam}, server()},
        "quelvo-score-a1.preview.zorvanta.invalid"};
    coordinator->openRehearsal(rehearsal);
    coordinator->openRehearsal(std::nullopt);
    executor.runUntilIdle();
    EXPECT_TRUE(browser.calls.empty());
    EXPECT_EQ(coordinator->message().get(), std::nullopt);
    EXPECT_EQ(pagesOpened, 0);
}

}  // namespace
}  // namespace quelvo
