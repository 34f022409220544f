#include "organization/QuelvoOrganizationVault.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "OrganizationFixtures.hpp"
#include "base/JsonWriter.hpp"
#include "base/Sha256.hpp"
#include "peers/SecretStoreSession.hpp"
#include "peers/SecretStoreTest.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayDeviceVaultError.hpp"

namespace quelvo {
namespace {

using peers::SecretStoreSession;
using testing::credentialFor;
using testing::schoolBinding;
using Kind = QuelvoOrganizationBinding::Kind;

const std::string server = "https://org.example.test";

bool invalidCredential(const std::function<void()>& call) {
    try {
        call();
        return false;
    } catch (const RelayDeviceVaultError& error) {
        return error.kind() == RelayDeviceVaultError::Kind::invalidCredential;
    }
}

TEST(QuelvoOrganizationCredential, NormalisesItsServerAndEnforcesItsRules) {
    const auto credential = credentialFor("HTTPS://Org.Example.TEST:443/");
    EXPECT_EQ(credential.serverOrigin, server);

    using Capability = QuelvoOrganizationCapability;
    const auto make = [](std::string origin, std::vector<Capability> capabilities,
                         std::string token) {
        return [=] {
            QuelvoOrganizationCredential{origin, schoolBinding(), testing::deviceID, capabilities,
                                         Secret(token)}
                .validate();
        };
    };
    const std::vector<Capability> some{Capability::gamesRead};
    EXPECT_NO_THROW(make(server, some, testing::deviceToken)());
    EXPECT_TRUE(invalidCredential(make(server + "/", some, testing::deviceToken)));
    EXPECT_TRUE(invalidCredential(make(server + ":443", some, testing::deviceToken)));
    EXPECT_TRUE(invalidCredential(make("https://Org.example.test", some, testing::deviceToken)));
    EXPECT_TRUE(invalidCredential(make("not a url", some, testing::deviceToken)));
    EXPECT_TRUE(invalidCredential(make(server, {}, testing::deviceToken)));
    EXPECT_TRUE(invalidCredential(
        make(server, {Capability::gamesRead, Capability::youtubeEnd, Capability::gamesRead},
             testing::deviceToken)));
    EXPECT_TRUE(invalidCredential(make(server, some, testing::deviceToken.substr(1))));
    EXPECT_TRUE(invalidCredential(make(server, some, "qoat" + testing::tokenBody)));
    EXPECT_TRUE(invalidCredential([] { credentialFor("http://org.example.test"); }));
}

TEST(QuelvoOrganizationCredential, DescribesItselfWithoutItsToken) {
    const auto credential = credentialFor(server);
    std::ostringstream printed;
    printed << credential;
    EXPECT_EQ(printed.str(),
              "QuelvoOrganizationCredential(device: A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D, token: "
              "[redacted])");
    EXPECT_EQ(printed.str().find(testing::tokenBody), std::string::npos);
}

TEST(QuelvoOrganizationCredential, WritesAllFiveKeysAndReadsThemBack) {
    const auto credential = credentialFor(server);
    const nlohmann::json written = credential.toJson();
    EXPECT_EQ(written["deviceId"], "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D");
    EXPECT_EQ(written["binding"]["resourceId"], testing::schoolResource.lowerText());
    EXPECT_EQ(written["capabilities"], nlohmann::json::array({"games.read", "scorekeeping"}));
    const auto read = decodeJson<QuelvoOrganizationCredential>(writeJson(written), 4096);
    EXPECT_EQ(read.toJson(), written);

    for (const char* key : {"serverOrigin", "binding", "deviceId", "capabilities", "token"}) {
        nlohmann::json missing = written;
        missing.erase(key);
        EXPECT_THROW(decodeJson<QuelvoOrganizationCredential>(writeJson(missing), 4096), JsonError)
            << key;
    }
    nlohmann::json unknown = written;
    unknown["capabilities"].push_back("games.write");
    EXPECT_THROW(decodeJson<QuelvoOrganizationCredential>(writeJson(unknown), 4096), JsonError);
}

TEST(QuelvoOrganizationVault, KeyIsTheDigestOfOriginKindAndLowerCaseIdentifier) {
    EXPECT_EQ(QuelvoOrganizationVault::key(server, schoolBinding()),
              "quelvo-organization-v1-" +
                  sha256Hex(server + "|schools|6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"));
}

// Items under a service name of this test and process, so parallel runs never share one.
class QuelvoOrganizationVaultTest : public peers::SecretStoreTest {
  protected:
    void TearDown() override {
        for (const Kind kind : {Kind::schools, Kind::teams}) {
            storage.remove(QuelvoOrganizationVault::key(server, {kind, testing::schoolResource}));
        }
    }

    std::string keyOf(const QuelvoOrganizationBinding& binding) const {
        return QuelvoOrganizationVault::key(server, binding);
    }

