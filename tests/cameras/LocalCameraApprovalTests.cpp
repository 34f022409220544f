/*
 * Tests a whole approval, from the TCP connection to a usable camera endpoint, against a phone
 * that speaks the protocol over loopback. The approval is a task on main, with its sockets on a
 * network thread and its keychain work on a pool of one worker. Once the hello has passed its
 * checks it calls back with the code and whether the phone is trusted; an untrusted phone then
 * waits for the operator's answer. pair() runs one approval to its end, and answering() plays the
 * operator and records in seen what was shown. The time limit is reached by moving main's clock by
 * hand.
 */
#include "cameras/LocalCameraApproval.hpp"

#include <gtest/gtest.h>

#include <asio/error.hpp>

#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "base/CryptoFailure.hpp"
#include "cameras/CameraPairingError.hpp"
#include "peers/CameraPhonePeer.hpp"
#include "peers/LoopbackTcpPeer.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/IoThreads.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using Approved = LocalCameraApproval::Approved;

// Taken from the phone peer, because both sides must derive the key with the same label or the
// grant would not open.
constexpr const char* label = peers::CameraPhonePeer::keyLabel;
using PhonePeer = peers::CameraPhonePeer;

// Holds the values of the latest callback; a count of zero shows that no code was ever presented.
struct Seen {
    int calls = 0;
    std::string code;
    bool trusted = false;
};

class LocalCameraApprovalTest : public peers::SecretStoreTest {
  protected:
    void TearDown() override {
        // A stopped approval's read of the keychain may still run on the one worker; work
        // posted after it runs after it.
        bool drained = false;
        runOn(
            pool, [] {}, main, [&](Outcome<void>) { drained = true; });
        main.runUntil([&] { return drained; }, 30s);
        // Only after the drain: the identity is created when first asked for, so a late read could
        // put back an entry that had already been removed.
        keychain.remove(service, "identity");
        keychain.remove(service, "peers");
    }

    // Answers at once, from inside the callback, and only for an untrusted phone. The returned
    // function captures this, so it must not outlive the fixture.
    LocalCameraApproval::Verification answering(bool matches) {
        return [this, matches](std::string code, bool trusted, std::function<void(bool)> confirm) {
            ++seen.calls;
            seen.code = code;
            seen.trusted = trusted;
            if (!trusted) confirm(matches);
        };
    }

    // The same stop token goes to the approval and to the loop that runs it. An approval that
    // doesn't end throws, while one that fails returns its error in the Outcome.
    Outcome<Approved> pair(int port, bool matches = true, std::string host = "127.0.0.1",
                           std::string id = "cam-1") {
        auto outcome =
            peers::runToEnd(main,
                            LocalCameraApproval::connect(environment, id, "Sideline", host, port,
                                                         answering(matches), stop.get_token()),
                            stop.get_token());
        if (!outcome) throw std::runtime_error("the approval did not end");
        return std::move(*outcome);
    }
    Outcome<Approved> pair(PhonePeer& phone, bool matches = true) {
        return pair(phone.port, matches);
    }

    Keychain keychain;
    std::string service = serviceName("cameras");
    CameraPairingVault vault{keychain, service};
    IoThreads network{"approval-test", 1};
    WorkerPool pool{1, "approval-pool"};
    ManualExecutor main;
    std::stop_source stop;
    // Built from the members above, so it must stay below them: members are initialized in
    // declaration order.
    LocalCameraApproval::Environment environment{main,  network.context(), pool, vault,
                                                 label, "Booth Laptop"};
    Seen seen;
};

template <class Code>
std::optional<Code> failure(const Outcome<Approved>& outcome) {
    return codeOf<Code>(outcome.error());
}

