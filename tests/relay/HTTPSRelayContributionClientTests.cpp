#include "relay/HTTPSRelayContributionClient.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RelayFixtures.hpp"
#include "base/InternetDate.hpp"
#include "base/JsonWriter.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::HttpsStandIn;
using peers::runToEnd;
using peers::StandInReply;
using peers::StandInRequest;
using testing::outcomeName;
using testing::relayDeviceID;
using testing::relayDeviceToken;
using testing::relayNow;

const Uuid& session = testing::relaySession;
const std::string scope = "relay-scope";

class HTTPSRelayContributionClientTest : public peers::SecretStoreTest {
  protected:
    // Gives each test a credential that lasts one hour from relayNow; a test that needs none has
    // to remove it or move the clock.
    void SetUp() override { saveCredential(relayDeviceToken); }
    void TearDown() override { vault.forget(control(), scope); }

    Url control() const { return *Url::parse(standIn.origin()); }
    // The same address goes into the client's configuration and into the grants, so the two agree.
    // These tests only compare it as text and open no stream.
    std::string ingest() const { return "rtmps://127.0.0.1:" + std::to_string(standIn.port()); }

    // Expiry is counted from relayNow and not from the clock member, so moving the clock ages a
    // credential that is already saved.
    void saveCredential(const std::string& token) {
        vault.save(
            RelayDeviceCredential(control(), scope, relayDeviceID, relayNow + 1h, Secret(token)),
            relayNow);
    }

    json grant(const std::string& token) const { return testing::relayGrant(token, ingest()); }

    std::shared_ptr<HTTPSRelayContributionClient> makeClient() {
        return std::make_shared<HTTPSRelayContributionClient>(
            RelayContributionConfiguration(control(), ingest()), scope, vault,
            HTTPSRelayContributionClient::defaultExchange(transport, executor), executor, clock);
    }

    // Returns only when the task has ended, so a request that must still be running while the test
    // acts is started with spawn instead.
    std::optional<Outcome<RelayContributionConnection>> connect() {
        return runToEnd(executor, client->connection("40619", session, "input-7"));
    }

    HttpsStandIn standIn;
    ManualExecutor executor;
    ManualWallClock clock{relayNow};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    KeychainRelayCredentialStorage storage{serviceName("contribution")};
    RelayDeviceVault vault{storage};
    std::shared_ptr<HTTPSRelayContributionClient> client = makeClient();
    // The two tokens differ only in their letter, so the stream key shows which grant it came
    // from.
    const std::string firstToken = std::string(43, 'A');
    const std::string secondToken = std::string(43, 'B');
};

TEST_F(HTTPSRelayContributionClientTest, ResolvesACodeWithTheDeviceCredential) {
    standIn.on("POST", "/v1/resolve",
               StandInReply::json(writeJson(testing::relaySessionDocument())));
    const auto resolved = runToEnd(executor, client->resolve("40619"));
    ASSERT_EQ(outcomeName(resolved), "ok");
    EXPECT_EQ(resolved->value().sessionID, session);
    EXPECT_EQ(resolved->value().inputID, "input-7");

    const auto requests = standIn.requestsTo("/v1/resolve");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.find("Authorization"), "Bearer " + relayDeviceToken);
    EXPECT_EQ(requests[0].headers.find("Content-Type"), "application/json");
    EXPECT_EQ(json::parse(requests[0].body), json({{"code", "40619"}}));
}

// The handler counts its calls: the first gets firstToken, later ones secondToken. A client that
// kept its first grant would show the A token in the second stream key and leave one request
// instead of two.
TEST_F(HTTPSRelayContributionClientTest, EveryAttemptAsksForAGrantOfItsOwn) {
    std::atomic<int> asked = 0;
    standIn.on("POST", "/v1/input-grants", [&](const StandInRequest&) {
        return StandInReply::json(writeJson(grant(++asked == 1 ? firstToken : secondToken)));
    });
    ASSERT_EQ(outcomeName(connect()), "ok");
    const auto second = connect();
    ASSERT_EQ(outcomeName(second), "ok");
    EXPECT_EQ(second->value().streamKey.reveal(), "input-7?user=publisher&pass=" + secondToken);
    EXPECT_EQ(second->value().server,
              ingest() + "/quelvo/live-1/" + session.lowerText() + "/inputs");

    const auto requests = standIn.requestsTo("/v1/input-grants");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json::parse(requests[1].body), json({{"code", "40619"}, {"inputId", "input-7"}}));
}

