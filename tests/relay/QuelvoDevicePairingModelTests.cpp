#include "relay/QuelvoDevicePairingModel.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "RelayFixtures.hpp"
#include "base/InternetDate.hpp"
#include "base/JsonWriter.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/HTTPSQuelvoDevicePairingClient.hpp"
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
using Kind = QuelvoDevicePairingModel::State::Kind;

const std::string& ticket = testing::relayPairingTicket;
const std::string scope = "north-1";
// Expiry times in the replies are milliseconds since 1970, so the limits below are written as
// offsets from this value.
const double nowMs = millisecondsSince1970(relayNow);
const std::string mismatchText =
    "Approval did not match this school/team or permission. Request a new code.";
const std::string interruptedText =
    "Connection interrupted. Still waiting for approval; retrying automatically.";
const std::string unverifiedText =
    "Could not verify access. Your saved approval is unchanged; retry when connected.";

json devicePairReply() {
    return testing::devicePairReply();
}
json approvedReply() {
    return testing::deviceApprovedReply(scope);
}
json activeReply() {
    return testing::deviceActiveReply(scope);
}

// A null value removes the key and does not write a JSON null, so changed(reply, "deviceId",
// nullptr) stands for a reply without that field. The reply is taken by value, which leaves the
// caller's copy as it was.
json changed(json reply, const std::string& key, json value) {
    if (value.is_null()) {
        reply.erase(key);
    } else {
        reply[key] = std::move(value);
    }
    return reply;
}

class QuelvoDevicePairingModelTest : public peers::SecretStoreTest {
  protected:
    // Only the pair step is answered from the start; a test that goes further sets its own claim
    // or status reply.
    void SetUp() override {
        standIn.on("POST", "/v2/devices/pair", StandInReply::json(writeJson(devicePairReply())));
    }
    void TearDown() override { vault.forget(client.server(), scope); }

    // Asserts that the task came to an end, not that it succeeded, so the caller still has to look
    // at the model's state.
    void run(Task<void> task) { ASSERT_TRUE(runToEnd(executor, std::move(task))); }
    void claimAnswers(const json& reply) {
        standIn.on("POST", "/v2/devices/claim", StandInReply::json(writeJson(reply)));
    }
    // Goes the real way through start() and poll(), so it also leaves an approval in the vault. A
    // failed assertion in here ends only this helper, not the test that called it.
    void approve() {
        claimAnswers(approvedReply());
        run(model.start("Scoring Mac"));
        run(model.poll());
        ASSERT_EQ(model.state().kind, Kind::approved);
    }
    std::size_t claims() const { return standIn.requestsTo("/v2/devices/claim").size(); }

    HttpsStandIn standIn;
    ManualExecutor executor;
    ManualWallClock clock{relayNow};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    HTTPSQuelvoDevicePairingClient client{
        *Url::parse(standIn.origin()), RelayPairingExchange::defaultExchange(transport, executor)};
    KeychainRelayCredentialStorage storage{serviceName("device-pairing")};
    QuelvoDeviceApprovalVault vault{storage};
    // Comes last because it is built from the client, vault and clock above it.
    QuelvoDevicePairingModel model{client, scope, vault, clock};
};

