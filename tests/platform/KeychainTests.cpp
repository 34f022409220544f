/*
 * Checks that Keychain stores, replaces and removes secrets by service and account, and how it
 * reports a store it cannot use. The KeychainTest cases share one secret store session and remove
 * their own items after each test. The death tests each run in a fresh process with a bus or
 * keyring in the state they need. There the helpers return a text, empty on success, which the
 * callback passes on as its result.
 */
#include "platform/Keychain.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "peers/SecretStoreSession.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

using peers::SecretStoreSession;

// Names of this process and test, so runs in parallel never share an item.
std::string serviceNamed(const std::string& suffix) {
    // The test info is null outside a running test, so this may be called only from within one.
    // With the suffix ".cameras" in process 4242, a test named T gets
    // "org.zorvanta.Quelvo.test.T.4242.cameras".
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return "org.zorvanta.Quelvo.test." + std::string(test->name()) + "." +
           std::to_string(::getpid()) + suffix;
}

// The session is static and lives from before the first test of the suite until after the last.
// The keychain and the list of touched items are made anew for each test.
class KeychainTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { session = new SecretStoreSession(); }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }
    void TearDown() override {
        // Runs after a failed assertion too, so a test that stops early still leaves nothing
        // behind. Many of the listed pairs were never saved or are already gone, so this relies on
        // remove accepting an absent item.
        for (const auto& [service, account] : touched) keychain.remove(service, account);
    }

    // Notes the name with both accounts before anything is saved under it. A test that saves under
    // a further account has to add that pair to the list, or the item outlives the test.
    std::string service(const std::string& suffix = "") {
        const std::string name = serviceNamed(suffix);
        touched.emplace_back(name, "identity");
        touched.emplace_back(name, "peers");
        return name;
    }

    static SecretStoreSession* session;
    Keychain keychain;
    std::vector<std::pair<std::string, std::string>> touched;
};

SecretStoreSession* KeychainTest::session = nullptr;

TEST_F(KeychainTest, KeepsBinaryBytesWhole) {
    const std::string relay = service(".relay-device.v1");
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    // The length is given because a string made from the literal alone would end at its first zero
    // byte and be empty. With the 256 values above, 262 bytes are saved, and the last of them is
    // zero.
    bytes += std::string("\0\0end\0", 6);

    keychain.save(relay, "identity", bytes);
    EXPECT_EQ(keychain.load(relay, "identity"), bytes);

    keychain.save(relay, "peers", "");
    // An empty secret is still an item: it loads as an empty string, not as none.
    EXPECT_EQ(keychain.load(relay, "peers"), std::string());
}

TEST_F(KeychainTest, SavingAgainReplacesTheBytes) {
    const std::string relay = service();
    keychain.save(relay, "identity", "first");
    keychain.save(relay, "identity", "second, longer than the first");
    EXPECT_EQ(keychain.load(relay, "identity"), "second, longer than the first");

    // One item was replaced, not a second one added: after one removal nothing is left.
    keychain.remove(relay, "identity");
    EXPECT_EQ(keychain.load(relay, "identity"), std::nullopt);
}

TEST_F(KeychainTest, AnAbsentItemLoadsAsNoneAndRemovesWithoutFailure) {
    const std::string relay = service();
    EXPECT_EQ(keychain.load(relay, "identity"), std::nullopt);
    EXPECT_NO_THROW(keychain.remove(relay, "identity"));

    keychain.save(relay, "identity", "x");
    keychain.remove(relay, "identity");
    EXPECT_EQ(keychain.load(relay, "identity"), std::nullopt);
    EXPECT_NO_THROW(keychain.remove(relay, "identity"));
}

TEST_F(KeychainTest, KeepsServicesAndAccountsApart) {
    const std::string relay = service(".relay-device.v1");
    const std::string cameras = service(".cameras");
    keychain.save(relay, "identity", "relay identity");
    keychain.save(cameras, "identity", "camera identity");
    keychain.save(relay, "peers", "relay peers");

    EXPECT_EQ(keychain.load(relay, "identity"), "relay identity");
    EXPECT_EQ(keychain.load(cameras, "identity"), "camera identity");
    EXPECT_EQ(keychain.load(relay, "peers"), "relay peers");
    EXPECT_EQ(keychain.load(cameras, "peers"), std::nullopt);

    // Removes one pair only; the same account under the other service must stay, as must that
    // service's second account.
    keychain.remove(cameras, "identity");
    EXPECT_EQ(keychain.load(relay, "identity"), "relay identity");
    EXPECT_EQ(keychain.load(relay, "peers"), "relay peers");
}

