#include "relay/RelayPairingModel.hpp"

#include <gtest/gtest.h>

#include "RelayFixtures.hpp"
#include "base/InternetDate.hpp"
#include "base/JsonWriter.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/HTTPSRelayPairingClient.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::HttpsStandIn;
using peers::runToEnd;
using peers::StandInReply;
using testing::relayDeviceID;
using testing::relayDeviceToken;
using testing::relayNow;
using Kind = RelayPairingModel::State::Kind;

const std::string& ticket = testing::relayPairingTicket;
const std::string scope = "kestrels";
// The JSON answers give expiresAt in milliseconds since 1970, so the limits below are written as
// offsets from this number.
const double nowMs = millisecondsSince1970(relayNow);

// The tests compare these texts whole, so a change of wording in the model has to be made here
// too.
const std::string nameText = "Enter a short name for this computer.";
const std::string requestText = "Could not request approval. Check your connection and try again.";
const std::string completionText =
    "Approval could not be completed or saved. Request a new code. An administrator can remove "
    "any unused approval.";

using testing::approvedReply;
using testing::devicePairReply;

// An active status answer is the approved answer with another status and no token. An answer that
// still carries the token does not count as a confirmation, as the access check test shows.
json activeReply() {
    json reply = approvedReply();
    reply["status"] = "active";
    reply.erase("token");
    return reply;
}

class RelayPairingModelTest : public peers::SecretStoreTest {
  protected:
    void TearDown() override { vault.forget(server(), scope); }

    // The client and the vault lookups share this origin. Saving under one origin and loading
    // under another would find nothing.
    Url server() const { return *Url::parse(standIn.origin()); }

    // Can be called again to imitate a relaunch: the second model has no memory of the first but
    // works on the same vault and clock. The callback captures the fixture, so a model must not
    // outlive it.
    std::unique_ptr<RelayPairingModel> makeModel() {
        return std::make_unique<RelayPairingModel>(
            std::make_unique<HTTPSRelayPairingClient>(
                server(), RelayPairingExchange::defaultExchange(transport, executor)),
            vault, clock, [this](std::optional<std::string> remembered) {
                // An empty value is recorded as "(none)", which lets a test tell a scope that was
                // dropped from a callback that never ran.
                this->remembered.push_back(remembered.value_or("(none)"));
            });
    }

    // A failed ASSERT here returns from this helper alone; the calling test goes on to its next
    // line.
    void run(Task<void> task) { ASSERT_TRUE(runToEnd(executor, std::move(task))); }

    // Through an approved claim to a saved approval.
    void pair() {
        standIn.on("POST", "/v1/devices/pair", StandInReply::json(writeJson(devicePairReply())));
        standIn.on("POST", "/v1/devices/claim", StandInReply::json(writeJson(approvedReply())));
        run(model->start("Gym Mac"));
        run(model->poll());
        ASSERT_EQ(model->state().kind, Kind::connected) << model->state().text;
    }

    // Counts since the start of the test, not since the last reply was registered.
    std::size_t sentTo(const std::string& path) const { return standIn.requestsTo(path).size(); }

    HttpsStandIn standIn;
    ManualExecutor executor;
    ManualWallClock clock{relayNow};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    KeychainRelayCredentialStorage storage{serviceName("pairing")};
    RelayDeviceVault vault{storage};
    std::vector<std::string> remembered;
    std::unique_ptr<RelayPairingModel> model = makeModel();
};

