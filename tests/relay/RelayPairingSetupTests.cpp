/*
 * Checks how a build's settings decide whether it can pair and with which server. The
 * configuration is read from the info dictionary, the preferences keep the scope last used with a
 * server, and the setup joins both with the vault into a model. Without the switch that model gets
 * no client; with it, the client's origin must match the configured one before the remembered
 * scope is restored. A separate operator configuration builds on the same keys. Absent settings
 * give no result, while wrong ones throw.
 */
#include "relay/RelayPairingSetup.hpp"

#include <gtest/gtest.h>

#include "RelayFixtures.hpp"
#include "base/Sha256.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/HTTPSRelayPairingClient.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayOperatorConfiguration.hpp"
#include "relay/RelayPairingConfiguration.hpp"
#include "relay/RelayPairingPreferences.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::failsAsInvalidCredential;
using Kind = RelayPairingModel::State::Kind;

// False means that nothing was thrown or that the failure had another code. An exception of
// another type passes through and fails the test.
bool invalidConfiguration(const std::function<void()>& call) {
    try {
        call();
        return false;
    } catch (const RelayPairingSetupFailure& failure) {
        return failure.code() == RelayPairingSetupError::invalidConfiguration;
    }
}

InfoDictionary info(json object) {
    return InfoDictionary(std::move(object));
}

TEST(RelayPairingConfiguration, TheSwitchIsAbsentFalseTrueOrWrong) {
    EXPECT_EQ(RelayPairingConfiguration::read(info(json::object())), std::nullopt);
    // With the switch off the origin is not judged, so the number 7 does no harm.
    EXPECT_EQ(RelayPairingConfiguration::read(
                  info({{"QuelvoRelayPairingEnabled", false}, {"QuelvoRelayControlOrigin", 7}})),
              std::nullopt);
    EXPECT_TRUE(invalidConfiguration([] {
        // The switch must be a JSON boolean. A string or a number is an error, not a way to say
        // on.
        RelayPairingConfiguration::read(info({{"QuelvoRelayPairingEnabled", "true"}}));
    }));
    EXPECT_TRUE(invalidConfiguration([] {
        RelayPairingConfiguration::read(info({{"QuelvoRelayPairingEnabled", 1}}));
    }));

    const auto enabled = [](json origin) {
        return info({{"QuelvoRelayPairingEnabled", true}, {"QuelvoRelayControlOrigin", origin}});
    };
    // The origin is kept in normal form: scheme and host in lower case, without the default port
    // 443 and the closing slash.
    EXPECT_EQ(
        RelayPairingConfiguration::read(enabled("HTTPS://Pair.Example.TEST:443/"))->server.text(),
        "https://pair.example.test");
    // In turn: a path, a query, plain HTTP, a value that is no string, and text that is no URL.
    for (const json& origin : {json("https://pair.example.test/v1"), json("https://p.test?x"),
                               json("http://pair.example.test"), json(42), json("not a url")}) {
        EXPECT_TRUE(invalidConfiguration([&] { RelayPairingConfiguration::read(enabled(origin)); }))
            << origin;
    }
    // Switched on without an origin is an error, not the same as switched off.
    EXPECT_TRUE(invalidConfiguration([] {
        RelayPairingConfiguration::read(info({{"QuelvoRelayPairingEnabled", true}}));
    }));
}

