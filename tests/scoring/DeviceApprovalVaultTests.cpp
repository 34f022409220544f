/*
 * Checks that a device approval saved to the secret store comes back for the same server origin
 * and scope, and that unfit items are refused. The tests reach the store in two ways: through the
 * vault, which applies its checks, and directly through the storage, under a key the vault
 * computes, to plant items the vault is then asked to load.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/JsonError.hpp"
#include "peers/SecretStoreTest.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/QuelvoDeviceApprovalVault.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "relay/RelaySettings.hpp"

namespace quelvo {
namespace {

const Uuid deviceID = *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");
const Url server = *Url::parse("https://score.example.test");
// The device-token form: the prefix and 43 characters of the token alphabet.
const std::string deviceToken =
    std::string(relay::deviceTokenPrefix) + "device-token" + std::string(31, 'x');

class DeviceApprovalVaultTest : public peers::SecretStoreTest {
  protected:
    // Clears both scopes the tests use, also after a failed assertion. The second goes straight
    // through the storage, because a test leaves an unfit item there.
    void TearDown() override {
        vault.forget(server, "north-1");
        storage.remove(QuelvoDeviceApprovalVault::key("https://score.example.test", "south-2"));
    }
    QuelvoDeviceApproval approval(std::string scope = "north-1") const {
        return {"https://score.example.test",
                std::move(scope),
                deviceID,
                {QuelvoDeviceCapability::scorekeeping},
                Secret(deviceToken)};
    }

    // Has to stand before the vault, which is constructed from it: members are initialised in the
    // order they are declared.
    KeychainRelayCredentialStorage storage{serviceName("device-approvals")};
    QuelvoDeviceApprovalVault vault{storage};
};

TEST_F(DeviceApprovalVaultTest, KeepsOneApprovalPerOriginAndScope) {
    EXPECT_FALSE(vault.load(server, "north-1").has_value());
    vault.save(approval());
    // Upper case, the default port and a trailing slash still name the same origin, so this finds
    // the item saved above.
    const auto loaded = vault.load(*Url::parse("HTTPS://Score.Example.Test:443/"), "north-1");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->token.reveal(), deviceToken);
    EXPECT_TRUE(loaded->holds(QuelvoDeviceCapability::scorekeeping));
    EXPECT_FALSE(vault.load(server, "south-2").has_value());
    std::ostringstream description;
    description << *loaded;
    // Printing an approval must not give away its token; the text searched for is part of the test
    // token.
    EXPECT_EQ(description.str().find("device-token"), std::string::npos);
}

TEST_F(DeviceApprovalVaultTest, RefusesAnItemThatIsDamagedOrNamesAnotherScope) {
    EXPECT_THROW(vault.load(*Url::parse("http://score.example.test"), "north-1"),
                 RelayDeviceVaultError);
    const std::string key = QuelvoDeviceApprovalVault::key("https://score.example.test", "south-2");
    storage.write(key, "{\"serverOrigin\":");
    EXPECT_THROW(vault.load(server, "south-2"), JsonError);
    // This item is well formed but names north-1 under the key of south-2, so it parses and fails
    // the vault's own check instead.
    storage.write(key, approval("north-1").toJson().dump());
    EXPECT_THROW(vault.load(server, "south-2"), RelayDeviceVaultError);
    // Refused items stay where they are.
    EXPECT_TRUE(storage.read(key).has_value());

    QuelvoDeviceApproval empty = approval();
    empty.capabilities.clear();
    EXPECT_THROW(vault.save(empty), RelayDeviceVaultError);
    EXPECT_FALSE(vault.load(server, "north-1").has_value());
}

}  // namespace
}  // namespace quelvo