TEST_F(RelayPairingModelTest, PairsFromANameToASavedApproval) {
    standIn.on("POST", "/v1/devices/pair", StandInReply::json(writeJson(devicePairReply())));
    // The expiry of 1 in this pending answer lies far before the test's clock, yet the poll below
    // leaves the model waiting.
    standIn.on("POST", "/v1/devices/claim",
               StandInReply::json(R"({"status":"pending","expiresAt":1})"));
    // The spaces and the newline around the name are trimmed, while the space inside it is kept.
    run(model->start("  Gym Mac \n"));
    // While the model waits, the state's text is the code to show and its time is the moment that
    // code expires.
    EXPECT_EQ(model->state(),
              (RelayPairingModel::State{Kind::waiting, "0123456789AB", relayNow + 600s}));
    EXPECT_EQ(json::parse(standIn.requestsTo("/v1/devices/pair")[0].body)["name"], "Gym Mac");
    run(model->poll());
    EXPECT_EQ(model->state().kind, Kind::waiting);

    // Replaces the pending answer, so the second poll with the same ticket finds the approval.
    standIn.on("POST", "/v1/devices/claim", StandInReply::json(writeJson(approvedReply())));
    run(model->poll());
    EXPECT_EQ(model->state(),
              (RelayPairingModel::State{Kind::connected, "Kestrels Athletics", relayNow + 24h}));
    EXPECT_TRUE(model->hasSavedApproval());
    // What is remembered is the scope's identifier, not the label shown in the state.
    EXPECT_EQ(remembered, std::vector<std::string>{scope});
    const auto saved = vault.load(server(), scope, relayNow);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->token().reveal(), relayDeviceToken);

    // A relaunch shows the identifier until an access check confirms the label.
    auto relaunched = makeModel();
    relaunched->restore(scope);
    EXPECT_EQ(relaunched->state(),
              (RelayPairingModel::State{Kind::connected, scope, relayNow + 24h}));
    // A connected model ignores a new start, so the count stays at the one request made before the
    // relaunch.
    run(relaunched->start("Another"));
    EXPECT_EQ(sentTo("/v1/devices/pair"), 1u);
}

TEST_F(RelayPairingModelTest, AnUnusableNameSendsNothing) {
    // In turn: blank, empty, one character over the limit of 80, a tab inside, and an invisible
    // zero-width joiner inside.
    for (const std::string& name : {std::string("   "), std::string(), std::string(81, 'n'),
                                    std::string("Gym\tMac"), std::string("Gym\u200DMac")}) {
        run(model->start(name));
        EXPECT_EQ(model->state(), (RelayPairingModel::State{Kind::failed, nameText, {}})) << name;
    }
    EXPECT_EQ(sentTo("/v1/devices/pair"), 0u);
    standIn.on("POST", "/v1/devices/pair", StandInReply::json(writeJson(devicePairReply())));
    // The limit applies after trimming: 2 + 80 + 2 = 84 characters go in and 80 are sent.
    run(model->start("  " + std::string(80, 'n') + "  "));
    EXPECT_EQ(model->state().kind, Kind::waiting);
    EXPECT_EQ(json::parse(standIn.requestsTo("/v1/devices/pair")[0].body)["name"],
              std::string(80, 'n'));
}