TEST(RelayPairingPreferences, KeepsOneValidScopePerServerOrigin) {
    InMemoryDefaultsStore defaults;
    const RelayPairingPreferences first(*Url::parse("https://Pair.example.test:443/"), defaults);
    // The hash is taken over the normalized origin, so both spellings of the server share one key.
    EXPECT_EQ(first.key(), "quelvo.relay.scope.v1." + sha256Hex("https://pair.example.test"));
    // The prefix has 22 characters and a SHA-256 in hexadecimal has 64, together 86.
    EXPECT_EQ(first.key().size(), 86u);
    const RelayPairingPreferences same(*Url::parse("https://pair.example.test"), defaults);
    const RelayPairingPreferences other(*Url::parse("https://other.example.test"), defaults);
    EXPECT_EQ(same.key(), first.key());
    EXPECT_NE(other.key(), first.key());

    first.remember("kestrels");
    // The value comes from the shared defaults: `same` sees what `first` wrote.
    EXPECT_EQ(same.scopeID(), "kestrels");
    EXPECT_EQ(other.scopeID(), std::nullopt);
    // A scope that is too long, an empty one and none at all each remove the stored value; the
    // earlier scope must not survive.
    for (const std::optional<std::string>& removing :
         {std::optional<std::string>(std::string(129, 's')), std::optional<std::string>(""),
          std::optional<std::string>(std::nullopt)}) {
        // Stored anew in each round, since otherwise the later rounds would have nothing to
        // remove.
        first.remember("kestrels");
        first.remember(removing);
        EXPECT_EQ(defaults.stringValue(first.key()), std::nullopt);
    }
    // Written past remember() to show that reading checks the value as well.
    defaults.setString(first.key(), "not valid!");
    EXPECT_EQ(first.scopeID(), std::nullopt);
    EXPECT_TRUE(failsAsInvalidCredential(
        [&] { RelayPairingPreferences(*Url::parse("http://pair.example.test"), defaults); }));
}

// Nothing is sent: the setup only reads where the client points.
class RelayPairingSetupTest : public peers::SecretStoreTest {
  protected:
    // An empty clientServer gives the client the server that the setup asks for. Any other value
    // makes a client that points elsewhere, to test the comparison of origins.
    std::unique_ptr<RelayPairingModel> make(const InfoDictionary& build,
                                            const std::string& clientServer = "") {
        return RelayPairingSetup::makeModel(build, defaults, vault, clock, [&](const Url& server) {
            // Counted so that a test can prove the factory was not called.
            ++clientsMade;
            return std::make_unique<HTTPSRelayPairingClient>(
                clientServer.empty() ? server : *Url::parse(clientServer),
                RelayPairingExchange::defaultExchange(transport, executor));
        });
    }

    const InfoDictionary enabled = info(
        {{"QuelvoRelayPairingEnabled", true}, {"QuelvoRelayControlOrigin", "https://pair.test"}});
    // Uses the same origin and scope under which the restore test saves its credential.
    void TearDown() override { vault.forget(*Url::parse("https://pair.test"), "kestrels"); }

    InMemoryDefaultsStore defaults;
    ManualExecutor executor;
    HttpsTransport transport;
    KeychainRelayCredentialStorage storage{serviceName("setup")};
    RelayDeviceVault vault{storage};
    ManualWallClock clock{testing::relayNow};
    int clientsMade = 0;
};

TEST_F(RelayPairingSetupTest, WithoutTheSwitchTheModelHasNoClient) {
    // The origin of 3 would be an error with the switch on; without the switch it is not looked
    // at.
    EXPECT_EQ(make(info({{"QuelvoRelayControlOrigin", 3}}))->state().kind, Kind::unavailable);
    EXPECT_EQ(clientsMade, 0);
    EXPECT_TRUE(invalidConfiguration([&] { make(info({{"QuelvoRelayPairingEnabled", "yes"}})); }));
}