TEST_F(KeychainTest, RefusesNamesThatAreNotText) {
    const std::string relay = service();
    // The first name is not valid UTF-8. The second is valid but has a zero byte inside, and its
    // length of 3 keeps the "b" that a C string would lose.
    for (const std::string& account : {std::string("\xff\xfe"), std::string("a\0b", 3)}) {
        try {
            keychain.save(relay, account, "secret bytes");
            FAIL() << "saved under an account that is not text";
        } catch (const KeychainError& error) {
            EXPECT_EQ(error.code(), KeychainErrorCode::failed);
            // Error texts may end up in logs, so the bytes being saved must not appear in them.
            EXPECT_EQ(std::string(error.what()).find("secret bytes"), std::string::npos);
        }
    }
}

using peers::expectInFreshProcess;

const char* codeName(KeychainErrorCode code) {
    switch (code) {
        case KeychainErrorCode::locked:
            return "locked";
        case KeychainErrorCode::unavailable:
            return "unavailable";
        case KeychainErrorCode::failed:
            return "failed";
    }
    return "?";
}

// Empty when `call` throws a KeychainError with `expected` and a text free of `secret`.
std::string expectKeychainError(const std::string& what, KeychainErrorCode expected,
                                const std::string& secret, const std::function<void()>& call) {
    // Only a KeychainError is caught; an exception of another type passes through to the caller.
    try {
        call();
    } catch (const KeychainError& error) {
        if (error.code() != expected) {
            return what + " gave " + codeName(error.code()) + ": " + error.what();
        }
        // An empty secret is skipped, because find reports an empty text at position 0 of any
        // string and the check would fail each time.
        if (!secret.empty() && std::string(error.what()).find(secret) != std::string::npos) {
            return what + " showed the secret in its error";
        }
        return {};
    }
    return what + " did not fail";
}

// Empty when load, save and remove all fail as unavailable.
std::string expectEveryCallUnavailable() {
    const Keychain keychain;
    const std::string service = "org.zorvanta.Quelvo.test.unreachable";
    // Each later call is tried only while the earlier ones behaved, so the text returned is that
    // of the first failure.
    std::string failure = expectKeychainError("load", KeychainErrorCode::unavailable, "",
                                              [&] { keychain.load(service, "identity"); });
    if (failure.empty()) {
        failure = expectKeychainError("save", KeychainErrorCode::unavailable, "hunter2",
                                      [&] { keychain.save(service, "identity", "hunter2"); });
    }
    if (failure.empty()) {
        failure = expectKeychainError("remove", KeychainErrorCode::unavailable, "",
                                      [&] { keychain.remove(service, "identity"); });
    }
    return failure;
}

TEST(KeychainDeathTest, AnUnreachableSessionBusIsUnavailableNotAbsent) {
    expectInFreshProcess([] {
        peers::TemporaryFolder folder;
        // Nothing is created at this path, so the address is well formed but leads to no socket.
        // It is set before the Keychain is made, and the folder outlives the calls.
        const std::string deadBus = "unix:path=" + (folder.path() / "no-bus").string();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", deadBus.c_str(), 1);
        return expectEveryCallUnavailable();
    });
}

TEST(KeychainDeathTest, ABusWithoutASecretServiceIsUnavailableNotAbsent) {
    expectInFreshProcess([] {
        // The session must stay in scope until the checks have returned, as they need its bus
        // running.
        SecretStoreSession bus(SecretStoreSession::Daemons::busWithoutSecretService);
        return expectEveryCallUnavailable();
    });
}

TEST(KeychainDeathTest, ALockedKeyringIsReportedAsLockedWithoutAPrompt) {
    expectInFreshProcess([] {
        // A keyring of this process alone, so locking it disturbs no test running beside it.
        SecretStoreSession session(SecretStoreSession::Daemons::startOwn);
        const Keychain keychain;
        const std::string service = "org.zorvanta.Quelvo.relay-device.v1";
        // Saved while the keyring is open, so that the load below meets an item that exists but is
        // locked, and there is a known value to compare at the end.
        keychain.save(service, "identity", "stored before locking");

        session.lockDefaultKeyring();
        std::string failure = expectKeychainError("load", KeychainErrorCode::locked, "",
                                                  [&] { keychain.load(service, "identity"); });
        if (failure.empty()) {
            failure = expectKeychainError("save", KeychainErrorCode::locked, "replacement", [&] {
                keychain.save(service, "identity", "replacement");
            });
        }
        if (failure.empty()) {
            failure = expectKeychainError("remove", KeychainErrorCode::locked, "",
                                          [&] { keychain.remove(service, "identity"); });
        }
        if (!failure.empty()) return failure;

        // Nothing changed while it was locked, and unlocking is seen by the next call.
        session.unlockDefaultKeyring();
        // A lost item is caught as well, since an empty optional differs from any string.
        if (keychain.load(service, "identity") != "stored before locking") {
            return std::string("the item changed while the keyring was locked");
        }
        // The lambda names no return type, so each return has to give a std::string; a bare
        // literal would not compile beside them.
        return std::string();
    });
}

}  // namespace
}  // namespace quelvo