TEST_F(RelayPairingModelTest, ABeginAnswerOutsideItsFormLeavesNothingPending) {
    const std::string prefix(relay::pairingTicketPrefix);
    // Each row spoils one field of a good answer. The codes are in lower case, one character short
    // and one too long, against the 12 characters of a good code. The tickets lack their first
    // character, have one extra, start differently or end in padding. The expiries are now itself
    // and one millisecond beyond 11 minutes.
    const std::vector<std::pair<std::string, json>> refused = {
        {"code", "0123456789ab"},
        {"code", "0123456789A"},
        {"code", "0123456789ABC"},
        {"ticket", ticket.substr(1)},
        {"ticket", ticket + "t"},
        {"ticket", "xyz_" + std::string(43, 't')},
        {"ticket", prefix + std::string(42, 't') + "="},
        {"expiresAt", nowMs},
        {"expiresAt", nowMs + 660'001},
    };
    // A failed model may start again, so one model serves all the rows.
    for (const auto& [key, value] : refused) {
        json reply = devicePairReply();
        reply[key] = value;
        standIn.on("POST", "/v1/devices/pair", StandInReply::json(writeJson(reply)));
        run(model->start("Gym Mac"));
        EXPECT_EQ(model->state(), (RelayPairingModel::State{Kind::failed, requestText, {}}))
            << key << " " << value;
        // No ticket was kept from the refused answer, so a poll has nothing to claim.
        run(model->poll());
        EXPECT_EQ(sentTo("/v1/devices/claim"), 0u);
    }
    standIn.on("POST", "/v1/devices/pair", StandInReply::json("{}", 500));
    run(model->start("Gym Mac"));
    EXPECT_EQ(model->state().text, requestText);

    json latest = devicePairReply();
    // The latest expiry accepted is 660,000 ms ahead, exactly 11 minutes. The row above with
    // 660,001 is refused.
    latest["expiresAt"] = nowMs + 660'000;
    standIn.on("POST", "/v1/devices/pair", StandInReply::json(writeJson(latest)));
    run(model->start("Gym Mac"));
    EXPECT_EQ(model->state().kind, Kind::waiting);
}

TEST_F(RelayPairingModelTest, AnAnswerAfterCancelIsDropped) {
    StandInReply slow = StandInReply::json(writeJson(devicePairReply()));
    // Holds the answer back long enough for the cancel to arrive while the request is still open.
    slow.delay = 1s;
    standIn.on("POST", "/v1/devices/pair", slow);
    std::optional<Outcome<void>> started;
    // Spawned and not passed to run(), which would drive the task to its end before the test could
    // cancel it.
    spawn(executor, model->start("Gym Mac"), [&](Outcome<void> done) { started.emplace(done); });
    executor.runUntilIdle();
    // Once the server has the request, the cancel can no longer come before the sending.
    ASSERT_TRUE(standIn.waitForRequests(1, 30s));
    EXPECT_EQ(model->state().kind, Kind::requesting);
    model->cancel();
    // The late answer still has to come in and be dropped. Waiting for it also keeps `started`,
    // which the callback holds by reference, alive until it is set.
    executor.runUntil([&] { return started.has_value(); }, 60s);
    EXPECT_EQ(model->state(), (RelayPairingModel::State{Kind::idle, "", {}}));
    run(model->poll());
    EXPECT_EQ(sentTo("/v1/devices/claim"), 0u);
}

TEST_F(RelayPairingModelTest, ACodeExpiresAtItsOwnMillisecond) {
    standIn.on("POST", "/v1/devices/pair", StandInReply::json(writeJson(devicePairReply())));
    run(model->start("Gym Mac"));
    // The code is good until 600 s from now, exclusive: at that very moment it has expired. The
    // poll finds this from the clock and sends no claim.
    clock.set(relayNow + 600s);
    run(model->poll());
    EXPECT_EQ(model->state(), (RelayPairingModel::State{
                                  Kind::failed, "Approval code expired. Request a new code.", {}}));
    EXPECT_EQ(sentTo("/v1/devices/claim"), 0u);
}

TEST_F(RelayPairingModelTest, AClaimOutsideItsRulesSavesNothing) {
    // A null value removes the key; anything else replaces it. The helper therefore cannot send a
    // literal null.
    const auto with = [](const std::string& key, json value) {
        json reply = approvedReply();
        if (value.is_null()) {
            reply.erase(key);
        } else {
            reply[key] = std::move(value);
        }
        return StandInReply::json(writeJson(reply));
    };
    // Each answer breaks one rule. The label may have 1 to 120 characters, so 121 and none both
    // fail. An expiry of 7,776,001,000 ms is 90 days and one second ahead.
    const std::vector<StandInReply> refused = {
        with("status", "rejected"),
        with("scopeLabel", std::string(121, 'l')),
        with("scopeLabel", ""),
        with("deviceId", nullptr),
        with("token", nullptr),
        with("expiresAt", nowMs + 7'776'001'000.0),
        with("token", "xyz_" + testing::relayTokenBody),
        with("scopeId", "kes.trels"),
        StandInReply::json("{}", 500),
        StandInReply::json("{}", 401),
    };
    standIn.on("POST", "/v1/devices/pair", StandInReply::json(writeJson(devicePairReply())));
    // The pair answer stays good throughout, so each failure comes from the claim.
    for (const StandInReply& reply : refused) {
        standIn.on("POST", "/v1/devices/claim", reply);
        run(model->start("Gym Mac"));
        run(model->poll());
        EXPECT_EQ(model->state(), (RelayPairingModel::State{Kind::failed, completionText, {}}))
            << reply.body;
        EXPECT_FALSE(model->hasSavedApproval());
        EXPECT_EQ(vault.load(server(), scope, relayNow), std::nullopt);
        // Nothing is pending any more: a further poll asks nothing.
        const std::size_t claims = sentTo("/v1/devices/claim");
        // Compared with the count just taken and not with zero, because earlier rounds have
        // already sent claims.
        run(model->poll());
        EXPECT_EQ(sentTo("/v1/devices/claim"), claims);
    }
    EXPECT_TRUE(remembered.empty());
    // Exactly 90 days ahead is still accepted.
    standIn.on("POST", "/v1/devices/claim", with("expiresAt", nowMs + 7'776'000'000.0));
    run(model->start("Gym Mac"));
    run(model->poll());
    EXPECT_EQ(model->state().kind, Kind::connected);
}

TEST_F(RelayPairingModelTest, RestoreShowsWhatTheVaultHolds) {
    model->restore(scope);
    EXPECT_EQ(model->state(), (RelayPairingModel::State{Kind::idle, "", {}}));
    EXPECT_EQ(remembered, std::vector<std::string>{"(none)"});
    // Written straight to the storage, past the vault, so an entry exists that is no credential.
    // This has to be reported, while a missing entry as above just means idle.
    storage.write(RelayDeviceVault::key(standIn.origin(), scope), "{}");
    model->restore(scope);
    EXPECT_EQ(
        model->state().text,
        "Could not read this computer\u2019s saved approval. Unlock the keyring and try again.");
    EXPECT_FALSE(model->hasSavedApproval());
}

TEST_F(RelayPairingModelTest, AnAccessCheckConfirmsDoubtsOrRemoves) {
    pair();
    standIn.on("POST", "/v1/devices/status", StandInReply::json(writeJson(activeReply())));
    run(model->checkAccess());
    EXPECT_EQ(model->accessMessage(), "Access confirmed by the server.");
    // The saved device token goes in the header as a bearer credential.
    EXPECT_EQ(standIn.requestsTo("/v1/devices/status")[0].headers.find("Authorization"),
              "Bearer " + relayDeviceToken);

    json withToken = activeReply();
    withToken["token"] = relayDeviceToken;
    json shifted = activeReply();
    // The saved approval ends 24 h, or 86,400,000 ms, from now. One millisecond of difference
    // already makes the answer doubtful.
    shifted["expiresAt"] = nowMs + 86'400'000 + 1;
    json otherScope = activeReply();
    otherScope["scopeId"] = "other";
    // Neither a contradictory answer nor a server error may cost the user the saved approval; the
    // message changes and the vault entry stays.
    for (const StandInReply& doubtful :
         {StandInReply::json(writeJson(withToken)), StandInReply::json(writeJson(shifted)),
          StandInReply::json(writeJson(otherScope)), StandInReply::json("{}", 500)}) {
        standIn.on("POST", "/v1/devices/status", doubtful);
        run(model->checkAccess());
        EXPECT_EQ(model->accessMessage(),
                  "Could not verify access. Saved approval is unchanged; check your connection "
                  "and retry.")
            << doubtful.body;
        EXPECT_EQ(model->state().kind, Kind::connected);
        EXPECT_TRUE(vault.load(server(), scope, relayNow));
    }

    // Unlike the 500 above, a 403 is taken as a clear refusal and removes the approval.
    standIn.on("POST", "/v1/devices/status", StandInReply::json("{}", 403));
    run(model->checkAccess());
    EXPECT_EQ(model->state().text,
              "This computer\u2019s approval expired or was removed. Request a new code.");
    EXPECT_FALSE(model->hasSavedApproval());
    EXPECT_EQ(vault.load(server(), scope, relayNow), std::nullopt);
    // One entry from pairing and one from the removal: the checks in between did not run the
    // callback.
    EXPECT_EQ(remembered, (std::vector<std::string>{scope, "(none)"}));
}

TEST_F(RelayPairingModelTest, ForgettingEndsIdle) {
    pair();
    // Not a task: the state, the access message and the vault entry are already cleared when the
    // call returns.
    model->forget();
    EXPECT_EQ(model->state(), (RelayPairingModel::State{Kind::idle, "", {}}));
    EXPECT_FALSE(model->hasSavedApproval());
    EXPECT_EQ(model->accessMessage(), std::nullopt);
    EXPECT_EQ(vault.load(server(), scope, relayNow), std::nullopt);
}

// Without a client each call leaves the state at unavailable, and the three tasks still run to
// their end.
TEST(RelayPairingModelWithoutClient, DoesNothing) {
    ManualExecutor executor;
    ManualWallClock clock{relayNow};
    KeychainRelayCredentialStorage storage("org.zorvanta.Quelvo.test.never-used");
    RelayPairingModel model(nullptr, RelayDeviceVault(storage), clock);
    model.restore(scope);
    ASSERT_TRUE(runToEnd(executor, model.start("Gym Mac")));
    ASSERT_TRUE(runToEnd(executor, model.poll()));
    ASSERT_TRUE(runToEnd(executor, model.checkAccess()));
    model.forget();
    model.cancel();
    EXPECT_EQ(model.state(), (RelayPairingModel::State{Kind::unavailable, "", {}}));
}

}  // namespace
}  // namespace quelvo