TEST_F(HTTPSRelayContributionClientTest, AMalformedCodeOrInputSendsNothing) {
    // The accepted code has five digits, so these are one digit short, one too long, one with a
    // letter, and empty. Each goes through both calls.
    for (const char* code : {"4061", "406190", "4061a", ""}) {
        EXPECT_EQ(outcomeName(runToEnd(executor, client->resolve(code))), "unavailable") << code;
        EXPECT_EQ(outcomeName(runToEnd(executor, client->connection(code, session, "input-7"))),
                  "unavailable")
            << code;
    }
    EXPECT_EQ(outcomeName(runToEnd(executor, client->connection("40619", session, "in/put"))),
              "unavailable");
    // Checked once at the end for all nine calls: four codes through two methods, plus the input
    // with a slash.
    EXPECT_TRUE(standIn.requests().empty());
}

TEST_F(HTTPSRelayContributionClientTest, JudgesTheReplyByItsSizeBeforeItsStatus) {
    const std::string valid = writeJson(grant(firstToken));
    json padded = grant(firstToken);
    padded["padding"] = "";
    // The empty padding field is measured first so that its name and quotes count. Each letter
    // then adds one byte: a grant of 300 bytes leaves room for 7892, which makes padded exactly
    // 8192 bytes and over 8193.
    const std::size_t room = 8192 - writeJson(padded).size();
    padded["padding"] = std::string(room, 'p');
    json over = padded;
    over["padding"] = std::string(room + 1, 'p');
    ASSERT_EQ(writeJson(padded).size(), 8192u);

    StandInReply unauthorizedHuge = StandInReply::bytes(9000);
    unauthorizedHuge.status = 401;
    // The pair that shows the order is the 401: with a small body it means approvalRequired, with
    // 9000 bytes it is invalidResponse, because the size is judged first. A valid grant under 404
    // or 500 is still unavailable, so a good body does not make up for a bad status.
    const std::vector<std::pair<StandInReply, std::string>> replies = {
        {StandInReply::json(writeJson(padded)), "ok"},
        {StandInReply::json(writeJson(over)), "invalidResponse"},
        {StandInReply::redirect(302, standIn.url("/v1/input-grants")), "unavailable"},
        {StandInReply::json(valid, 401), "approvalRequired"},
        {StandInReply::json(valid, 403), "approvalRequired"},
        {unauthorizedHuge, "invalidResponse"},
        {StandInReply::json(valid, 500), "unavailable"},
        {StandInReply::json("", 204), "unavailable"},
        {StandInReply::json(valid, 404), "unavailable"},
    };
    for (const auto& [reply, expected] : replies) {
        standIn.on("POST", "/v1/input-grants", reply);
        EXPECT_EQ(outcomeName(connect()), expected) << reply.status;
    }
    // A refusal changes nothing stored.
    EXPECT_TRUE(vault.load(control(), scope, relayNow));
}

TEST_F(HTTPSRelayContributionClientTest, NoOrAnExpiredCredentialNeedsApprovalAndSendsNothing) {
    // The expiry itself already counts as expired: the credential ends at relayNow + 1h, and that
    // is the time set here.
    clock.set(relayNow + 1h);
    EXPECT_EQ(outcomeName(connect()), "approvalRequired");
    // Meeting an expired credential also deletes it from storage, which the client does without
    // sending a request.
    EXPECT_EQ(storage.read(RelayDeviceVault::key(standIn.origin(), scope)), std::nullopt);
    // Back at relayNow the credential would be valid again if it were still stored, so a second
    // approvalRequired shows the case of no credential at all.
    clock.set(relayNow);
    EXPECT_EQ(outcomeName(connect()), "approvalRequired");
    EXPECT_TRUE(standIn.requests().empty());
}

