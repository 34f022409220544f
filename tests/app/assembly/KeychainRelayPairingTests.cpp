#include "assembly/KeychainRelayPairing.hpp"

#include <gtest/gtest.h>

#include "StandInRelayPairing.hpp"
#include "base/JsonWriter.hpp"
#include "peers/SecretStoreTest.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayPairingPreferences.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Kind = RelayPairingModel::State::Kind;

const std::string scope = "kestrels";

class KeychainRelayPairingTest : public peers::SecretStoreTest {
  protected:
    // Secret store entries outlive the fixture, so the credential is removed here. The destructor
    // body runs before the members go, so the vault and its credentials still exist.
    ~KeychainRelayPairingTest() override { vault.forget(server, scope); }

    std::unique_ptr<RelayPairingModel> model(const json& info) { return parts.model(info); }
    json enabled() const { return parts.enabled(); }
    // Runs the start on the manual executor until it completes. The outcome itself is dropped,
    // since the tests judge the model's state. A timeout leaves only this helper, not the calling
    // test.
    void start(RelayPairingModel& pairing, const std::string& name) {
        bool done = false;
        spawn(parts.main, pairing.start(name), [&](Outcome<void>) { done = true; });
        ASSERT_TRUE(parts.main.runUntil([&] { return done; }, 20s));
    }

    testing::StandInRelayPairing parts{serviceName("device-approval")};
    peers::HttpsStandIn& standIn = parts.standIn;
    RelayDeviceVault vault{parts.credentials};
    const Url server = *Url::parse(standIn.origin());
};

TEST_F(KeychainRelayPairingTest, ABuildWithoutUsablePairingShowsItUnavailable) {
    const std::vector<std::pair<const char*, json>> builds = {
        {"no switch", json::object()},
        {"switched off", {{"QuelvoRelayPairingEnabled", false}}},
        {"switch of another type", {{"QuelvoRelayPairingEnabled", "yes"}}},
        {"no origin", {{"QuelvoRelayPairingEnabled", true}}},
        {"plain http origin",
         {{"QuelvoRelayPairingEnabled", true}, {"QuelvoRelayControlOrigin", "http://relay.test"}}},
        {"origin with a path",
         {{"QuelvoRelayPairingEnabled", true},
          {"QuelvoRelayControlOrigin", standIn.origin() + "/v1"}}},
    };
    for (const auto& [name, info] : builds) {
        const auto pairing = model(info);
        EXPECT_EQ(pairing->state().kind, Kind::unavailable) << name;
        // Starting an unavailable model must complete, change nothing and send nothing.
        start(*pairing, "Booth Laptop");
        EXPECT_EQ(pairing->state().kind, Kind::unavailable) << name;
    }
    EXPECT_TRUE(standIn.requestsTo("/v1/devices/pair").empty());
}

TEST_F(KeychainRelayPairingTest, AnEnabledBuildAsksTheConfiguredServerForACode) {
    const auto pairing = model(enabled());
    EXPECT_EQ(pairing->state().kind, Kind::idle);
    standIn.on("POST", "/v1/devices/pair",
               peers::StandInReply::json(writeJson(testing::devicePairReply())));
    start(*pairing, " Booth Laptop ");
    EXPECT_EQ(pairing->state().kind, Kind::waiting) << pairing->state().text;
    ASSERT_EQ(standIn.requestsTo("/v1/devices/pair").size(), 1u);
    // The spaces around the typed name are gone by the time it is sent.
    EXPECT_EQ(json::parse(standIn.requestsTo("/v1/devices/pair")[0].body)["name"], "Booth Laptop");
}

TEST_F(KeychainRelayPairingTest, TheRememberedApprovalIsBackAtStart) {
    // An approval has two halves, the credential in the vault and the scope in the preferences.
    // Both are saved before the model is made, because its state is read straight after
    // construction.
    vault.save(RelayDeviceCredential(server, scope, testing::relayDeviceID, testing::relayNow + 24h,
                                     Secret(testing::relayDeviceToken)),
               testing::relayNow);
    RelayPairingPreferences(server, parts.defaults).remember(scope);
    const auto pairing = model(enabled());
    EXPECT_EQ(pairing->state().kind, Kind::connected) << pairing->state().text;
    EXPECT_TRUE(pairing->hasSavedApproval());
    EXPECT_EQ(pairing->state().expiresAt, testing::relayNow + 24h);
    // Another server has nothing saved for this computer.
    const auto elsewhere = model({{"QuelvoRelayPairingEnabled", true},
                                  {"QuelvoRelayControlOrigin", "https://relay.invalid"}});
    // Both models share one settings file and one credential store, so only the server's address
    // keeps the approval apart.
    EXPECT_EQ(elsewhere->state().kind, Kind::idle);
}

}  // namespace
}  // namespace quelvo
