#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "peers/SecretStoreTest.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelaySettings.hpp"
#include "scoring/HTTPSQuelvoScoringSessionClient.hpp"
#include "scoring/OperationDriver.hpp"
#include "scoring/QuelvoScorekeeperMessageBridge.hpp"
#include "scoring/QuelvoScoringSessionBroker.hpp"
#include "scoring/ScorekeeperDocumentSeal.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::ScoringServiceStandIn;
using Bridge = QuelvoScorekeeperMessageBridge;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid deviceID = *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");
const std::string scopeID = "district-7";
const std::string trustedHost = "scores.zorvanta.invalid";
// Spells the id of `game` in lower case; the two must change together, or the bridge refuses the
// fixture's own messages.
const std::string gamePage =
    "https://scores.zorvanta.invalid/game/6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8/scorekeeper";
const WallTime now{std::chrono::seconds(1772366400)};
const double nowMilliseconds = 1772366400000.0;
const std::string exchangePath = "/v2/scorekeeper/exchange";
const std::string commandPath = "/v2/scorekeeper/command";

// The web view as the bridge sees it: an identity and the page it shows.
struct PageView final : ScorekeeperPageView {
    // Tests assign this to move the page while the view's identity stays the same; nullopt means
    // that no page is shown.
    std::optional<Url> url = Url::parse(gamePage);
    std::optional<Url> currentURL() const override { return url; }
};

// What one message was answered with, once it was.
struct Answer {
    // A count and not a flag, so that a message answered twice is noticed in finish().
    int calls = 0;
    std::optional<json> value;
    std::optional<std::string> error;
    bool done() const { return calls > 0; }
    // Folds the three possible states into one string, so a test compares an answer in a single
    // step. A value takes precedence over an error.
    std::string text() const {
        if (!done()) return "unanswered";
        return value ? value->dump() : "error: " + error.value_or("");
    }
};

std::string errorText(const char* text) {
    return std::string("error: ") + text;
}

class ScorekeeperMessageBridgeTest : public peers::SecretStoreTest {
  protected:
    // The approval is stored under the server and scope that the broker was built with. The health
    // is reset to the game before the bridge gets it, so a document id for this game exists when
    // the first message arrives.
    void SetUp() override {
        vault.save({client.server().text(),
                    scopeID,
                    deviceID,
                    {QuelvoDeviceCapability::scorekeeping},
                    Secret(testing::scoringToken(relay::deviceTokenPrefix))});
        broker->selectGame(game);
        health->reset(game);
        bridge->setWebView(view);
        bridge->setQueueHealth(health);
    }
    void TearDown() override { vault.forget(client.server(), scopeID); }

    // Returns before the message's task has run, which lets a test change state in between. The
    // callback shares ownership of the answer, so a late reply still has somewhere to go.
    std::shared_ptr<Answer> post(json body, bool fromTop = true,
                                 const ScorekeeperPageView* from = nullptr) {
        auto answer = std::make_shared<Answer>();
        bridge->receive({from ? from : view.get(), fromTop, std::move(body)},
                        [answer](ScorekeeperAnswer given) {
                            ++answer->calls;
                            answer->value = std::move(given.value);
                            answer->error = std::move(given.error);
                        });
        return answer;
    }
    // Pumps the executor until the first answer or for 60 s; after a timeout the text is
    // "unanswered", so the caller's comparison fails instead of hanging.
    std::string finish(const std::shared_ptr<Answer>& answer) {
        executor.runUntil([&] { return answer->done(); }, 60s);
        EXPECT_LE(answer->calls, 1);
        return answer->text();
    }
    std::string send(json body, bool fromTop = true) {
        return finish(post(std::move(body), fromTop));
    }

