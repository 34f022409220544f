/*
 * Checks how device credentials are validated, keyed and kept in the system's secret store. A
 * server address is first normalised to an origin; origin and scope are hashed into the item's
 * key, and the credential is stored under it as JSON. Loading finds the item by that key, then
 * checks its content against the origin, scope and time asked for. The results differ on purpose:
 * none for an absent or expired item, an error for a damaged one or a locked store. The vault
 * tests also read the storage directly, to see what a call left behind.
 */
#include "relay/RelayDeviceVault.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "RelayFixtures.hpp"
#include "base/JsonWriter.hpp"
#include "base/Sha256.hpp"
#include "peers/SecretStoreSession.hpp"
#include "peers/SecretStoreTest.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/QuelvoDeviceApprovalVault.hpp"

namespace quelvo {
namespace {

using testing::failsAsInvalidCredential;
using testing::relayDeviceID;
using testing::relayDeviceToken;
using testing::relayNow;
using testing::relayTokenBody;

// The normalised spelling. Keys are computed from this text, so another spelling here would point
// the tests at a different item.
const std::string origin = "https://pair.example.test";

// Defaults to a valid credential that expires an hour after relayNow. The constructor checks its
// arguments, so passing a bad one makes this call throw.
RelayDeviceCredential credential(const std::string& server = origin, std::string scope = "scope-1",
                                 WallTime expiresAt = relayNow + std::chrono::hours(1),
                                 std::string token = relayDeviceToken) {
    return RelayDeviceCredential(*Url::parse(server), std::move(scope), relayDeviceID, expiresAt,
                                 Secret(std::move(token)));
}

TEST(RelayDeviceVaultOrigin, NormalisesCaseTrailingSlashAndPort443) {
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"HTTPS://Pair.Example.TEST:443/", "https://pair.example.test"},
        {"https://pair.example.test", "https://pair.example.test"},
        {"https://Pair.example.test:8443", "https://pair.example.test:8443"},
    };
    for (const auto& [written, normalised] : accepted) {
        EXPECT_EQ(RelayDeviceVault::origin(*Url::parse(written)), normalised) << written;
    }
    // Anything beyond scheme, host and port is refused, even an empty query or fragment ("?" or
    // "#"). Only a lone trailing slash is tolerated.
    for (const char* refused :
         {"http://pair.example.test", "https://", "https:///", "https://pair.example.test/v1",
          "https://user@pair.example.test", "https://user:pw@pair.example.test",
          "https://pair.example.test?", "https://pair.example.test#", "https://x.test/?a=1",
          "pair.example.test"}) {
        EXPECT_TRUE(failsAsInvalidCredential([&] {
            RelayDeviceVault::origin(*Url::parse(refused));
        })) << refused;
    }
}

TEST(RelayDeviceVaultOrigin, KeysAreOneDigestForEveryWayOfWritingTheOrigin) {
    const std::string key = RelayDeviceVault::key(origin, "scope-1");
    // The separator is part of the hashed text, so changing it would change the key and leave
    // saved items unreachable.
    EXPECT_EQ(key, sha256Hex(origin + "|scope-1"));
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    for (const char* written : {"https://PAIR.example.test", "https://pair.example.test/",
                                "https://pair.example.test:443"}) {
        EXPECT_EQ(credential(written).serverOrigin(), origin) << written;
    }
    // The approval vault puts a prefix before the same digest, so its key never equals the relay
    // vault's for one origin and scope: 17 + 64 = 81 characters.
    EXPECT_EQ(QuelvoDeviceApprovalVault::key(origin, "scope-1"), "quelvo-device-v2-" + key);
    EXPECT_EQ(QuelvoDeviceApprovalVault::key(origin, "scope-1").size(), 81u);
}

