#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/QuelvoScoringCoordinator.hpp"
#include "organization/OrganizationFixtures.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/HTTPSQuelvoDevicePairingClient.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayFixtures.hpp"
#include "relay/RelayPairingExchange.hpp"
#include "scoring/ScoringServiceStandIn.hpp"

namespace quelvo::coordinator_test {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::StandInReply;
using testing::ScoringServiceStandIn;
using Coordinator = QuelvoScoringCoordinator;
using DeviceKind = QuelvoDevicePairingModel::State::Kind;
using OrganizationState = QuelvoOrganizationModel::State;

inline const Uuid team = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
inline const Uuid otherTeam = *Uuid::parse("33333333-3333-4333-8333-333333333333");
inline const Uuid game = *Uuid::parse("11111111-1111-4111-8111-111111111111");
inline const Uuid secondGame = *Uuid::parse("22222222-2222-4222-8222-222222222222");
inline const std::string scopeID = "north-1";
inline const double nowMilliseconds = 1772366400000.0;
inline const std::string organizationPath = ScoringServiceStandIn::organizationPrefix;

// The scorekeeper browser as the coordinator drives it: what it was told, in order.
class RecordingBrowser final : public ScorekeeperBrowsing {
  public:
    const Published<std::optional<Uuid>>& gameID() const override { return gameID_; }
    void selectGame(std::optional<Uuid> id) override {
        // Selecting the game already shown leaves the page open and logs nothing, so a test can
        // tell a repeated selection from a real change.
        if (id == gameID_.get()) return;
        // The broker hears of the new game before the ID is published, so whoever reacts to gameID
        // finds the broker already moved on. With no broker set, the selection still takes effect.
        if (broker_) broker_->selectGame(id);
        gameID_.assign(id);
        // A page belongs to one game: after a change, hasWebView answers false until open is
        // called again.
        page_ = false;
        calls.push_back("game " + (id ? id->lowerText() : std::string("none")));
    }
    const std::shared_ptr<QuelvoScoringBroker>& scoringBroker() const override { return broker_; }
    void setScoringBroker(std::shared_ptr<QuelvoScoringBroker> broker) override {
        broker_ = std::move(broker);
        calls.push_back(broker_ ? "broker" : "no broker");
    }
    void open() override {
        ++opened;
        page_ = true;
    }
    bool hasWebView() const override { return page_; }
    void configurePresentation(const Uuid& id, const std::optional<std::string>& primary,
                               const std::optional<std::string>& logo) override {
        // A missing color or logo is written as "-", so a call with neither reads "present <id> -
        // -" and keeps its four words.
        calls.push_back("present " + id.lowerText() + " " + primary.value_or("-") + " " +
                        logo.value_or("-"));
    }

    std::vector<std::string> calls;
    int opened = 0;

  private:
    Published<std::optional<Uuid>, RecordingBrowser> gameID_;
    std::shared_ptr<QuelvoScoringBroker> broker_;
    bool page_ = false;
};

inline GameSession sessionOf(const Uuid& id, const Uuid& owner) {
    return testing::teamGameSession(id, owner);
}

// The coordinator over the real brokers and approval models: the scoring, pairing and
// organization services played by one stand-in, approvals kept in the real secret store.
class QuelvoScoringCoordinatorTest : public peers::SecretStoreTest {
  protected:
    void SetUp() override {
        // Both approval checks are answered as active before any coordinator exists, so a saved
        // approval passes its check unless a test sets another answer.
        service.http.on("POST", "/v2/devices/status",
                        StandInReply::json(testing::deviceActiveReply(scopeID).dump()));
        answerOrganizationStatus({"games.read", "scorekeeping"});
    }
    void TearDown() override {
        // The coordinator goes first because it was built from references to the transport, the
        // executor and the browser, and must not outlive the transport reset below.
        coordinator.reset();
        // What a test leaves on the wire ends as cancelled, its completion run while everything
        // it reaches is still here.
        transport.reset();
        executor.runUntilIdle();
        // Saved approvals would otherwise stay in the secret store for the next test. Both are
        // forgotten under the same server and scope or binding they were saved with, whether or
        // not this test saved one.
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
        // Left empty, the standard client stays in place. The choice is made here, when make runs,
        // but the address is read each time a client is built, so it must be set before make and
        // stay set.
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
            // The coordinator must hand back the very browser it was given; pagesOpened counts
            // these requests apart from the browser's own opened count.
            EXPECT_EQ(&page, &browser);
            ++pagesOpened;
            page.open();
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
        service.http.on(
            "POST", organizationPath + "device/status",
            StandInReply::json(
                testing::connectedStatusReply(testing::deviceID, binding, capabilities).dump()));
    }

    bool settles(const std::function<bool()>& done) { return executor.runUntil(done, 30s); }
    // Runs the approval check that the approval view starts for a saved approval.
    bool checked(DeviceKind kind) {
        bool ended = false;
        // The outcome is ignored on purpose: a check that fails has also ended, and the state's
        // kind decides the result. The second wait allows for a state that is published after the
        // check returns.
        spawn(executor, coordinator->approval().get()->checkAccess(),
              [&](Outcome<void>) { ended = true; });
        return settles([&] { return ended; }) &&
               settles([&] { return coordinator->approval().get()->state().kind == kind; });
    }
    std::string runPageSession() {
        std::optional<Outcome<QuelvoScoringPageSession>> outcome;
        // Needs a broker and a selected game, since both are dereferenced. A session that outlasts
        // the wait gives "never ended", which keeps a hang apart from a refusal.
        spawn(executor, browser.scoringBroker()->pageSession(*browser.gameID().get()),
              [&](Outcome<QuelvoScoringPageSession> done) { outcome.emplace(std::move(done)); });
        if (!settles([&] { return outcome.has_value(); })) return "never ended";
        return outcome->error() ? "failed" : "ok";
    }
    // An arrival at the gate posts nothing to the executor, so it is looked at in short waits.
    bool reachedGate(const testing::RequestGate& gate) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (gate.arrived() < 1 && std::chrono::steady_clock::now() < deadline) {
            // Work that does arrive is run at once, because the request may need it to get as far
            // as the gate.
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
    // Both vaults are built from the storage above, so they must stay declared after it.
    QuelvoDeviceApprovalVault deviceVault{storage};
    QuelvoOrganizationVault organizationVault{storage};
    QuelvoOrganizationBinding binding{QuelvoOrganizationBinding::Kind::teams, team};
    std::optional<Url> pairingServer;
    std::optional<Url> organizationServer;
    RecordingBrowser browser;
    int pagesOpened = 0;
    std::unique_ptr<Coordinator> coordinator;
};

}  // namespace quelvo::coordinator_test
