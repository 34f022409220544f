/*
 * Pairs the application's camera code with a separate phone peer and checks what each side learns
 * about the other. The key label comes from the build's info dictionary, the work runs on a manual
 * executor and a one-thread pool, and the resulting identity is kept in the real keychain. The
 * pair() helper confirms the code and drives the executor until an outcome exists. Identities are
 * stored under a service name of the test's own, which teardown empties.
 */
#include "assembly/LocalCameraPairing.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/CodedError.hpp"
#include "cameras/CameraPairingError.hpp"
#include "peers/CameraPhonePeer.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using peers::CameraPhonePeer;

// Reading the value of a failed outcome throws its error. Only a camera pairing error with the
// code "invalid" gives true; success, another code or another kind of exception gives false, so
// the caller's expectation fails instead of the test aborting.
bool failsAsUnverifiable(const Outcome<LocalCameraApproval::Approved>& outcome) {
    try {
        outcome.value();
    } catch (const CodedError<CameraPairingError>& error) {
        return error.code() == CameraPairingError::invalid;
    } catch (...) {
    }
    return false;
}

// The application's camera pairing over the real secret store, with the phone played by the
// independent peer on loopback.
class LocalCameraPairingTest : public peers::SecretStoreTest {
  protected:
    // Clears both accounts under the test's service, whichever of them the test filled.
    ~LocalCameraPairingTest() override {
        keychain.remove(service, "identity");
        keychain.remove(service, "peers");
    }

    std::unique_ptr<LocalCameraPairing> pairing(const nlohmann::json& info,
                                                std::string computerName = "PressBox") {
        const InfoDictionary dictionary(info);
        return std::make_unique<LocalCameraPairing>(LocalCameraPairing::Dependencies{
            main, pool, dictionary, std::move(computerName), service});
    }
    // Pairs with the phone at `port`, agreeing that the codes match.
    std::optional<Outcome<LocalCameraApproval::Approved>> pair(const LocalCameraPairing& parts,
                                                               int port) {
        // Stays empty if nothing arrives within the wait. The check below is an EXPECT, as this
        // function returns a value, so callers must test for an outcome before they use it.
        std::optional<Outcome<LocalCameraApproval::Approved>> outcome;
        // Confirms at once, without looking at the code or the flag.
        auto agree = [](std::string, bool, std::function<void(bool)> confirm) { confirm(true); };
        spawn(main,
              parts.connect()({"cam-1", "Bench Phone", "127.0.0.1", port}, agree, stop.get_token()),
              [&](Outcome<LocalCameraApproval::Approved> result) { outcome = std::move(result); });
        EXPECT_TRUE(main.runUntil([&] { return outcome.has_value(); }, 60s));
        return outcome;
    }

    ManualExecutor main;
    WorkerPool pool{1, "pairing-test"};
    Keychain keychain;
    std::string service = serviceName("camera-pairing");
    std::stop_source stop;
};

TEST_F(LocalCameraPairingTest, PairsUnderTheBuildsKeyLabelAndThisComputersName) {
    const auto parts = pairing({{"QuelvoCameraPairingKeyLabel", CameraPhonePeer::keyLabel}});
    // The phone announces 9740 as its SRT port. The endpoint must carry that one and not the port
    // used for pairing.
    CameraPhonePeer phone({"--srt-port", "9740"});
    const auto outcome = pair(*parts, phone.port);
    ASSERT_TRUE(outcome && outcome->ok());
    // The id is the camera's own "cam-1", as passed by pair(), behind the prefix "lan:".
    EXPECT_EQ(outcome->value().endpoint.id, "lan:cam-1");
    EXPECT_EQ(outcome->value().endpoint.port, 9740);
    EXPECT_EQ(phone.awaitLine("computer"), "PressBox");
    EXPECT_EQ(phone.exitCode(), 0);
    // The identity now lives under the vault's service.
    EXPECT_TRUE(keychain.load(service, "identity"));
}

TEST_F(LocalCameraPairingTest, ThePhoneGetsTheComputersNameWithoutControlCharacters) {
    // Control and invisible formatting characters are dropped, not replaced by spaces, so
    // "Press\tBox" becomes "PressBox". Only the escape character itself goes: the printable "[2J"
    // after it stays. A name with nothing left falls back to "Quelvo computer", as an empty one
    // does.
    const struct {
        std::string name;
        std::string shown;
    } rows[] = {
        // A line break would also end the peer's line early.
        {"Press\tBox\u200D\r\n", "PressBox"},
        {"\u200EGym\x1B[2J Desk\x7F", "Gym[2J Desk"},
        {"\t\n\u200B\u2060", "Quelvo computer"},
        {"", "Quelvo computer"},
    };
    for (const auto& row : rows) {
        // Each row has its own pairing and phone, but the service name is shared, so later rows
        // run with the identity stored by the first.
        const auto parts =
            pairing({{"QuelvoCameraPairingKeyLabel", CameraPhonePeer::keyLabel}}, row.name);
        CameraPhonePeer phone({});
        const auto outcome = pair(*parts, phone.port);
        ASSERT_TRUE(outcome && outcome->ok()) << row.shown;
        EXPECT_EQ(phone.awaitLine("computer"), row.shown);
        EXPECT_EQ(phone.exitCode(), 0) << row.shown;
    }
}

TEST_F(LocalCameraPairingTest, WithoutAUsableKeyLabelNothingPairsAndNothingIsStored) {
    // One build has no label at all and the other has one that is present but refused.
    for (const nlohmann::json& info :
         {nlohmann::json::object(), nlohmann::json{{"QuelvoCameraPairingKeyLabel", "short"}}}) {
        // No phone is started for this port. The helper waits for the outcome, so the temporary
        // pairing lives long enough.
        const auto outcome = pair(*pairing(info), 4567);
        ASSERT_TRUE(outcome) << info.dump();
        EXPECT_TRUE(failsAsUnverifiable(*outcome)) << info.dump();
    }
    // Checked after both attempts: a refused label must not leave an identity behind.
    EXPECT_FALSE(keychain.load(service, "identity"));
}

}  // namespace
}  // namespace quelvo