TEST_F(QuelvoDevicePairingModelTest, PollsAtOnceThenAfterEachFinishedPollUntilSaved) {
    std::atomic<int> asked = 0;
    // The first claim is answered with pending, later ones with the approval, so the wait has to
    // poll exactly twice.
    standIn.on("POST", "/v2/devices/claim", [&](const peers::StandInRequest&) {
        return StandInReply::json(
            writeJson(++asked == 1 ? json{{"status", "pending"}} : approvedReply()));
    });
    run(model.start("  Scoring Mac "));
    // The text in the state depends on its kind: the code while waiting, and the label from the
    // approval once approved.
    EXPECT_EQ(model.state(), (QuelvoDevicePairingModel::State{Kind::waiting, "0123456789AB"}));
    EXPECT_EQ(json::parse(standIn.requestsTo("/v2/devices/pair")[0].body),
              json({{"name", "Scoring Mac"}, {"capabilities", {"scorekeeping"}}}));

    std::optional<Outcome<void>> waited;
    spawn(executor, model.waitForApproval(), [&](Outcome<void> done) { waited.emplace(done); });
    // Waiting for busy() to clear matters, because the pause starts when a poll has finished, not
    // when it was sent.
    executor.runUntil([&] { return claims() == 1 && !model.busy(); }, 30s);
    // The pause is 5000 ms: at 4999 there is still one claim, and one more millisecond lets the
    // second go out.
    executor.advance(4999ms);
    EXPECT_EQ(claims(), 1u);
    executor.advance(1ms);
    executor.runUntil([&] { return waited.has_value(); }, 30s);
    EXPECT_EQ(claims(), 2u);
    EXPECT_EQ(model.state(), (QuelvoDevicePairingModel::State{Kind::approved, "North High"}));
    EXPECT_TRUE(model.hasSavedApproval());
    const auto saved = vault.load(client.server(), scope);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->capabilities, std::vector{QuelvoDeviceCapability::scorekeeping});
}