TEST(RelayDeviceCredential, HoldsItsScopeAndTokenToTheirForms) {
    // A scope has 1 to 128 characters; dots and spaces are among those refused.
    EXPECT_NO_THROW(credential(origin, std::string(128, 's')));
    for (const std::string& scope :
         {std::string(129, 's'), std::string(), std::string("a.b"), std::string("a b")}) {
        EXPECT_TRUE(failsAsInvalidCredential([&] { credential(origin, scope); })) << scope;
    }
    const std::string prefix(relay::deviceTokenPrefix);
    // Covers a token cut short, one too long, a wrong prefix, and a body with no prefix before it.
    // The last two keep the right length and end in '+' or '/', so only the alphabet refuses them.
    for (const std::string& token :
         {relayDeviceToken.substr(0, 46), relayDeviceToken + "a", "xyz_" + relayTokenBody,
          relayTokenBody + "abcd", prefix + relayTokenBody.substr(1) + "+",
          prefix + relayTokenBody.substr(1) + "/"}) {
        EXPECT_TRUE(failsAsInvalidCredential([&] {
            credential(origin, "scope-1", relayNow + std::chrono::hours(1), token);
        })) << token;
    }
    EXPECT_TRUE(failsAsInvalidCredential([] { credential("http://pair.example.test"); }));
}

TEST(RelayDeviceCredential, DescribesItselfWithoutTokenScopeOrOrigin) {
    std::ostringstream printed;
    printed << credential();
    EXPECT_EQ(printed.str(),
              "RelayDeviceCredential(deviceID: A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D, token: "
              "[redacted])");
}

TEST(RelayDeviceCredential, StoresItsExpiryInSecondsSince2001) {
    const nlohmann::json stored = credential().toJson();
    // The stored number counts from 2001, not 1970: 1,798,003,600 - 978,307,200 = 819,696,400.
    // Reading it as Unix time would put the expiry 31 years too early.
    EXPECT_DOUBLE_EQ(stored["expiresAt"].get<double>(), 1'798'003'600.0 - 978'307'200.0);
    EXPECT_EQ(stored["deviceID"], "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D");
}

// Items under a service name of this test and process, so parallel runs never share one.
class RelayDeviceVaultTest : public peers::SecretStoreTest {
  protected:
    // Runs after failed assertions too, so no item outlives its test. Often the item is already
    // gone, because the test itself forgot it or let it expire.
    void TearDown() override { storage.remove(key); }

    // The vault is built from the storage, and members are constructed in declaration order, so
    // the storage must stay first.
    KeychainRelayCredentialStorage storage{serviceName("relay")};
    RelayDeviceVault vault{storage};
    // Spelled differently from the origin that credential() saves under, so a load succeeds only
    // if both are normalised to the same key.
    const Url written = *Url::parse("https://PAIR.example.test/");
    const std::string key = RelayDeviceVault::key(origin, "scope-1");
};

TEST_F(RelayDeviceVaultTest, SavesLoadsAndForgets) {
    EXPECT_EQ(vault.load(written, "scope-1", relayNow), std::nullopt);
    vault.save(credential(), relayNow);
    const auto loaded = vault.load(written, "scope-1", relayNow);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->toJson(), credential().toJson());
    // The scope is part of the key, so the same server with another scope finds nothing.
    EXPECT_EQ(vault.load(written, "scope-2", relayNow), std::nullopt);

    // A second save replaces the one item.
    vault.save(credential(origin, "scope-1", relayNow + std::chrono::hours(2)), relayNow);
    EXPECT_EQ(vault.load(written, "scope-1", relayNow)->expiresAt(),
              relayNow + std::chrono::hours(2));

    vault.forget(written, "scope-1");
    EXPECT_EQ(storage.read(key), std::nullopt);
    // Forgetting an absent item is not an error, but an address that is no origin still throws,
    // even with nothing to remove.
    EXPECT_NO_THROW(vault.forget(written, "scope-1"));
    EXPECT_TRUE(failsAsInvalidCredential(
        [&] { vault.forget(*Url::parse("https://pair.example.test/x"), "scope-1"); }));
}