TEST_F(RelayPairingSetupTest, RestoresTheRememberedScopeAndRefusesAClientOfAnotherOrigin) {
    const RelayPairingPreferences preferences(*Url::parse("https://pair.test"), defaults);
    preferences.remember("kestrels");
    // Restoring needs both halves: the scope in the preferences and a credential in the vault
    // under the same origin and scope.
    vault.save(RelayDeviceCredential(
                   *Url::parse("https://pair.test"), "kestrels", testing::relayDeviceID,
                   testing::relayNow + std::chrono::hours(1), Secret(testing::relayDeviceToken)),
               testing::relayNow);
    const auto model = make(enabled);
    EXPECT_EQ(model->state().kind, Kind::connected);
    // After a restore the text is the scope's identifier, as the saved approval brings no
    // confirmed label.
    EXPECT_EQ(model->state().text, "kestrels");

    // Nothing saved for the remembered scope: idle, and the scope is forgotten.
    vault.forget(*Url::parse("https://pair.test"), "kestrels");
    // The model finds nothing and reports an empty scope, which the setup passes on to the
    // preferences. That clears them.
    EXPECT_EQ(make(enabled)->state().kind, Kind::idle);
    EXPECT_EQ(preferences.scopeID(), std::nullopt);

    EXPECT_TRUE(invalidConfiguration([&] { make(enabled, "https://elsewhere.test"); }));
    // Origins are compared in normal form, so upper case, port 443 and a closing slash make no
    // difference.
    EXPECT_NO_THROW(make(enabled, "https://PAIR.test:443/"));
}

// Starts from a complete valid build and overwrites the given keys, so a test case names just the
// value it changes.
InfoDictionary pairingTestBuild(json changes = json::object()) {
    json build = {{"QuelvoRelayOperatorTestEnabled", true},
                  {"CFBundleIdentifier", std::string(relay::pairingTestBundleIdentifier)},
                  {"QuelvoRelayPairingEnabled", true},
                  {"QuelvoRelayControlOrigin", std::string(relay::productionPairingOrigin)}};
    build.update(changes);
    return info(build);
}

TEST(RelayOperatorConfiguration, ExistsOnlyInThePairingTestBuildAtTheProductionOrigin) {
    const auto read = RelayOperatorConfiguration::read(pairingTestBuild());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->code, "40619");
    EXPECT_EQ(read->maximumSeconds, 840);
    EXPECT_EQ(read->scopeID, relay::relayTestScopeID);
    EXPECT_EQ(read->contribution.control().text(), relay::productionPairingOrigin);
    EXPECT_EQ(read->contribution.origin(), relay::testRelayIngestOrigin);
    EXPECT_TRUE(read->accepts("40619"));
    // The code must match exactly: spaces are not trimmed and a shorter beginning is not enough.
    for (const char* near : {" 40619", "40619 ", "4061", "40618"}) {
        EXPECT_FALSE(read->accepts(near)) << near;
    }

    const std::string production(relay::productionPairingOrigin);
    std::string shouting = production;
    std::transform(shouting.begin(), shouting.end(), shouting.begin(), ::toupper);
    // Three other spellings of the production origin, all equal to it once normalized.
    for (const std::string& written : {shouting, production + ":443", production + "/"}) {
        EXPECT_TRUE(RelayOperatorConfiguration::read(
            pairingTestBuild({{"QuelvoRelayControlOrigin", written}})))
            << written;
    }

    // Without the operator switch the other keys are not judged, so the unknown bundle identifier
    // gives no result and no error.
    EXPECT_EQ(RelayOperatorConfiguration::read(info({{"CFBundleIdentifier", "x"}})), std::nullopt);
    EXPECT_EQ(RelayOperatorConfiguration::read(
                  pairingTestBuild({{"QuelvoRelayOperatorTestEnabled", false}})),
              std::nullopt);
    // Once the switch is present and not false, each mismatch throws instead of quietly turning
    // the feature off. Even the right host on port 8443 is another origin.
    for (const json& change : {json{{"QuelvoRelayOperatorTestEnabled", "true"}},
                               json{{"CFBundleIdentifier", "invalid.zorvanta.quelvo.mac"}},
                               json{{"QuelvoRelayPairingEnabled", false}},
                               json{{"QuelvoRelayControlOrigin", production + ":8443"}},
                               json{{"QuelvoRelayControlOrigin", "https://pair.other.invalid"}}}) {
        EXPECT_TRUE(invalidConfiguration([&] {
            RelayOperatorConfiguration::read(pairingTestBuild(change));
        })) << change;
    }
}

}  // namespace
}  // namespace quelvo