    json connect(const std::string& id = game.lowerText()) const {
        return {{"operation", "connect"}, {"gameId", id}};
    }
    // Reading the document back into JSON lets tests damage single keys before posting it.
    json commandMessage(const Uuid& forGame = game, const std::string& action = "add-play") const {
        return {
            {"operation", "command"},
            {"command", json::parse(testing::commandDocument(forGame, Uuid::random(), action))}};
    }
    // Takes the document id at the time of the call, so a report built after health->reset names
    // the new document. The counts are raw JSON so that tests can pass wrong types and null.
    json queueStatus(json pending, json failed) const {
        return {{"operation", "queue-status"},
                {"gameId", game.upperText()},
                {"documentId", health->documentID().lowerText()},
                {"pending", std::move(pending)},
                {"failed", std::move(failed)}};
    }

    // Held by pointer so that a test can destroy the service while the client still has its
    // address.
    std::unique_ptr<ScoringServiceStandIn> service =
        std::make_unique<ScoringServiceStandIn>(nowMilliseconds);
    ManualExecutor executor;
    ManualWallClock clock{now};
    HttpsTransport transport{HttpsTransport::Configuration{service->http.caCertificatePath()}};
    HTTPSQuelvoScoringSessionClient client{
        *Url::parse(service->http.origin()),
        HTTPSQuelvoScoringSessionClient::defaultExchange(transport, executor)};
    KeychainRelayCredentialStorage storage{serviceName("bridge")};
    QuelvoDeviceApprovalVault vault{storage};
    std::shared_ptr<QuelvoScoringSessionBroker> broker =
        std::make_shared<QuelvoScoringSessionBroker>(client, scopeID, vault, clock);
    std::shared_ptr<ScoreQueueHealth> health = std::make_shared<ScoreQueueHealth>();
    // Shared, not a plain member, so that a test can drop the view before a posted task starts.
    std::shared_ptr<PageView> view = std::make_shared<PageView>();
    std::shared_ptr<Bridge> bridge = Bridge::make(broker, game, trustedHost, executor);
};

TEST_F(ScorekeeperMessageBridgeTest, ForeignOrMalformedMessagesAreRefusedOnArrival) {
    struct Case {
        std::string what;
        std::optional<std::string> page;
        bool fromTop;
        json body;
    };
    // Each page address departs from gamePage in one respect, so a failure names the check that
    // let it through. The bodies at the end are refused for their shape: not an object, or no text
    // under "operation".
    const std::vector<Case> cases = {
        {"a sub-frame", gamePage, false, connect()},
        {"another game's page",
         "https://scores.zorvanta.invalid/game/" + otherGame.lowerText() + "/scorekeeper", true,
         connect()},
        {"another host", "https://elsewhere.test/game/" + game.lowerText() + "/scorekeeper", true,
         connect()},
        {"a query", gamePage + "?x=1", true, connect()},
        {"a fragment", gamePage + "#top", true, connect()},
        {"a trailing slash", gamePage + "/", true, connect()},
        {"port 8443",
         "https://scores.zorvanta.invalid:8443/game/" + game.lowerText() + "/scorekeeper", true,
         connect()},
        {"http", "http://scores.zorvanta.invalid/game/" + game.lowerText() + "/scorekeeper", true,
         connect()},
        {"no page", std::nullopt, true, connect()},
        {"an empty body", gamePage, true, json::object()},
        {"no operation", gamePage, true, {{"gameId", game.lowerText()}}},
        {"a number as operation", gamePage, true, {{"operation", 3}}},
        {"an array body", gamePage, true, json::array({"connect"})},
        {"a text body", gamePage, true, "connect"},
    };
    for (const Case& c : cases) {
        view->url = c.page ? Url::parse(*c.page) : std::nullopt;
        EXPECT_EQ(send(c.body, c.fromTop), errorText(Bridge::refusedText)) << c.what;
    }
    view->url = Url::parse(gamePage);
    // Shows the right address but is a different object, so a matching page alone is not enough:
    // the sender must be the view given to setWebView.
    PageView otherView;
    EXPECT_EQ(finish(post(connect(), true, &otherView)), errorText(Bridge::refusedText));
    EXPECT_EQ(service->sent(exchangePath), 0u);
}

