/*
 * Tests the HTTPS client alone, without broker or approval storage, against a loopback server that
 * gives prepared answers. Its three calls each send one token and one JSON body: `issue` turns a
 * device token into a handoff, `exchange` a handoff into a lease, and `execute` sends a command
 * under a lease. The tests look at the recorded requests for what was sent, and at the outcome
 * name for how a reply was judged.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "organization/TaskRunning.hpp"
#include "peers/HttpsStandIn.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "scoring/HTTPSQuelvoScoringSessionClient.hpp"
#include "scoring/ScoringFixtures.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using peers::HttpsStandIn;
using peers::StandInReply;
using testing::outcomeName;
using testing::runToEnd;

const Uuid game = *Uuid::parse("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
const Uuid request = *Uuid::parse("0d0e0f10-1112-4314-9516-17181920aabb");
const std::string deviceToken = testing::scoringToken("qsd__");
const std::string handoffToken = testing::scoringToken(scoring::handoffTokenPrefix);
const std::string leaseToken = testing::scoringToken(scoring::leaseTokenPrefix);

// A well-formed answer to the request with the given id. Passing a different id gives an answer
// that belongs to another command.
json resultFor(const Uuid& answering) {
    return {{"applied", true}, {"duplicate", false}, {"requestId", answering.lowerText()}};
}

class ScoringSessionClientTest : public ::testing::Test {
  protected:
    template <class T>
    std::string run(Task<T> task) {
        return outcomeName(runToEnd(executor, std::move(task)));
    }
    // Uses the fixed `request` id, because the prepared answers must name the id of the command
    // they answer.
    QuelvoScoringCommand command() const {
        return QuelvoScoringCommand::read(testing::commandDocument(game, request));
    }

    // Declared first because the transport and the client below read its certificate and origin
    // while they are built.
    HttpsStandIn standIn;
    ManualExecutor executor;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    // The origin is given with a final slash, yet the handlers are registered under plain paths
    // such as /v2/scorekeeper/handoff, so the slash must not end up doubled in a request.
    HTTPSQuelvoScoringSessionClient client{
        *Url::parse(standIn.origin() + "/"),
        HTTPSQuelvoScoringSessionClient::defaultExchange(transport, executor)};
};

// Covers construction alone, so the exchange is a stub and no server is needed. A server that
// isn't a bare https origin is refused by the constructor, before a token could be sent to it.
TEST(ScoringSessionClientServerTest, KeepsTheNormalisedOriginAndRefusesOtherServers) {
    const auto exchange = [](HttpsRequest) -> Task<HttpsReply> { co_return HttpsReply{}; };
    const HTTPSQuelvoScoringSessionClient upper(*Url::parse("HTTPS://Score.Zorvanta.INVALID:443/"),
                                                exchange);
    EXPECT_EQ(upper.server().text(), "https://score.zorvanta.invalid");
    for (const char* refused :
         {"http://score.zorvanta.invalid", "https://score.zorvanta.invalid/?a",
          "https://score.zorvanta.invalid/v2"}) {
        EXPECT_THROW(HTTPSQuelvoScoringSessionClient(*Url::parse(refused), exchange),
                     RelayDeviceVaultError)
            << refused;
    }
}

TEST_F(ScoringSessionClientTest, SendsEachTokenOnlyAsBearerAndTheGameInLowerCase) {
    // This reply names the game in upper case and the next one in lower case. Both are accepted,
    // so the game is compared as a UUID and not as text.
    standIn.on(
        "POST", "/v2/scorekeeper/handoff",
        StandInReply::json(json{
            {"handoff", handoffToken}, {"gameId", game.upperText()}, {"expiresAt", 1772366460000}}
                               .dump()));
    standIn.on(
        "POST", "/v2/scorekeeper/exchange",
        StandInReply::json(
            json{{"token", leaseToken}, {"gameId", game.lowerText()}, {"expiresAt", 1772366460000}}
                .dump()));
    const auto handoff = runToEnd(executor, client.issue(Secret(deviceToken), game));
    ASSERT_EQ(outcomeName(handoff), "ok");
    EXPECT_EQ(handoff->value().handoff.reveal(), handoffToken);
    const auto lease = runToEnd(executor, client.exchange(Secret(handoffToken), game));
    ASSERT_EQ(outcomeName(lease), "ok");
    EXPECT_EQ(lease->value().token.reveal(), leaseToken);

    const auto sent = standIn.requests();
    // The loop below picks the expected token by index, so a different number of requests has to
    // end the test here.
    ASSERT_EQ(sent.size(), 2u);
    // In the order of the calls above: the device token for the handoff, then the handoff for the
    // lease.
    const std::vector<std::string> bearers = {deviceToken, handoffToken};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].headers.find("Authorization"), "Bearer " + bearers[i]);
        EXPECT_EQ(sent[i].headers.find("Content-Type"), "application/json");
        // Comparing the whole body, and the empty query below, is what proves that the token
        // travels in the header and nowhere else in these parts of the request.
        EXPECT_EQ(sent[i].body, json({{"gameId", game.lowerText()}}).dump());
        EXPECT_EQ(sent[i].query, "");
    }
}

TEST_F(ScoringSessionClientTest, SendsTheCommandBytesVerbatimAndChecksTheAnswer) {
    // The odd blanks, the line break and the unsorted keys are deliberate. Parsing this text and
    // writing it out again would change it, so equal bytes show that the command was passed on
    // untouched.
    const std::string data =
        "{ \"payload\": {\"z\": 1, \"a\": [ ]},\n  \"action\": \"add-play\", "
        "\"requestId\": \"" +
        request.lowerText() + "\", \"gameId\": \"" + game.lowerText() + "\" }";
    standIn.on("POST", "/v2/scorekeeper/command", StandInReply::json(resultFor(request).dump()));
    EXPECT_EQ(run(client.execute(Secret(leaseToken), QuelvoScoringCommand::read(data))), "ok");
    ASSERT_EQ(standIn.requests().size(), 1u);
    EXPECT_EQ(standIn.requests()[0].body, data);
    EXPECT_EQ(standIn.requests()[0].headers.find("Authorization"), "Bearer " + leaseToken);

    // Replaces the earlier answer on this path. The game's UUID serves as a wrong request id, so a
    // complete answer is refused because it belongs to a different request.
    standIn.on("POST", "/v2/scorekeeper/command", StandInReply::json(resultFor(game).dump()));
    EXPECT_EQ(run(client.execute(Secret(leaseToken), command())), "invalidResponse");
}

TEST_F(ScoringSessionClientTest, JudgesTheReplyByStatusAddressTypeAndSize) {
    const std::string answer = resultFor(request).dump();
    // Keeps the good body and changes the content type alone.
    const auto typed = [&](std::string type) {
        StandInReply reply = StandInReply::json(answer);
        reply.contentType = std::move(type);
        return reply;
    };
    // Blanks after a JSON document are allowed, so the size is the one thing that changes. `size`
    // must not be smaller than the answer, or the unsigned subtraction wraps round to a huge
    // number.
    const auto padded = [&](std::size_t size) {
        return StandInReply::json(answer + std::string(size - answer.size(), ' '));
    };
    struct Case {
        std::string label;
        StandInReply reply;
        std::string outcome;
    };
    // The status rows carry a good body, so the status alone decides: 401 and 403 mean
    // "unauthorized", the other refusals "unavailable". A charset after application/json is fine,
    // but text/json is not accepted. The limit of 4,096 bytes includes blanks, and a reply above
    // it is "invalidResponse", while one that doesn't parse or lacks a key is "decodingFailed".
    const std::vector<Case> cases = {
        {"401", StandInReply::json(answer, 401), "unauthorized"},
        {"403", StandInReply::json(answer, 403), "unauthorized"},
        {"404", StandInReply::json(answer, 404), "unavailable"},
        {"409", StandInReply::json(answer, 409), "unavailable"},
        {"500", StandInReply::json(answer, 500), "unavailable"},
        {"302", StandInReply::redirect(302, standIn.url("/elsewhere")), "unavailable"},
        {"JSON with a charset", typed("application/json; charset=utf-8"), "ok"},
        {"text/json", typed("text/json"), "unavailable"},
        {"an HTML page", typed("text/html"), "unavailable"},
        {"no type", typed(""), "unavailable"},
        {"4,096 bytes", padded(4'096), "ok"},
        {"4,097 bytes", padded(4'097), "invalidResponse"},
        {"not JSON", StandInReply::json("<html></html>"), "decodingFailed"},
        {"a missing key", StandInReply::json(R"({"applied":true,"duplicate":false})"),
         "decodingFailed"},
    };
    for (const Case& each : cases) {
        standIn.on("POST", "/v2/scorekeeper/command", each.reply);
        EXPECT_EQ(run(client.execute(Secret(leaseToken), command())), each.outcome) << each.label;
    }
    // Shows that the redirect was not followed at all, rather than followed and then refused, so
    // the lease token didn't go to the other address.
    EXPECT_EQ(standIn.requestsTo("/elsewhere").size(), 0u);
}

// A failed connection must keep its own error and not become "unavailable", since the transport
// error is what tells a lost connection from a refusal by the service. Nothing may listen on port
// 1 of the machine.
TEST_F(ScoringSessionClientTest, PassesTransportFailuresOnUnchanged) {
    const Url closed = *Url::parse("https://127.0.0.1:1");
    const HTTPSQuelvoScoringSessionClient unreachable(
        closed, HTTPSQuelvoScoringSessionClient::defaultExchange(transport, executor));
    EXPECT_EQ(run(unreachable.issue(Secret(deviceToken), game)),
              "transport: " + std::string(describe(HttpsError::connectionFailed)));
}

}  // namespace
}  // namespace quelvo
