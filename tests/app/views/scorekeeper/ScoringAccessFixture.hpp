#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/views/ViewProbe.hpp"
#include "app/views/scorekeeper/WebViewProbe.hpp"
#include "organization/OrganizationFixtures.hpp"
#include "organization/QuelvoOrganizationVault.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/QuelvoDeviceApprovalVault.hpp"
#include "relay/RelayFixtures.hpp"
#include "scoring/ScoringFixtures.hpp"
#include "scoring/ScoringServiceStandIn.hpp"
#include "web/ScorekeeperCoordination.hpp"

namespace quelvo::view_test {

// The real scoring coordinator on the main loop for the views over it: the scoring and pairing
// services played by the stand-in, this computer's approval for `scopeID` saved in the real
// secret store, the browser's pages kept off the network.
class ScoringAccessFixture : public peers::SecretStoreTest {
  protected:
    // Used for the service's reply, the saved approval and its removal, so the three always speak
    // of the same scope.
    static constexpr const char* scopeID = "north-1";

    static void SetUpTestSuite() {
        // This function hides the base's one of the same name, and GoogleTest calls just this one,
        // so the base's setup must be called by hand.
        peers::SecretStoreTest::SetUpTestSuite();
        startGtk();
    }
    explicit ScoringAccessFixture(const std::string& keyringService)
        : storage(serviceName(keyringService)) {}

    void saveDeviceApproval() {
        service.http.on("POST", "/v2/devices/status",
                        peers::StandInReply::json(testing::deviceActiveReply(scopeID).dump()));
        vault.save({service.http.origin(),
                    scopeID,
                    testing::relayDeviceID,
                    {QuelvoDeviceCapability::scorekeeping},
                    Secret(testing::relayDeviceToken)});
    }
    void makeScoring(const InfoDictionary& info) {
        // The network session is restricted directly after construction, before a test can open a
        // page. On a second call the new coordinator is built before the old one is destroyed.
        scoring = std::make_unique<ScorekeeperCoordination>(
            info, preferences, main, websiteData.path().string(),
            QuelvoScoringCoordinator::standardDependencies(transport, main, storage, clock));
        keepOnLoopback(scoring->browser().networkSession());
    }
    // Removes the local side alone; the service goes on answering that the device is active.
    void forgetDeviceApproval() { vault.forget(*Url::parse(service.http.origin()), scopeID); }

    // This computer's organization approval for `binding`, and the service's answer to its
    // status checks.
    void saveOrganizationApproval(const QuelvoOrganizationBinding& binding) {
        // The device id and the two capabilities match what `answerOrganizationConnected` has the
        // service report.
        organizationVault.save(QuelvoOrganizationCredential::make(
            *Url::parse(service.http.origin()), binding, testing::relayDeviceID,
            {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::scorekeeping},
            Secret(std::string(organization::deviceTokenPrefix) + testing::relayTokenBody)));
    }
    // Takes any reply, so a test can also play a failing or refusing service.
    void answerOrganizationStatus(peers::StandInReply reply) {
        service.http.on("POST", organizationPath("device/status"), std::move(reply));
    }
    void answerOrganizationConnected(const QuelvoOrganizationBinding& binding) {
        answerOrganizationStatus(
            peers::StandInReply::json(testing::connectedStatusReply(testing::relayDeviceID, binding,
                                                                    {"games.read", "scorekeeping"})
                                          .dump()));
    }
    void forgetOrganizationApproval(const QuelvoOrganizationBinding& binding) {
        organizationVault.forget(*Url::parse(service.http.origin()), binding);
    }
    static std::string organizationPath(const std::string& function) {
        // Joined without a separator, so `function` is given as `device/status`, with no leading
        // slash.
        return testing::ScoringServiceStandIn::organizationPrefix + function;
    }

    // In milliseconds: 1772366400000 / 1000 = 1772366400, the seconds that `clock` is set to.
    testing::ScoringServiceStandIn service{1772366400000.0};
    GLibMainExecutor main;
    // The stand-in's leases count from the same instant.
    ManualWallClock clock{WallTime{std::chrono::seconds(1772366400)}};
    HttpsTransport transport{HttpsTransport::Configuration{service.http.caCertificatePath()}};
    KeychainRelayCredentialStorage storage;
    QuelvoDeviceApprovalVault vault{storage};
    QuelvoOrganizationVault organizationVault{storage};
    InMemoryDefaultsStore preferences;
    peers::TemporaryFolder websiteData;
    // Declared last so that it is destroyed first, before the transport, executor, storage and
    // clock handed to it.
    std::unique_ptr<ScorekeeperCoordination> scoring;
};

}  // namespace quelvo::view_test