    KeychainRelayCredentialStorage storage{serviceName("vault")};
    QuelvoOrganizationVault vault{storage};
    const Url written = *Url::parse("https://ORG.example.test/");
};

TEST_F(QuelvoOrganizationVaultTest, SavesLoadsAndForgets) {
    const auto credential = credentialFor(server);
    vault.save(credential);
    const auto loaded = vault.load(written, schoolBinding());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->toJson(), credential.toJson());

    // The same identifier as a team is another organization: another key, nothing stored.
    EXPECT_EQ(vault.load(written, {Kind::teams, testing::schoolResource}), std::nullopt);

    // Saving again replaces the one item.
    vault.save(credentialFor(server, schoolBinding(), {QuelvoOrganizationCapability::youtubeEnd}));
    EXPECT_EQ(vault.load(written, schoolBinding())->capabilities,
              std::vector{QuelvoOrganizationCapability::youtubeEnd});

    vault.forget(written, schoolBinding());
    EXPECT_EQ(vault.load(written, schoolBinding()), std::nullopt);
    EXPECT_NO_THROW(vault.forget(written, schoolBinding()));
    EXPECT_TRUE(
        invalidCredential([&] { vault.forget(*Url::parse("http://x.test"), schoolBinding()); }));
}

TEST_F(QuelvoOrganizationVaultTest, AnInvalidCredentialIsNeverWritten) {
    QuelvoOrganizationCredential credential = credentialFor(server);
    credential.serverOrigin = server + ":443";
    EXPECT_TRUE(invalidCredential([&] { vault.save(credential); }));
    credential.serverOrigin = server + "/";
    EXPECT_TRUE(invalidCredential([&] { vault.save(credential); }));
    EXPECT_EQ(storage.read(QuelvoOrganizationVault::key(server + ":443", schoolBinding())),
              std::nullopt);
    EXPECT_EQ(storage.read(QuelvoOrganizationVault::key(server + "/", schoolBinding())),
              std::nullopt);
}

TEST_F(QuelvoOrganizationVaultTest, ADamagedOrMismatchingItemFailsAndStaysAsItWas) {
    const std::string key = keyOf(schoolBinding());
    nlohmann::json otherOrigin = credentialFor("https://other.example.test").toJson();
    nlohmann::json otherBinding =
        credentialFor(server, {Kind::teams, testing::schoolResource}).toJson();
    nlohmann::json badToken = credentialFor(server).toJson();
    badToken["token"] = "qod_short";

    const std::vector<std::pair<std::string, bool>> items = {
        {writeJson(otherOrigin), true},
        {writeJson(otherBinding), true},
        {writeJson(badToken), true},
        {"not json at all", false},
        {R"({"serverOrigin":"https://org.example.test"})", false},
    };
    for (const auto& [bytes, isRuleBreak] : items) {
        storage.write(key, bytes);
        if (isRuleBreak) {
            EXPECT_TRUE(invalidCredential([&] { vault.load(written, schoolBinding()); })) << bytes;
        } else {
            EXPECT_THROW(vault.load(written, schoolBinding()), JsonError) << bytes;
        }
        EXPECT_EQ(storage.read(key), bytes);
    }
    // Forgetting removes it without reading it.
    vault.forget(written, schoolBinding());
    EXPECT_EQ(storage.read(key), std::nullopt);
}

TEST(QuelvoOrganizationVaultDeathTest, ALockedKeyringIsAStorageErrorAndChangesNothing) {
    const auto check = []() -> std::string {
        // A keyring of this process alone, so locking it disturbs no test beside it.
        SecretStoreSession session(SecretStoreSession::Daemons::startOwn);
        const KeychainRelayCredentialStorage storage;
        const QuelvoOrganizationVault vault(storage);
        const auto stored = credentialFor(server);
        vault.save(stored);
        const Url origin = *Url::parse(server);

        session.lockDefaultKeyring();
        const std::vector<std::pair<std::string, std::function<void()>>> calls = {
            {"load", [&] { vault.load(origin, schoolBinding()); }},
            {"save",
             [&] {
                 vault.save(credentialFor(server, schoolBinding(),
                                          {QuelvoOrganizationCapability::youtubeEnd}));
             }},
            {"forget", [&] { vault.forget(origin, schoolBinding()); }},
        };
        for (const auto& [name, call] : calls) {
            try {
                call();
                return name + " succeeded on a locked keyring";
            } catch (const RelayDeviceVaultError& error) {
                if (error.kind() != RelayDeviceVaultError::Kind::storage ||
                    error.storageReason() != KeychainErrorCode::locked) {
                    return name + " gave the wrong error";
                }
            }
        }
        session.unlockDefaultKeyring();
        const auto after = vault.load(origin, schoolBinding());
        if (!after || after->toJson() != stored.toJson()) return "the item changed while locked";
        return "";
    };
    peers::expectInFreshProcess(check);
}

}  // namespace
}  // namespace quelvo