TEST_F(QuelvoDevicePairingModelTest, ABeginAnswerOutsideItsFormIsRefused) {
    // Rows come in refused and accepted pairs around each limit. The interval may be 1 to 30
    // seconds, so 0 and 31 fail; the expiry may lie up to 660,000 ms, or eleven minutes, ahead, so
    // 661,000 fails. A lower-case letter in the code or a plus sign in the ticket is refused as
    // well.
    const std::vector<std::pair<json, bool>> answers = {
        {changed(devicePairReply(), "pollIntervalSeconds", 0), false},
        {changed(devicePairReply(), "pollIntervalSeconds", 31), false},
        {changed(devicePairReply(), "code", "0123456789Ab"), false},
        {changed(devicePairReply(), "ticket", ticket.substr(0, 46) + "+"), false},
        {changed(devicePairReply(), "expiresAt", nowMs + 661'000), false},
        {changed(devicePairReply(), "pollIntervalSeconds", 1), true},
        {changed(devicePairReply(), "pollIntervalSeconds", 30), true},
        {changed(devicePairReply(), "expiresAt", nowMs + 660'000), true},
    };
    for (const auto& [answer, accepted] : answers) {
        standIn.on("POST", "/v2/devices/pair", StandInReply::json(writeJson(answer)));
        // Drops what the previous round left, such as a request that is still waiting, so each
        // answer meets a fresh start.
        model.cancel();
        run(model.start("Scoring Mac"));
        EXPECT_EQ(model.state().kind, accepted ? Kind::waiting : Kind::failed) << answer;
        if (!accepted) {
            EXPECT_EQ(model.message(),
                      "Could not request approval. Check your connection and retry.");
        }
    }
}

TEST_F(QuelvoDevicePairingModelTest, OnlyTheServicesExplicitAnswersEndARequest) {
    // An approval that differs from what was asked ends the request, even when it grants more: an
    // extra capability, an expiry only a second away, or another scope all count as a mismatch. A
    // 403 ends it too. A malformed token or a 500 decides nothing, so the model keeps waiting and
    // may poll again.
    const std::vector<std::pair<StandInReply, std::string>> answers = {
        {StandInReply::json(
             writeJson(changed(approvedReply(), "capabilities", {"scorekeeping", "broadcast"}))),
         mismatchText},
        {StandInReply::json(writeJson(changed(approvedReply(), "durable", false))), mismatchText},
        {StandInReply::json(writeJson(changed(approvedReply(), "durable", nullptr))), mismatchText},
        {StandInReply::json(writeJson(changed(approvedReply(), "expiresAt", nowMs + 1000))),
         mismatchText},
        {StandInReply::json(writeJson(changed(approvedReply(), "scopeId", "south-2"))),
         mismatchText},
        {StandInReply::json(writeJson(changed(approvedReply(), "deviceId", nullptr))),
         mismatchText},
        {StandInReply::json(writeJson(changed(approvedReply(), "status", "rejected"))),
         mismatchText},
        {StandInReply::json("{}", 403),
         "Approval request is no longer available. Request a new code."},
        {StandInReply::json(
             writeJson(changed(approvedReply(), "token", "xyz_" + testing::relayTokenBody))),
         interruptedText},
        {StandInReply::json("{}", 500), interruptedText},
    };
    for (const auto& [answer, message] : answers) {
        model.cancel();
        run(model.start("Scoring Mac"));
        standIn.on("POST", "/v2/devices/claim", answer);
        run(model.poll());
        EXPECT_EQ(model.message(), message) << answer.body;
        const bool keepsWaiting = message == interruptedText;
        EXPECT_EQ(model.state().kind, keepsWaiting ? Kind::waiting : Kind::failed) << answer.body;
        // Holds for every row: neither a mismatch nor an interruption leaves an approval behind.
        EXPECT_FALSE(model.hasSavedApproval());
    }
}

TEST_F(QuelvoDevicePairingModelTest, ACancelDuringAClaimDropsItsAnswer) {
    run(model.start("Scoring Mac"));
    StandInReply slow = StandInReply::json(writeJson(approvedReply()));
    slow.delay = 1s;
    standIn.on("POST", "/v2/devices/claim", slow);
    std::optional<Outcome<void>> polled;
    spawn(executor, model.poll(), [&](Outcome<void> done) { polled.emplace(done); });
    executor.runUntilIdle();
    // The pair request was the first, so the second one to arrive is the claim.
    ASSERT_TRUE(standIn.waitForRequests(2, 30s));
    EXPECT_TRUE(model.busy());
    model.cancel();
    // The model is free as soon as cancel() returns, although the answer is still on its way.
    EXPECT_FALSE(model.busy());
    // Lets the late approval come in before the last checks; otherwise they would pass simply
    // because nothing had arrived yet.
    executor.runUntil([&] { return polled.has_value(); }, 60s);
    EXPECT_EQ(model.state(), (QuelvoDevicePairingModel::State{Kind::idle, ""}));
    EXPECT_FALSE(model.hasSavedApproval());
}

// A panel that closes stops its request, poll or check while the answer is out: the model is
// free again, and what the next operation asks for is sent.
TEST_F(QuelvoDevicePairingModelTest, AStoppedOperationLeavesTheModelFree) {
    // Expects an operation that has not sent anything yet, since the count it waits for is taken
    // before spawn(). It returns once the stopped task has ended and the model is no longer busy.
    const auto stoppedMidRequest = [&](Task<void> operation, const char* path) {
        standIn.on("POST", path, StandInReply::json("{}", 503));
        const std::size_t sent = standIn.requests().size() + 1;
        std::stop_source stop;
        std::optional<Outcome<void>> ended;
        spawn(
            executor, std::move(operation), [&](Outcome<void> done) { ended.emplace(done); },
            stop.get_token());
        executor.runUntilIdle();
        // The executor stands still, so whatever the service answered is not taken in yet.
        ASSERT_TRUE(standIn.waitForRequests(sent, 30s)) << path;
        EXPECT_TRUE(model.busy()) << path;
        stop.request_stop();
        EXPECT_TRUE(executor.runUntil([&] { return ended.has_value(); }, 30s)) << path;
        EXPECT_FALSE(model.busy()) << path;
    };

    // What a stop leaves behind depends on the step. A stopped start() fails with the retry
    // message, since there is no code to wait for; a stopped poll() keeps the same code and goes
    // on waiting; a stopped checkAccess() leaves the approval in force.
    stoppedMidRequest(model.start("Scoring Mac"), "/v2/devices/pair");
    EXPECT_EQ(model.state().kind, Kind::failed);
    EXPECT_EQ(model.message(), "Could not request approval. Check your connection and retry.");

    standIn.on("POST", "/v2/devices/pair", StandInReply::json(writeJson(devicePairReply())));
    run(model.start("Scoring Mac"));
    ASSERT_EQ(model.state().kind, Kind::waiting);
    stoppedMidRequest(model.poll(), "/v2/devices/claim");
    EXPECT_EQ(model.state(), (QuelvoDevicePairingModel::State{Kind::waiting, "0123456789AB"}));
    claimAnswers(approvedReply());
    run(model.poll());
    ASSERT_EQ(model.state().kind, Kind::approved);

    stoppedMidRequest(model.checkAccess(), "/v2/devices/status");
    EXPECT_EQ(model.state().kind, Kind::approved);
    standIn.on("POST", "/v2/devices/status", StandInReply::json(writeJson(activeReply())));
    run(model.checkAccess());
    // One request from the stopped check and one from its repeat, so the second was really sent
    // and not held back by the first.
    EXPECT_EQ(standIn.requestsTo("/v2/devices/status").size(), 2u);
    EXPECT_EQ(model.state().kind, Kind::approved);
    EXPECT_EQ(model.message(), std::nullopt);
}

TEST_F(QuelvoDevicePairingModelTest, AnAccessCheckGrantsDoubtsOrRemoves) {
    approve();
    // Only the first row grants access. An empty list of capabilities has its own message, while a
    // list without scorekeeping, a reply that contains a token, or another device's identifier
    // just leaves access unverified. In all of these rows the approval stays saved.
    const std::vector<std::pair<json, std::pair<Kind, std::optional<std::string>>>> answers = {
        {activeReply(), {Kind::approved, std::nullopt}},
        {changed(activeReply(), "capabilities", json::array()),
         {Kind::saved,
          "Scorekeeping is not enabled for this approval. Contact your administrator."}},
        {changed(activeReply(), "capabilities", {"broadcast"}), {Kind::saved, unverifiedText}},
        {changed(activeReply(), "token", relayDeviceToken), {Kind::saved, unverifiedText}},
        {changed(activeReply(), "deviceId", Uuid::random().upperText()),
         {Kind::saved, unverifiedText}},
    };
    for (const auto& [answer, expected] : answers) {
        standIn.on("POST", "/v2/devices/status", StandInReply::json(writeJson(answer)));
        run(model.checkAccess());
        EXPECT_EQ(model.state().kind, expected.first) << answer;
        EXPECT_EQ(model.message(), expected.second) << answer;
        EXPECT_TRUE(model.hasSavedApproval());
    }
    // A 401 is the service's clear refusal, and unlike the doubtful replies above it also deletes
    // the approval from the vault.
    standIn.on("POST", "/v2/devices/status", StandInReply::json("{}", 401));
    run(model.checkAccess());
    EXPECT_EQ(model.message(),
              "This computer\u2019s access was removed. Ask an administrator to approve it again.");
    EXPECT_FALSE(model.hasSavedApproval());
    EXPECT_EQ(vault.load(client.server(), scope), std::nullopt);
}

TEST_F(QuelvoDevicePairingModelTest, RestoresAndForgetsTheSavedApproval) {
    // With nothing in the vault, restoring leaves the model idle.
    model.restore();
    EXPECT_EQ(model.state().kind, Kind::idle);
    approve();
    // A second model over the same vault knows only what was stored, as after a restart of the
    // program.
    QuelvoDevicePairingModel relaunched(client, scope, vault, clock);
    relaunched.restore();
    // Saved and not approved: restore() reads the vault without asking the service, so access
    // still has to be confirmed by a check.
    EXPECT_EQ(relaunched.state().kind, Kind::saved);
    EXPECT_EQ(relaunched.message(), "Approval remembered. Checking access requires a connection.");
    relaunched.forget();
    EXPECT_EQ(relaunched.state(), (QuelvoDevicePairingModel::State{Kind::idle, ""}));
    EXPECT_EQ(vault.load(client.server(), scope), std::nullopt);
}

}  // namespace
}  // namespace quelvo