TEST_F(HTTPSRelayContributionClientTest, ASecondRequestWhileOneRunsFailsAtOnce) {
    StandInReply slow = StandInReply::json(writeJson(grant(firstToken)));
    slow.delay = 2s;
    standIn.on("POST", "/v1/input-grants", slow);
    std::optional<Outcome<RelayContributionConnection>> first;
    spawn(executor, client->connection("40619", session, "input-7"),
          [&](Outcome<RelayContributionConnection> outcome) { first.emplace(std::move(outcome)); });
    // Gets the first request on its way without waiting for its answer. The two-second delay then
    // keeps it running while connect() tries a second one.
    executor.runUntilIdle();
    ASSERT_TRUE(standIn.waitForRequests(1, 30s));
    EXPECT_EQ(outcomeName(connect()), "unavailable");
    executor.runUntil([&] { return first.has_value(); }, 60s);
    EXPECT_EQ(outcomeName(first), "ok");
    // A count of one proves that the second call was refused within the client and never reached
    // the service.
    EXPECT_EQ(standIn.requests().size(), 1u);
}

TEST_F(HTTPSRelayContributionClientTest, AnAnswerAfterInvalidateIsACancellation) {
    StandInReply slow = StandInReply::json(writeJson(grant(firstToken)));
    slow.delay = 1s;
    standIn.on("POST", "/v1/input-grants", slow);
    std::optional<Outcome<RelayContributionConnection>> first;
    spawn(executor, client->connection("40619", session, "input-7"),
          [&](Outcome<RelayContributionConnection> outcome) { first.emplace(std::move(outcome)); });
    executor.runUntilIdle();
    ASSERT_TRUE(standIn.waitForRequests(1, 30s));
    // The grant that arrives after this is valid, but it belongs to a request made before
    // invalidate(), so it must come out as cancelled and not as a connection.
    client->invalidate();
    executor.runUntil([&] { return first.has_value(); }, 60s);
    EXPECT_EQ(outcomeName(first), "cancelled");
    // Invalidating ends the request that was running, not the client: the next one works as usual.
    EXPECT_EQ(outcomeName(connect()), "ok");
}

TEST_F(HTTPSRelayContributionClientTest, ACredentialForgottenOrReplacedMeanwhileNeedsApproval) {
    // The replacement has the proper prefix and a body of 43 characters, so it is refused for
    // differing from the token that was sent, not for its form.
    const std::string replacement = std::string(relay::deviceTokenPrefix) + std::string(43, 'z');
    for (const bool replaced : {false, true}) {
        // The vault is changed inside the handler, when the request has already left with the old
        // credential. The client can only notice by looking at the vault again once the reply is
        // in.
        standIn.on("POST", "/v1/input-grants", [&](const StandInRequest&) {
            if (replaced) {
                saveCredential(replacement);
            } else {
                vault.forget(control(), scope);
            }
            return StandInReply::json(writeJson(grant(firstToken)));
        });
        EXPECT_EQ(outcomeName(connect()), "approvalRequired") << replaced;
        // Restores the starting credential. Without it the second round would find an empty vault
        // and stop before sending anything.
        saveCredential(relayDeviceToken);
    }
}

TEST_F(HTTPSRelayContributionClientTest, ThePublishersCallRunsOnTheMainExecutor) {
    standIn.on("POST", "/v1/input-grants", StandInReply::json(writeJson(grant(firstToken))));
    // Guards onMain and answer, which the callback writes and the waiting test reads.
    std::mutex lock;
    std::optional<Outcome<RelayContributionConnection>> answer;
    bool onMain = false;
    std::thread publisher([&] {
        client->nextConnection("40619", session, "input-7",
                               [&](Outcome<RelayContributionConnection> outcome) {
                                   std::lock_guard guard(lock);
                                   onMain = executor.isCurrent();
                                   answer.emplace(std::move(outcome));
                               });
    });
    // Joining before the executor runs works only because nextConnection() returns without waiting
    // for its answer; if it blocked, this line would never finish.
    publisher.join();
    executor.runUntil(
        [&] {
            std::lock_guard guard(lock);
            return answer.has_value();
        },
        60s);
    std::lock_guard guard(lock);
    EXPECT_EQ(outcomeName(answer), "ok");
    EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace quelvo
