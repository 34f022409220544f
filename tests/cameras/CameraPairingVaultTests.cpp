/*
 * Tests the store that keeps the computer's identity key and its list of trusted phones in the
 * keychain. Both entries lie under one service name, as "identity" and "peers", and the tests read
 * or plant them directly to compare them with what the vault reports. Each call of the fixture's
 * vault() builds a new object, so whatever a later call finds has come through the keychain.
 */
#include "cameras/CameraPairingVault.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CryptoFailure.hpp"
#include "base/JsonError.hpp"
#include "cameras/CameraPairing.hpp"
#include "peers/SecretStoreTest.hpp"

namespace quelvo {
namespace {

// The private key is 32 equal bytes, so a seed gives the same phone each time it is used.
Bytes phoneKey(std::uint8_t seed) {
    return Ed25519PrivateKey::fromRaw(Bytes(32, seed)).publicKey();
}

class CameraPairingVaultTest : public peers::SecretStoreTest {
  protected:
    void SetUp() override { service = serviceName("cameras"); }
    // Entries in the keychain outlive the fixture, so both are removed, whether or not the test
    // wrote them.
    void TearDown() override {
        keychain.remove(service, "identity");
        keychain.remove(service, "peers");
    }
    CameraPairingVault vault() const { return CameraPairingVault(keychain, service); }
    std::optional<std::string> storedPeers() const { return keychain.load(service, "peers"); }