TEST_F(RelayDeviceVaultTest, AnExpiredCredentialIsNeverSavedAndIsRemovedOnLoad) {
    const WallTime expiresAt = relayNow + std::chrono::minutes(5);
    // The moment of expiry already counts as expired, so saving at exactly expiresAt is refused
    // and nothing is written.
    EXPECT_TRUE(failsAsInvalidCredential(
        [&] { vault.save(credential(origin, "scope-1", expiresAt), expiresAt); }));
    EXPECT_EQ(storage.read(key), std::nullopt);

    vault.save(credential(origin, "scope-1", expiresAt), relayNow);
    // One millisecond before expiry the credential still loads. At expiry the load gives none and
    // also deletes the item, which the direct read then shows.
    EXPECT_TRUE(vault.load(written, "scope-1", expiresAt - std::chrono::milliseconds(1)));
    EXPECT_EQ(vault.load(written, "scope-1", expiresAt), std::nullopt);
    EXPECT_EQ(storage.read(key), std::nullopt);
}

TEST_F(RelayDeviceVaultTest, ADamagedOrMismatchingItemFailsAndStaysAsItWas) {
    nlohmann::json badToken = credential().toJson();
    badToken["token"] = "qrd_short";
    nlohmann::json endless = credential().toJson();
    // A valid JSON number, but far beyond any time the clock type can hold, so it has to be
    // refused before conversion.
    endless["expiresAt"] = 1e300;
    nlohmann::json missing = credential().toJson();
    missing.erase("deviceID");
    // The flag tells which error is expected: true for JSON that reads well but breaks a rule,
    // false for a JsonError. The first two items are valid credentials of another origin and
    // scope, placed under this key, so load has to compare content and not rely on the key.
    const std::vector<std::pair<std::string, bool>> items = {
        {writeJson(credential("https://other.example.test").toJson()), true},
        {writeJson(credential(origin, "scope-2").toJson()), true},
        {writeJson(badToken), true},
        {writeJson(endless), true},
        {writeJson(missing), false},
        {"not json", false},
    };
    for (const auto& [bytes, breaksARule] : items) {
        storage.write(key, bytes);
        if (breaksARule) {
            EXPECT_TRUE(failsAsInvalidCredential([&] { vault.load(written, "scope-1", relayNow); }))
                << bytes;
        } else {
            EXPECT_THROW(vault.load(written, "scope-1", relayNow), JsonError) << bytes;
        }
        // Unlike an expired item, a bad one is left byte for byte as it was.
        EXPECT_EQ(storage.read(key), bytes);
    }
}

TEST(RelayDeviceVaultDeathTest, ALockedKeyringIsAStorageErrorNeverNone) {
    // The callback returns an empty string when all went well, otherwise a sentence naming the
    // step that failed.
    peers::expectInFreshProcess([]() -> std::string {
        peers::SecretStoreSession session(peers::SecretStoreSession::Daemons::startOwn);
        const KeychainRelayCredentialStorage storage;
        const RelayDeviceVault vault(storage);
        const Url server = *Url::parse(origin);
        vault.save(credential(), relayNow);
        // Locked only after the save, so an item exists that the load cannot reach. Answering none
        // here would look the same as never having been approved.
        session.lockDefaultKeyring();
        try {
            vault.load(server, "scope-1", relayNow);
            return "a locked keyring gave an answer";
        } catch (const RelayDeviceVaultError& error) {
            if (error.kind() != RelayDeviceVaultError::Kind::storage) return "not a storage error";
        }
        session.unlockDefaultKeyring();
        // Finding the credential after unlocking proves that the failed load did not remove it.
        if (!vault.load(server, "scope-1", relayNow)) return "the credential was lost";
        vault.forget(server, "scope-1");
        return "";
    });
}

}  // namespace
}  // namespace quelvo