TEST(LocalCameraApprovalSettings, TakesOnlyALabelOfTwentySevenPrintableCharacters) {
    // Reads the settings file from the source tree, so a label changed there but not in the phone
    // peer fails here.
    const InfoDictionary shipped =
        InfoDictionary::read(QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/Info.json");
    EXPECT_EQ(LocalCameraApproval::keyLabel(shipped), label);
    // The first two labels have 26 and 28 characters. The third has 27, but one is a tab. In the
    // fourth, 27 is a number where text is needed, and the last has no entry at all.
    const std::vector<nlohmann::json> refused = {
        {{"QuelvoCameraPairingKeyLabel", "zorvanta-quelvo-camera-key"}},
        {{"QuelvoCameraPairingKeyLabel", "zorvanta-quelvo-camera-key22"}},
        {{"QuelvoCameraPairingKeyLabel", "zorvanta-quelvo-camera-ke\t2"}},
        {{"QuelvoCameraPairingKeyLabel", 27}},
        nlohmann::json::object(),
    };
    for (const auto& info : refused)
        EXPECT_FALSE(LocalCameraApproval::keyLabel(InfoDictionary(info))) << info.dump();
}

TEST_F(LocalCameraApprovalTest, PairsAPhoneThatShowsTheSameCode) {
    PhonePeer phone({"--srt-port", "9710", "--secret", "00112233445566778899AABBCCDDEEFF"});
    const Outcome<Approved> approved = pair(phone);
    ASSERT_TRUE(approved.ok()) << messageOf(approved.error(), "");
    const LocalCameraEndpoint& endpoint = approved.value().endpoint;
    EXPECT_EQ(endpoint.id, "lan:cam-1");
    EXPECT_EQ(endpoint.name, "Sideline");
    EXPECT_EQ(endpoint.host, "127.0.0.1");
    // The endpoint gets its port from the grant, not from the connection that the pairing ran
    // over.
    EXPECT_EQ(endpoint.port, 9710);
    EXPECT_NE(endpoint.port, phone.port);
    EXPECT_EQ(endpoint.key, "00112233445566778899AABBCCDDEEFF");
    // This phone didn't ask to be remembered, so the empty vault below is no failure. The flag is
    // for a phone that asked and could not be stored.
    EXPECT_FALSE(approved.value().notRemembered);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.trusted);
    EXPECT_EQ(seen.code, phone.awaitLine("code"));
    EXPECT_TRUE(vault.peers().empty());
    EXPECT_EQ(phone.exitCode(), 0);
}

TEST_F(LocalCameraApprovalTest, ARememberedPhoneIsTrustedTheNextTime) {
    peers::TemporaryFolder folder;
    const std::string identity = (folder.path() / "phone-identity").string();
    {
        // The identity file gives the second phone the same key as the first, and the vault
        // recognizes a phone by its key.
        PhonePeer phone(
            {"--remembered", "1", "--identity-file", identity, "--name", "Field\tPhone"});
        ASSERT_TRUE(pair(phone).ok());
        EXPECT_FALSE(seen.trusted);
    }
    ASSERT_EQ(vault.peers().size(), 1u);
    EXPECT_EQ(vault.peers()[0].name, "FieldPhone");
    PhonePeer again({"--identity-file", identity});
    // A trusted phone goes on without the operator's answer.
    auto outcome = peers::runToEnd(
        main, LocalCameraApproval::connect(
                  environment, "cam-1", "Sideline", "127.0.0.1", again.port,
                  [this](std::string code, bool trusted, std::function<void(bool)>) {
                      // The confirm function is left uncalled here; if the approval waited for it
                      // even with a trusted phone, it would not succeed.
                      ++seen.calls;
                      seen.code = code;
                      seen.trusted = trusted;
                  },
                  {}));
    ASSERT_TRUE(outcome && outcome->ok());
    EXPECT_TRUE(seen.trusted);
    EXPECT_EQ(seen.code, again.awaitLine("code"));
}

TEST_F(LocalCameraApprovalTest, CodesTheOperatorSaysDifferSendNoRequest) {
    PhonePeer phone({});
    const Outcome<Approved> refused = pair(phone, false);
    EXPECT_EQ(failure<CameraPairingError>(refused), CameraPairingError::invalid);
    EXPECT_EQ(phone.exitCode(), 3);
    // The error alone would not show whether the request had already gone out, so the phone's own
    // report is checked too.
    EXPECT_NE(phone.output().find("refused closed before the request"), std::string::npos);
}