    Keychain keychain;
    std::string service;
};

TEST_F(CameraPairingVaultTest, IdentityIsMadeOnceAndKeptAcrossCalls) {
    EXPECT_FALSE(keychain.load(service, "identity"));
    const Bytes first = vault().identity().publicKey();
    const auto stored = keychain.load(service, "identity");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 32u);
    EXPECT_EQ(vault().identity().publicKey(), first);
}

TEST_F(CameraPairingVaultTest, ADamagedIdentityFailsWithTheKeyErrorAndStays) {
    // The key is one byte short. Replacing it silently would give the computer another identity,
    // so the call must fail and leave the entry alone.
    keychain.save(service, "identity", std::string(31, 'k'));
    try {
        vault().identity();
        ADD_FAILURE() << "a 31-byte key was taken";
    } catch (const CodedError<CryptoFailure>& error) {
        EXPECT_EQ(error.code(), CryptoFailure::keyFormat);
    }
    EXPECT_EQ(keychain.load(service, "identity"), std::string(31, 'k'));
}

TEST_F(CameraPairingVaultTest, NoListIsAnEmptyListAndAskingCreatesNothing) {
    EXPECT_FALSE(vault().isTrusted(phoneKey(1)));
    EXPECT_TRUE(vault().peers().empty());
    EXPECT_FALSE(storedPeers());
}

TEST_F(CameraPairingVaultTest, RememberingAgainMovesThePhoneToTheEndWithItsNewName) {
    ASSERT_TRUE(vault().remember(phoneKey(1), "One"));
    ASSERT_TRUE(vault().remember(phoneKey(2), "Two"));
    ASSERT_TRUE(vault().remember(phoneKey(1), "One again\t"));
    // Phones are matched by key and not by name: the old entry of phone 1 goes and a new one is
    // appended, which turns the order 1, 2 into 2, 1. The tab is dropped from the new name.
    const std::vector<CameraPairingVault::Peer> expected = {{phoneKey(2), "Two"},
                                                            {phoneKey(1), "One again"}};
    EXPECT_EQ(vault().peers(), expected);
    EXPECT_EQ(storedPeers(), CameraPairing::encode(expected));
    EXPECT_TRUE(vault().isTrusted(phoneKey(2)));
    const Bytes two = phoneKey(2);
    // The first 31 bytes of a trusted key don't count as that key.
    EXPECT_FALSE(vault().isTrusted(Bytes(two.begin(), two.begin() + 31)));
}

TEST_F(CameraPairingVaultTest, AFullListRefusesANewPhoneUnchangedButTakesAKnownOne) {
    // Seeds 0 to 31 fill the list to its limit of 32.
    for (std::uint8_t i = 0; i < 32; ++i)
        ASSERT_TRUE(vault().remember(phoneKey(i), "Phone " + std::to_string(i)));
    const auto full = storedPeers();
    // A full list is an ordinary result, reported as false; a malformed key throws instead.
    EXPECT_FALSE(vault().remember(phoneKey(200), "Thirty-third"));
    EXPECT_EQ(storedPeers(), full);
    EXPECT_FALSE(vault().isTrusted(phoneKey(200)));

    // A known key replaces its own entry, so the size stays at 32. Phone 0 moves to the back,
    // which leaves phone 1 in front.
    ASSERT_TRUE(vault().remember(phoneKey(0), "First, again"));
    const auto peers = vault().peers();
    ASSERT_EQ(peers.size(), 32u);
    EXPECT_EQ(peers.back(), (CameraPairingVault::Peer{phoneKey(0), "First, again"}));
    EXPECT_EQ(peers.front().key, phoneKey(1));
}

TEST_F(CameraPairingVaultTest, RefusesAKeyOfAnotherLengthWithoutWriting) {
    try {
        vault().remember(Bytes(31, 1), "Short");
        ADD_FAILURE() << "a 31-byte key was remembered";
    } catch (const CodedError<CameraPairingError>& error) {
        EXPECT_EQ(error.code(), CameraPairingError::invalid);
    }
    EXPECT_FALSE(storedPeers());
}

TEST_F(CameraPairingVaultTest, StoresTheCleanedFirstSixtyCharactersOfAName) {
    // Dropping comes before cutting. In the other order the leading format character would use up
    // one of the sixty places and leave 59 letters.
    ASSERT_TRUE(vault().remember(phoneKey(3), "\u200d" + std::string(70, 'n')));
    EXPECT_EQ(vault().peers().at(0).name, std::string(60, 'n'));
}

TEST_F(CameraPairingVaultTest, ForgettingEmptiesTheListAndKeepsTheIdentity) {
    const Bytes identity = vault().identity().publicKey();
    ASSERT_TRUE(vault().remember(phoneKey(4), "Four"));
    vault().forgetAll();
    // The entry is overwritten with an empty list and not removed.
    EXPECT_EQ(storedPeers(), "[]");
    EXPECT_FALSE(vault().isTrusted(phoneKey(4)));
    EXPECT_TRUE(vault().peers().empty());
    EXPECT_EQ(vault().identity().publicKey(), identity);
}

TEST_F(CameraPairingVaultTest, AListThatDoesNotDecodeFailsWithTheDecodingError) {
    for (const std::string& damaged : {std::string("{\"key\":1}"), std::string("not json"),
                                       std::string("[{\"key\":\"AAA\",\"name\":\"x\"}]")}) {
        keychain.save(service, "peers", damaged);
        EXPECT_THROW(vault().isTrusted(phoneKey(5)), JsonError) << damaged;
        // remember() fails while reading the old list, before it writes. Treating the damaged text
        // as an empty list would overwrite it.
        EXPECT_THROW(vault().remember(phoneKey(5), "Five"), JsonError);
        EXPECT_EQ(storedPeers(), damaged);
    }
}

TEST(CameraPairingVaultStorage, ALockedOrMissingStoreIsAStorageError) {
    // The work runs in a separate process and reports by its returned text: each mismatch names
    // itself there.
    peers::expectInFreshProcess([] {
        peers::SecretStoreSession session(
            peers::SecretStoreSession::Daemons::busWithoutSecretService);
        const Keychain keychain(std::chrono::milliseconds(3000));
        const CameraPairingVault vault(keychain, "org.zorvanta.Quelvo.test.cameras.nostore");
        try {
            // This must throw and not return false, because false is also the answer for an
            // unknown phone and would hide the unreachable store.
            vault.isTrusted(Bytes(32, 1));
            return std::string("a missing store read as no list");
        } catch (const CodedError<CameraPairingError>& error) {
            if (error.code() != CameraPairingError::storage) return std::string("wrong case");
            if (std::string(error.what()) != "Could not access camera pairing in the keyring.")
                return std::string("wrong text");
        }
        return std::string();
    });
}

}  // namespace
}  // namespace quelvo