TEST_F(ScorekeeperMessageBridgeTest, AConnectAnswersThePageSessionAndOpensQueueReports) {
    // The report is well formed; it fails because no connect has succeeded yet.
    EXPECT_EQ(send(queueStatus(1, 0)), errorText(Bridge::queueUnavailableText));

    // An id in upper case is accepted, and the answer is in upper case whichever form was sent, as
    // the default connect() uses lower case.
    const auto answer = post(connect(game.upperText()));
    // A report while the connect is still out is not taken either.
    EXPECT_EQ(send(queueStatus(1, 0)), errorText(Bridge::queueUnavailableText));
    ASSERT_EQ(finish(answer),
              json({{"gameId", game.upperText()}, {"deviceId", deviceID.upperText()}}).dump());
    EXPECT_TRUE(bridge->queueConnected());

    EXPECT_EQ(send(queueStatus(3, 1)), R"({"accepted":true})");
    EXPECT_EQ(health->pending(), 3);
    EXPECT_EQ(health->failed(), 1);
    // The time of the report comes from the executor's clock, not from the wall clock.
    EXPECT_EQ(health->observedUptime(), toSeconds(executor.now()));
    // A count must be a whole number within range: 100,001 is refused here and 100,000 is taken
    // below. true is refused although it could convert to 1.
    for (const json& bad : {json(2.5), json(true), json(100'001), json(-1), json("3")}) {
        EXPECT_EQ(send(queueStatus(bad, 0)), errorText(Bridge::queueUnavailableText)) << bad;
    }
    // The refused reports left the last accepted count in place.
    EXPECT_EQ(health->pending(), 3);
    EXPECT_EQ(send(queueStatus(100'000, 0)), R"({"accepted":true})");
    // null is a valid report, not an error: it clears the count.
    EXPECT_EQ(send(queueStatus(nullptr, nullptr)), R"({"accepted":true})");
    EXPECT_FALSE(health->pending());

    // Every well-formed connect closes the queue before the broker is asked.
    EXPECT_EQ(send(queueStatus(2, 0)), R"({"accepted":true})");
    const auto again = post(connect());
    // Starts the connect's task without waiting for its outcome, so the checks below see the state
    // before the answer is in.
    executor.runUntilIdle();
    EXPECT_FALSE(bridge->queueConnected());
    EXPECT_FALSE(health->pending());
    finish(again);
}

TEST_F(ScorekeeperMessageBridgeTest, AConnectThatBreaksItsRulesNeverReachesTheBroker) {
    // These have a text operation and come from the right page, so they pass the checks on arrival
    // and fail later, with notConfirmedText in place of refusedText. An extra key is enough to
    // fail, as is an unknown operation.
    const std::vector<json> bodies = {
        {{"operation", "connect"}},
        {{"operation", "connect"}, {"gameId", game.lowerText()}, {"extra", 1}},
        {{"operation", "connect"}, {"gameId", "not-a-uuid"}},
        {{"operation", "connect"}, {"gameId", 7}},
        connect(otherGame.lowerText()),
        {{"operation", "snapshot"}, {"gameId", otherGame.lowerText()}},
        {{"operation", "reconnect"}, {"gameId", game.lowerText()}},
    };
    for (const json& body : bodies) {
        EXPECT_EQ(send(body), errorText(Bridge::notConfirmedText)) << body;
    }
    EXPECT_EQ(service->sent(exchangePath), 0u);
    EXPECT_FALSE(bridge->queueConnected());
}

TEST_F(ScorekeeperMessageBridgeTest, ABrokerFailureNeverShowsItsOwnText) {
    // The device route reads no snapshots: the broker refuses, the page sees our own words.
    EXPECT_EQ(send({{"operation", "snapshot"}, {"gameId", game.lowerText()}}),
              errorText(Bridge::notConfirmedText));
    // With no approval stored, the broker fails for another reason than above, yet the page reads
    // the same words.
    vault.forget(client.server(), scopeID);
    EXPECT_EQ(send(connect()), errorText(Bridge::notConfirmedText));
    EXPECT_FALSE(bridge->queueConnected());
}

TEST_F(ScorekeeperMessageBridgeTest, ACommandIsAnsweredWithTheServicesResult) {
    json message = commandMessage();
    const std::string request = message["command"]["requestId"];
    const std::string answer = send(message);
    EXPECT_EQ(answer,
              json({{"applied", true}, {"duplicate", false}, {"requestId", request}}).dump());
    ASSERT_EQ(service->sent(commandPath), 1u);
    // The command goes out as the page gave it, without the message around it. Comparing dumps
    // works because nlohmann::json keeps object keys sorted.
    EXPECT_EQ(service->http.requestsTo(commandPath).back().body, message["command"].dump());
}

// "review" answers a command that would fail again if repeated unchanged; the next test covers
// "connection".
TEST_F(ScorekeeperMessageBridgeTest, AFailedCommandTellsRetryFromReview) {
    struct Case {
        std::string what;
        json body;
    };
    json tooLong = commandMessage();
    // The empty note goes in first so that the measured size already counts its key and quotes.
    // Each 'x' then adds one byte, which brings the command to maximumBytes + 1, that is 16,384 +
    // 1 = 16,385.
    tooLong["command"]["payload"]["note"] = "";
    tooLong["command"]["payload"]["note"] =
        std::string(QuelvoScoringCommand::maximumBytes + 1 - tooLong["command"].dump().size(), 'x');
    ASSERT_EQ(tooLong["command"].dump().size(), 16'385u);
    json missing = commandMessage();
    missing["command"].erase("payload");
    const std::vector<Case> cases = {
        {"another game", commandMessage(otherGame)},
        {"a text command", {{"operation", "command"}, {"command", "add-play"}}},
        {"a number command", {{"operation", "command"}, {"command", 5}}},
        {"an extra key",
         [&] {
             json body = commandMessage();
             body["gameId"] = game.lowerText();
             return body;
         }()},
        {"16,385 bytes", tooLong},
        {"no payload", missing},
        {"an unknown action", commandMessage(game, "Add-Play")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(c.body), R"({"failure":"review"})") << c.what;
    }
    // The cases above were turned down before sending. A refusal by the service gives the same
    // answer, but there the command path counts one request.
    EXPECT_EQ(service->sent(commandPath), 0u);

    service->refuseCommands = true;
    EXPECT_EQ(send(commandMessage()), R"({"failure":"review"})");
    EXPECT_EQ(service->sent(commandPath), 1u);
}

TEST_F(ScorekeeperMessageBridgeTest, ACommandThatCannotReachTheServiceAsksForARetry) {
    // Connecting first matters: it leaves a lease behind, so the command itself meets the dead
    // connection and not a lease fetch.
    ASSERT_EQ(send(connect()),
              json({{"gameId", game.upperText()}, {"deviceId", deviceID.upperText()}}).dump());
    // The lease is cached; the service is gone when the command goes out.
    service.reset();
    EXPECT_EQ(send(commandMessage()), R"({"failure":"connection"})");
}

TEST_F(ScorekeeperMessageBridgeTest, AReleasedLockClosesQueueReportsUntilTheNextConnect) {
    ASSERT_NE(send(connect()).find("deviceId"), std::string::npos);
    ASSERT_EQ(send(queueStatus(4, 0)), R"({"accepted":true})");
    ASSERT_NE(send(commandMessage(game, "claim-lock")).find("applied"), std::string::npos);
    // Claiming the lock leaves the queue open; it is the applied release that closes it and clears
    // the counts.
    EXPECT_TRUE(bridge->queueConnected());
    ASSERT_NE(send(commandMessage(game, "release-lock")).find("applied"), std::string::npos);
    EXPECT_FALSE(bridge->queueConnected());
    EXPECT_FALSE(health->pending());
    EXPECT_EQ(send(queueStatus(1, 0)), errorText(Bridge::queueUnavailableText));
    ASSERT_NE(send(connect()).find("deviceId"), std::string::npos);
    EXPECT_EQ(send(queueStatus(1, 0)), R"({"accepted":true})");
}

TEST_F(ScorekeeperMessageBridgeTest, ANewDocumentEndsWhatTheOldOneAsked) {
    // Replaced between arrival and the start of its task.
    const auto early = post(connect());
    health->reset(game);
    EXPECT_EQ(finish(early), errorText(Bridge::closedText));
    EXPECT_EQ(service->sent(exchangePath), 0u);

    // Replaced while the broker works: the command was sent, but its page is gone.
    ASSERT_NE(send(connect()).find("deviceId"), std::string::npos);
    service->commands.close();
    // Uses the lease from the connect, so the command is the request that waits at the gate.
    const auto late = post(commandMessage());
    testing::OperationDriver driver{executor};
    ASSERT_TRUE(driver.runUntilAt(service->commands, 1));
    health->reset(game);
    service->commands.release();
    // The text differs from the early case: closedText means that nothing was started, while here
    // the service did get the command and its result is withheld.
    EXPECT_EQ(finish(late), errorText(Bridge::notConfirmedText));
}

TEST_F(ScorekeeperMessageBridgeTest, APageThatLeftTheGameWhileAskingGetsNoResult) {
    ASSERT_NE(send(connect()).find("deviceId"), std::string::npos);
    service->commands.close();
    const auto answer = post(commandMessage());
    testing::OperationDriver driver{executor};
    ASSERT_TRUE(driver.runUntilAt(service->commands, 1));
    // Same document and view, but its address moved off the game's page.
    view->url = Url::parse(gamePage + "?moved");
    service->commands.release();
    EXPECT_EQ(finish(answer), R"({"failure":"review"})");

    // Gone altogether: the view is dropped before the task starts.
    view->url = Url::parse(gamePage);
    // The address is restored first, so the message passes on arrival and it is the lost view that
    // ends it.
    const auto closed = post(connect());
    view.reset();
    EXPECT_EQ(finish(closed), errorText(Bridge::closedText));
}

TEST_F(ScorekeeperMessageBridgeTest, CommandsPostedBackToBackReachTheBrokerTogether) {
    ASSERT_NE(send(connect()).find("deviceId"), std::string::npos);
    service->commands.close();
    const auto first = post(commandMessage());
    const auto second = post(commandMessage());
    testing::OperationDriver driver{executor};
    // With the gate closed the first command cannot finish, so a second arrival proves that the
    // bridge does not queue commands one behind the other. EXPECT lets the test go on to release
    // the gate even if this fails.
    EXPECT_TRUE(driver.runUntilAt(service->commands, 2));
    service->commands.release();
    EXPECT_NE(finish(first).find("applied"), std::string::npos);
    EXPECT_NE(finish(second).find("applied"), std::string::npos);
}

TEST(ScorekeeperDocumentSealTest, OnlyTheCurrentSecretUnwrapsAMessage) {
    ScorekeeperDocumentSeal seal;
    const std::string script = seal.script();
    // The searched text is 14 characters long, so this lands on the first character after the
    // quote; the secret is the next 64.
    const std::size_t start = script.find("const seal = '") + 14;
    const std::string secret = script.substr(start, 64);
    const json body = {{"operation", "connect"}};
    const json sealed = {{"zorvantaQuelvoSeal", secret}, {"message", body}};

    const auto opened = seal.open(sealed);
    EXPECT_TRUE(opened.sealed);
    EXPECT_EQ(opened.body, body);

    // A wrong secret of the right length is not an error: the message comes back whole, wrapper
    // included, and marked as not sealed.
    const json forged = {{"zorvantaQuelvoSeal", std::string(64, '0')}, {"message", body}};
    EXPECT_FALSE(seal.open(forged).sealed);
    EXPECT_EQ(seal.open(forged).body, forged);
    EXPECT_FALSE(seal.open(body).sealed);
    // The wrapper must hold exactly its two keys; a third one voids it even with the right secret.
    json extra = sealed;
    extra["more"] = 1;
    EXPECT_FALSE(seal.open(extra).sealed);

    // Renewing makes messages sealed under the old secret useless, so a script taken before this
    // call no longer matches and has to be fetched again.
    seal.renew();
    EXPECT_FALSE(seal.open(sealed).sealed);
    EXPECT_EQ(seal.script().find(secret), std::string::npos);
}

}  // namespace
}  // namespace quelvo