TEST_F(LocalCameraApprovalTest, AReplayedHelloAndEnvelopeFailAuthentication) {
    peers::TemporaryFolder folder;
    const std::string recording = (folder.path() / "exchange.json").string();
    {
        PhonePeer recorded({"--record", recording});
        ASSERT_TRUE(pair(recorded).ok());
        ASSERT_EQ(recorded.exitCode(), 0);
    }
    // The old hello still passes, since its signature is intact and the session is cam-1 again.
    // The computer's request is new, however, so the transcript and the key differ from the
    // recorded run and the old envelope doesn't open.
    PhonePeer replaying({"--replay", recording});
    EXPECT_EQ(failure<CryptoFailure>(pair(replaying)), CryptoFailure::authentication);
}

TEST_F(LocalCameraApprovalTest, TamperedTagFailsAuthentication) {
    // The phone also asks to be remembered, so the empty vault shows that nothing is stored for a
    // grant that fails to open.
    PhonePeer phone({"--tamper-tag", "--remembered", "1"});
    EXPECT_EQ(failure<CryptoFailure>(pair(phone)), CryptoFailure::authentication);
    EXPECT_TRUE(vault.peers().empty());
}

TEST_F(LocalCameraApprovalTest, DeclinesAreDeclinedOnlyForThisSession) {
    PhonePeer declined({"--allowed", "0"});
    EXPECT_EQ(failure<CameraPairingError>(pair(declined)), CameraPairingError::declined);
    // The session is checked before the decision, so a refusal that names cam-2 is an invalid
    // message and not an answer to this pairing.
    PhonePeer elsewhere({"--allowed", "0", "--grant-session", "cam-2"});
    EXPECT_EQ(failure<CameraPairingError>(pair(elsewhere)), CameraPairingError::invalid);
}

TEST_F(LocalCameraApprovalTest, AHelloThatFailsItsChecksEndsBeforeTheCode) {
    // A wrong session, an unsupported version and a signature made over text with unescaped
    // slashes.
    const std::vector<std::vector<std::string>> phones = {
        {"--hello-session", "cam-9"}, {"--version", "3"}, {"--slash-unescaped"}};
    for (const auto& options : phones) {
        PhonePeer phone(options);
        EXPECT_EQ(failure<CameraPairingError>(pair(phone)), CameraPairingError::invalid);
    }
    // The count runs over all three phones, so none of them got as far as showing the operator a
    // code.
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(LocalCameraApprovalTest, ThePhoneClosingEarlyIsUnavailable) {
    for (const char* moment : {"commitment", "hello-header"}) {
        PhonePeer phone({"--close-after", moment});
        EXPECT_EQ(failure<CameraPairingError>(pair(phone)), CameraPairingError::unavailable)
            << moment;
    }
}

TEST_F(LocalCameraApprovalTest, BadPortsAndForeignHostsFailBeforeAnyNetworkOrVault) {
    // Cut to sixteen bits, 65536 would become 0 and 70000 would become 4464, a port that looks
    // valid. The range has to be checked on the full number.
    for (int port : {0, 65536, 70000}) {
        EXPECT_EQ(failure<CameraPairingError>(pair(port)), CameraPairingError::invalid) << port;
    }
    // Refused are two addresses beyond the local network, an empty text, a host name, and an
    // address followed by a prefix length.
    for (const char* host : {"198.51.100.7", "8.8.8.8", "", "camera.example", "127.0.0.1/8"}) {
        EXPECT_EQ(failure<CameraPairingError>(pair(9000, true, host)), CameraPairingError::invalid)
            << host;
    }
    // The identity is created on first use, so its absence shows that none of these attempts got
    // as far as asking for it.
    EXPECT_FALSE(keychain.load(service, "identity"));
}

TEST_F(LocalCameraApprovalTest, AFullTrustedListStillGivesTheCamera) {
    // Fills the trusted list to its limit of 32 with keys that differ from the phone's.
    for (std::uint8_t i = 0; i < 32; ++i) {
        ASSERT_TRUE(vault.remember(Ed25519PrivateKey::fromRaw(Bytes(32, i)).publicKey(),
                                   "Phone " + std::to_string(i)));
    }
    PhonePeer phone({"--remembered", "1"});
    const Outcome<Approved> approved = pair(phone);
    ASSERT_TRUE(approved.ok()) << messageOf(approved.error(), "");
    // The vault's refusal doesn't undo the pairing. The camera is still returned, and the flag
    // tells the caller that the phone will not be trusted next time.
    EXPECT_TRUE(approved.value().notRemembered);
    EXPECT_EQ(approved.value().endpoint.id, "lan:cam-1");
    EXPECT_EQ(vault.peers().size(), 32u);
}

// Tells an aborted wait from other failures: an exception of another type, or another system
// error, gives false. The pointer must not be null, because std::rethrow_exception requires an
// exception.
bool isAborted(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::system_error& failure) {
        return failure.code() == asio::error::operation_aborted;
    } catch (...) {
        return false;
    }
}

