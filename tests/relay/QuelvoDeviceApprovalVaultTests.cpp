/*
 * Checks the rules an approval must meet when it is made, and how the vault replaces, finds and
 * refuses stored ones. The tests hold the same storage as the vault, so they can write a record
 * past it and see what load() makes of that.
 */
#include "relay/QuelvoDeviceApprovalVault.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "RelayFixtures.hpp"
#include "base/JsonWriter.hpp"
#include "peers/SecretStoreTest.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo {
namespace {

using Capability = QuelvoDeviceCapability;
using testing::failsAsInvalidCredential;
using testing::relayDeviceID;
using testing::relayDeviceToken;

const Url server = *Url::parse("https://Score.example.test:443/");

QuelvoDeviceApproval approval(std::vector<Capability> capabilities = {Capability::scorekeeping},
                              std::string token = relayDeviceToken) {
    return QuelvoDeviceApproval::make(server, "north-1", relayDeviceID, std::move(capabilities),
                                      Secret(std::move(token)));
}

TEST(QuelvoDeviceApproval, HoldsItsCapabilitiesAndTokenToTheirRules) {
    EXPECT_EQ(approval().serverOrigin, "https://score.example.test");
    EXPECT_NO_THROW(approval({Capability::broadcast, Capability::scorekeeping}));
    EXPECT_TRUE(failsAsInvalidCredential([] { approval({}); }));
    EXPECT_TRUE(failsAsInvalidCredential([] {
        approval({Capability::broadcast, Capability::broadcast});
    }));
    // One character missing at the front, one too many at the end, and a proper body behind
    // another prefix.
    for (const std::string& token :
         {relayDeviceToken.substr(1), relayDeviceToken + "x", "xyz_" + testing::relayTokenBody}) {
        EXPECT_TRUE(failsAsInvalidCredential([&] { approval({Capability::scorekeeping}, token); }))
            << token;
    }
    std::ostringstream printed;
    printed << approval();
    EXPECT_EQ(printed.str(),
              "QuelvoDeviceApproval(deviceID: A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D, token: "
              "[redacted])");
}

class QuelvoDeviceApprovalVaultTest : public peers::SecretStoreTest {
  protected:
    void TearDown() override { vault.forget(server, "north-1"); }

    KeychainRelayCredentialStorage storage{serviceName("approvals")};
    QuelvoDeviceApprovalVault vault{storage};
    // Must equal the key the vault derives from server, or the record written directly below would
    // not be the one load() reads.
    const std::string key = QuelvoDeviceApprovalVault::key("https://score.example.test", "north-1");
};

TEST_F(QuelvoDeviceApprovalVaultTest, ASecondSaveReplacesAndAnUnknownCapabilityStays) {
    vault.save(approval());
    vault.save(approval({Capability::broadcast, Capability::scorekeeping}));
    // The host in other letter case finds the same entry, and it holds the second save's list, not
    // the first's.
    EXPECT_EQ(vault.load(*Url::parse("https://SCORE.example.test"), "north-1")->capabilities,
              (std::vector{Capability::broadcast, Capability::scorekeeping}));

    // Capability has no value for admin, so the record is edited as JSON and written straight to
    // storage.
    nlohmann::json unknown = approval().toJson();
    unknown["capabilities"] = {"scorekeeping", "admin"};
    storage.write(key, writeJson(unknown));
    EXPECT_THROW(vault.load(server, "north-1"), JsonError);
    // A record that cannot be decoded is left as it was, neither deleted nor rewritten.
    EXPECT_EQ(storage.read(key), writeJson(unknown));
    EXPECT_TRUE(failsAsInvalidCredential(
        [&] { vault.load(*Url::parse("https://score.example.test/?x"), "north-1"); }));
}

}  // namespace
}  // namespace quelvo