TEST_F(LocalCameraApprovalTest, APhoneThatNeverAnswersIsCutOffAfterTheTimeLimit) {
    // Its kernel takes the connection, but it never answers.
    peers::LoopbackTcpPeer silent;
    std::optional<Outcome<Approved>> result;
    spawn(main,
          LocalCameraApproval::connect(environment, "cam-1", "Sideline", "127.0.0.1", silent.port(),
                                       answering(true), {}),
          [&](Outcome<Approved> outcome) { result.emplace(std::move(outcome)); });
    // Nothing but the limit ends it: a second short of it, it still waits.
    for (int second = 0; second < 84 && !result; ++second) {
        main.runUntil([&] { return result.has_value(); }, 20ms);
        main.advance(1s);
    }
    main.runUntil([&] { return result.has_value(); }, 200ms);
    ASSERT_FALSE(result);
    // Up to 60 further seconds are allowed instead of exactly one, which leaves room for a timer
    // set after the clock had begun to move.
    for (int second = 0; second < 60 && !result; ++second) {
        main.advance(1s);
        main.runUntil([&] { return result.has_value(); }, 1000ms);
    }
    ASSERT_TRUE(result);
    EXPECT_TRUE(isAborted(result->error()));
}

TEST_F(LocalCameraApprovalTest, AnOperatorWhoNeverAnswersIsCutOffByTheTimeLimit) {
    PhonePeer phone({});
    std::optional<Outcome<Approved>> result;
    bool asked = false;
    spawn(main,
          LocalCameraApproval::connect(
              environment, "cam-1", "Sideline", "127.0.0.1", phone.port,
              [&](std::string, bool, std::function<void(bool)>) { asked = true; }, {}),
          [&](Outcome<Approved> outcome) { result.emplace(std::move(outcome)); });
    // Once the callback has run, the connection and the hello are done, and only the operator's
    // answer is missing. The confirm function was dropped without a call, so nothing but the clock
    // can end the approval.
    ASSERT_TRUE(main.runUntil([&] { return asked; }, 30000ms));
    // A single step over the whole limit is enough here, since the approval is already under way.
    main.advance(LocalCameraApproval::timeLimit);
    main.runUntil([&] { return result.has_value(); }, 30000ms);
    ASSERT_TRUE(result);
    EXPECT_TRUE(isAborted(result->error()));
}

TEST_F(LocalCameraApprovalTest, StoppingEndsAWaitAtOnce) {
    // Its kernel takes the connection, but it never answers.
    peers::LoopbackTcpPeer silent;
    std::optional<Outcome<Approved>> result;
    spawn(
        main,
        LocalCameraApproval::connect(environment, "cam-1", "Sideline", "127.0.0.1", silent.port(),
                                     answering(true), stop.get_token()),
        [&](Outcome<Approved> outcome) { result.emplace(std::move(outcome)); }, stop.get_token());
    // The condition is never true, so main runs for the full 100 ms and the approval can reach its
    // wait before the stop.
    main.runUntil([] { return false; }, 100ms);
    stop.request_stop();
    main.runUntil([&] { return result.has_value(); }, 30000ms);
    ASSERT_TRUE(result);
    // A stop is reported as a cancelled outcome, whereas the time limit ends with the connection's
    // aborted error.
    EXPECT_TRUE(result->cancelled());
}

}  // namespace
}  // namespace quelvo
