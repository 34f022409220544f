/*
 * Runs the organization client against a local HTTPS server and checks the scoring, health and
 * broadcast requests it sends and how it judges the replies. A test registers a reply for a path,
 * runs the client's task to its end on a manual executor, and compares a short outcome name. In
 * these tests unauthorized means that the client refused before sending, which the counts of
 * received requests confirm, while invalidResponse and decodingFailed concern a reply that did
 * arrive. The wall clock is fixed, so lease limits can be tested to a fraction of a second.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "OrganizationFixtures.hpp"
#include "TaskRunning.hpp"
#include "games/GameRows.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "organization/QuelvoPrivateBroadcast.hpp"
#include "peers/HttpsStandIn.hpp"
#include "scoring/ScoringFixtures.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::HttpsStandIn;
using peers::StandInReply;
using testing::credentialFor;
using testing::outcomeName;
using testing::runToEnd;
using Capability = QuelvoOrganizationCapability;
using Kind = QuelvoOrganizationBinding::Kind;

// Shares its body with the device token family and is told apart by the prefix, which is what the
// device token cases below depend on.
const std::string leaseToken = std::string(organization::scoringLeasePrefix) + testing::tokenBody;
const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
// Differs from game in its first digit only, so a match on part of the ID would be noticed.
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
// Contains letters, so its upper-case and lower-case texts differ and the tests can check that
// case is ignored.
const Uuid requestID = *Uuid::parse("0d0e0f10-1112-4314-9516-17181920aabb");
// 2026-03-01T12:00:00Z
const WallTime now{std::chrono::seconds(1772366400)};
// The same instant as now, in the milliseconds used by expiresAt.
const double nowMilliseconds = 1772366400000.0;

std::string path(const std::string& function) {
    return "/functions/v1/quelvo-connections/" + function;
}

class ScoringAndAssignmentRequestsTest : public ::testing::Test {
  protected:
    // The client works for one binding, so a test about another school or team builds its own
    // client over the shared transport and clock.
    QuelvoOrganizationClient clientFor(QuelvoOrganizationBinding binding) {
        return QuelvoOrganizationClient(
            *Url::parse(standIn.origin()), binding,
            QuelvoOrganizationClient::defaultTransport(transport, executor), clock);
    }
    // Issued for the test server's own origin; a credential for another origin is refused without
    // a request.
    QuelvoOrganizationCredential credential(
        std::vector<Capability> capabilities,
        QuelvoOrganizationBinding binding = testing::schoolBinding()) const {
        return credentialFor(standIn.origin(), binding, std::move(capabilities));
    }
    // Seconds may be fractional or negative: 125 gives 1772366525000, and -0.001 gives an expiry
    // one millisecond before now.
    QuelvoScoringLease leaseExpiringIn(double seconds, Uuid forGame = game) const {
        return {Secret(leaseToken), forGame, nowMilliseconds + seconds * 1000};
    }
    template <class T>
    std::string run(Task<T> task) {
        return outcomeName(runToEnd(executor, std::move(task)));
    }
    std::size_t sentTo(const std::string& function) const {
        return standIn.requestsTo(path(function)).size();
    }

    // The order of these members matters. They are built from top to bottom, and the transport
    // needs the server's certificate path, while the client needs the server's origin, the
    // transport, the executor and the clock. Destruction runs the other way, so the client goes
    // first.
    HttpsStandIn standIn;
    ManualExecutor executor;
    ManualWallClock clock{now};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    QuelvoOrganizationClient client = clientFor(testing::schoolBinding());
};

// The game ID is written in upper case, so the accepted case also shows that the client compares
// IDs without regard to case.
json leaseReply(double secondsAhead, const Uuid& forGame = game,
                const std::string& token = leaseToken) {
    return {{"token", token},
            {"gameId", forGame.upperText()},
            {"expiresAt", nowMilliseconds + secondsAhead * 1000}};
}

TEST_F(ScoringAndAssignmentRequestsTest, ALeaseReplyIsForTheGameAndWithinItsWindow) {
    const auto scorer = credential({Capability::scorekeeping});
    struct Case {
        std::string label;
        json reply;
        std::string expected;
    };
    // The limits of the window: exactly 125 s ahead is still accepted and 125.5 s is not, and a
    // lease with 0 s left already counts as expired.
    const std::vector<Case> cases = {
        {"exactly 125 s ahead", leaseReply(125), "ok"},
        {"125.5 s ahead", leaseReply(125.5), "invalidResponse"},
        {"expiring now", leaseReply(0), "invalidResponse"},
        {"expired", leaseReply(-10), "invalidResponse"},
        {"for another game", leaseReply(60, otherGame), "invalidResponse"},
        {"a device token", leaseReply(60, game, testing::deviceToken), "invalidResponse"},
    };
    // Every case reaches the server, since the credential and game are good; only the reply
    // decides the outcome.
    for (const Case& each : cases) {
        standIn.on("POST", path("scoring/session"), StandInReply::json(each.reply.dump()));
        EXPECT_EQ(run(client.lease(scorer, game)), each.expected) << each.label;
    }
    const auto sent = standIn.requestsTo(path("scoring/session"));
    const json body = json::parse(sent[0].body);
    // Requests carry the game ID in lower case, although the replies above spell it in upper case.
    EXPECT_EQ(body["gameId"], game.lowerText());
    EXPECT_EQ(body["binding"]["kind"], "schools");
    EXPECT_EQ(sent[0].headers.find("Authorization"), "Bearer " + testing::deviceToken);

    EXPECT_EQ(run(client.lease(credential({Capability::gamesRead}), game)), "unauthorized");
    EXPECT_EQ(run(client.snapshot(credential({Capability::gamesRead}), game)), "unauthorized");
    // Six cases gave six requests, so the call without the scorekeeping capability added none.
    EXPECT_EQ(sentTo("scoring/session"), cases.size());
    EXPECT_EQ(sentTo("scoring/snapshot"), 0u);
}

TEST_F(ScoringAndAssignmentRequestsTest, ACommandGoesOutAsWrittenUnderAFreshLeaseOnly) {
    // The double spaces, the blanks inside the braces and the upper-case game ID would be lost if
    // the client parsed this text and wrote it again, so the body comparison below proves that it
    // is sent unchanged.
    const std::string written =
        R"({ "gameId":"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8",  "requestId":")" +
        requestID.lowerText() + R"(", "action":"score" })";
    const QuelvoScoringCommand command{game, requestID, "score", written};
    // The command holds the request ID in lower case and the answer in upper case; they must still
    // match.
    const json answer = {
        {"applied", true}, {"duplicate", false}, {"requestId", requestID.upperText()}};
    standIn.on("POST", path("scoring/command"), StandInReply::json(answer.dump()));

    // The client checks a lease again when it is used, with the same 125 s limit as on receipt, so
    // a lease built by hand gets no further than one that has run out.
    const std::vector<std::pair<std::string, QuelvoScoringLease>> refused = {
        {"expired a moment ago", leaseExpiringIn(-0.001)},
        {"beyond 125 s", leaseExpiringIn(125.5)},
        {"for another game", leaseExpiringIn(60, otherGame)},
        {"with a device token", {Secret(testing::deviceToken), game, nowMilliseconds + 60000}},
    };
    for (const auto& [label, lease] : refused) {
        EXPECT_EQ(run(client.execute(lease, command)), "unauthorized") << label;
    }
    EXPECT_EQ(sentTo("scoring/command"), 0u);

    ASSERT_EQ(run(client.execute(leaseExpiringIn(125), command)), "ok");
    const auto sent = standIn.requestsTo(path("scoring/command"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, written);
    // A command is authorized by the lease token, while the request for a lease carries the device
    // token.
    EXPECT_EQ(sent[0].headers.find("Authorization"), "Bearer " + leaseToken);

    // An answer naming another request can't confirm this command, even though it says applied.
    json otherAnswer = answer;
    otherAnswer["requestId"] = otherGame.lowerText();
    standIn.on("POST", path("scoring/command"), StandInReply::json(otherAnswer.dump()));
    EXPECT_EQ(run(client.execute(leaseExpiringIn(60), command)), "invalidResponse");
}

TEST_F(ScoringAndAssignmentRequestsTest, ASnapshotIsReadUpToItsLargerLimitAndMustBeTheGames) {
    const auto scorer = credential({Capability::scorekeeping});
    // Pads the document with trailing blanks, which JSON allows, to reach an exact byte count. The
    // size must not be below the document's own length, or the unsigned subtraction would wrap
    // round to a huge count.
    const auto snapshotOfSize = [](const Uuid& id, std::size_t size) {
        const json document = testing::scoringSnapshot(id, 1);
        std::string body = document.dump();
        return body + std::string(size - body.size(), ' ');
    };
    // 524,288 bytes is 512 KiB, the largest body accepted; one byte more is refused below.
    standIn.on("POST", path("scoring/snapshot"), StandInReply::json(snapshotOfSize(game, 524'288)));
    const auto outcome = runToEnd(executor, client.snapshot(scorer, game));
    ASSERT_EQ(outcomeName(outcome), "ok");
    // The snapshot's data is the compact rewritten form, without the padding.
    EXPECT_EQ(outcome->value().data(), testing::scoringSnapshot(game, 1).dump());

    // Padded past the limit, the body is refused as received, although its rewritten form is
    // small.
    standIn.on("POST", path("scoring/snapshot"), StandInReply::json(snapshotOfSize(game, 524'289)));
    EXPECT_EQ(run(client.snapshot(scorer, game)), "dataLengthExceedsMaximum");

    // Small enough to pass the size check, so the refusal comes from the game ID alone.
    standIn.on("POST", path("scoring/snapshot"),
               StandInReply::json(snapshotOfSize(otherGame, 600)));
    EXPECT_EQ(run(client.snapshot(scorer, game)), "invalidResponse");
}

TEST_F(ScoringAndAssignmentRequestsTest, AHealthPolicyHoldsTheOneIntervalAndRetention) {
    // The parameters are json values so that a case can pass a wrong type, such as 60.5 or the
    // number 1 for enabled.
    const auto policy = [](json interval, json retention, json enabled = false) {
        return json{{"enabled", enabled},
                    {"intervalSeconds", interval},
                    {"retentionDays", retention},
                    {"supportedSchemas", {1, 2}}}
            .dump();
    };
    // The two failures differ in kind: an interval of 30 or a retention of 7 has the right type
    // but the wrong value and gives invalidResponse, while 60.5 or a numeric enabled can't be
    // decoded at all. A null list of schemas is accepted.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {policy(60, 30), "ok"},
        {R"({"enabled":true,"intervalSeconds":60,"retentionDays":30,"supportedSchemas":null})",
         "ok"},
        {policy(30, 30), "invalidResponse"},
        {policy(60, 7), "invalidResponse"},
        {policy(60.5, 30), "decodingFailed"},
        {policy(60, 30, 1), "decodingFailed"},
    };
    for (const auto& [reply, expected] : cases) {
        standIn.on("POST", path("health/policy"), StandInReply::json(reply));
        EXPECT_EQ(run(client.healthPolicy(credential({Capability::gamesRead}))), expected) << reply;
    }
    standIn.on("POST", path("health/policy"), StandInReply::json(policy(60, 30)));
    const auto outcome =
        runToEnd(executor, client.healthPolicy(credential({Capability::gamesRead})));
    ASSERT_EQ(outcomeName(outcome), "ok");
    EXPECT_FALSE(outcome->value().enabled);
    EXPECT_EQ(outcome->value().supportedSchemas, (std::vector<std::int64_t>{1, 2}));
    const auto sent = standIn.requestsTo(path("health/policy"));
    // The whole body is compared, so any further field in the request would fail here.
    EXPECT_EQ(json::parse(sent[0].body), json({{"binding", toJson(testing::schoolBinding())}}));
    EXPECT_EQ(sent[0].headers.find("Authorization"), "Bearer " + testing::deviceToken);
    EXPECT_EQ(run(client.healthPolicy(credentialFor("https://127.0.0.1:1"))), "unauthorized");
    // The six cases and the one good call make seven requests; the credential for another origin
    // adds none.
    EXPECT_EQ(sentTo("health/policy"), cases.size() + 1);
}

TEST_F(ScoringAndAssignmentRequestsTest, AHealthUploadNeedsBroadcastControlAndAtMost16Points) {
    // Builds a report with the given number of identical samples and no game, so that only the
    // count varies between calls.
    const auto reportOf = [](std::size_t points) {
        std::vector<QuelvoHealthPoint> samples(points, QuelvoHealthPoint(WallTime(now)));
        return QuelvoHealthReport(requestID, std::nullopt, 0, now, "running", "42", "x86_64",
                                  std::move(samples));
    };
    const auto controller = credential({Capability::broadcastControl});
    // The extra key must be ignored, because the upload with 16 points expects this reply to
    // decode.
    standIn.on("POST", path("health/upload"),
               StandInReply::json(R"({"accepted":true,"enabled":false,"extra":1})"));
    // One point over the limit. The whole report is refused, not cut down to 16.
    EXPECT_EQ(run(client.uploadHealth(controller, reportOf(17))), "unauthorized");
    EXPECT_EQ(run(client.uploadHealth(credential({Capability::gamesRead}), reportOf(1))),
              "unauthorized");
    EXPECT_EQ(run(client.uploadHealth(credentialFor("https://127.0.0.1:1", testing::schoolBinding(),
                                                    {Capability::broadcastControl}),
                                      reportOf(1))),
              "unauthorized");
    EXPECT_EQ(sentTo("health/upload"), 0u);

    const auto outcome = runToEnd(executor, client.uploadHealth(controller, reportOf(16)));
    ASSERT_EQ(outcomeName(outcome), "ok");
    EXPECT_TRUE(outcome->value().accepted);
    EXPECT_FALSE(outcome->value().enabled);
    const auto sent = standIn.requestsTo(path("health/upload"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].headers.find("Authorization"), "Bearer " + testing::deviceToken);
    const json body = json::parse(sent[0].body);
    EXPECT_EQ(body["binding"], toJson(testing::schoolBinding()));
    EXPECT_EQ(body["report"]["samples"].size(), 16u);
    // The report writes its session ID in upper case, unlike the lower-case game IDs of the
    // scoring requests.
    EXPECT_EQ(body["report"]["sessionId"], requestID.upperText());
    EXPECT_TRUE(body["report"]["gameId"].is_null());
    EXPECT_EQ(body["report"]["startedAt"], "2026-03-01T12:00:00Z");

    // Both fields are required and must be real booleans: the first reply lacks enabled, and the
    // second has the number 1 for accepted.
    for (const char* reply : {R"({"accepted":true})", R"({"accepted":1,"enabled":true})"}) {
        standIn.on("POST", path("health/upload"), StandInReply::json(reply));
        EXPECT_EQ(run(client.uploadHealth(controller, reportOf(1))), "decodingFailed") << reply;
    }
}

TEST_F(ScoringAndAssignmentRequestsTest, AnAssignmentIsAskedForOnlyWhereItMayExist) {
    const QuelvoOrganizationBinding fixture{Kind::schools, QuelvoPrivateBroadcast::fixtureSchoolID};
    const QuelvoOrganizationBinding builtIn{Kind::schools, QuelvoPrivateBroadcast::schoolID};
    const QuelvoOrganizationBinding northside = testing::schoolBinding();
    // Has the same ID as the fixture school, so only its kind sets it apart.
    const QuelvoOrganizationBinding team{Kind::teams, QuelvoPrivateBroadcast::fixtureSchoolID};
    standIn.on("POST", path("broadcast/assignment"), StandInReply::json("{}"));
    struct Case {
        std::string label;
        QuelvoOrganizationBinding binding;
        Uuid gameID;
        bool allowNFHS;
        std::vector<Capability> capabilities;
        bool sent;
    };
    // The fixture school may ask for any game, the built-in school only for its own, and another
    // school only with allowNFHS. That permission doesn't help a team binding or a credential
    // without broadcast control.
    const std::vector<Case> cases = {
        {"fixture school, any game",
         fixture,
         otherGame,
         false,
         {Capability::broadcastControl},
         true},
        {"built-in school and game",
         builtIn,
         QuelvoPrivateBroadcast::gameID,
         false,
         {Capability::broadcastControl},
         true},
        {"built-in school, other game",
         builtIn,
         otherGame,
         false,
         {Capability::broadcastControl},
         false},
        {"other school without permission",
         northside,
         game,
         false,
         {Capability::broadcastControl},
         false},
        {"other school with permission",
         northside,
         game,
         true,
         {Capability::broadcastControl},
         true},
        {"a team, with permission", team, game, true, {Capability::broadcastControl}, false},
        {"without broadcast control", fixture, game, true, {Capability::gamesRead}, false},
    };
    std::size_t sent = 0;
    for (const Case& each : cases) {
        const QuelvoOrganizationClient scoped = clientFor(each.binding);
        const std::string outcome = run(scoped.broadcast(
            credential(each.capabilities, each.binding), each.gameID, each.allowNFHS));
        // The stand-in's empty reply fails decoding once a request went out.
        EXPECT_EQ(outcome, each.sent ? "decodingFailed" : "unauthorized") << each.label;
        if (each.sent) ++sent;
        // Compared after each case against a running total, which ends at 3, so a stray request is
        // reported under the case that caused it.
        EXPECT_EQ(sentTo("broadcast/assignment"), sent) << each.label;
    }
    // The first request received belongs to the first case, hence the fixture school with
    // otherGame.
    const json body = json::parse(standIn.requestsTo(path("broadcast/assignment"))[0].body);
    EXPECT_EQ(body["gameId"], otherGame.lowerText());
    EXPECT_EQ(body["binding"]["resourceId"], QuelvoPrivateBroadcast::fixtureSchoolID.lowerText());
}

TEST_F(ScoringAndAssignmentRequestsTest, ASnakeCaseAssignmentBecomesTheGameSession) {
    const QuelvoOrganizationBinding fixture{Kind::schools, QuelvoPrivateBroadcast::fixtureSchoolID};
    json liveGame = testing::liveGameRow();
    liveGame["youtube_rtmp_url"] = "rtmps://a.rtmps.youtube.com/live2?backup=1";
    json sports = testing::sportsGameRow();
    // Puts the sports row in the school that the client is bound to.
    sports["school_id"] = QuelvoPrivateBroadcast::fixtureSchoolID.lowerText();
    sports["broadcast_url"] = "https://youtu.be/dQw4w9WgXcQ";
    standIn.on("POST", path("broadcast/assignment"),
               StandInReply::json(json{{"game", liveGame}, {"sports", sports}}.dump()));

    const QuelvoOrganizationClient scoped = clientFor(fixture);
    const auto outcome = runToEnd(
        executor,
        scoped.broadcast(credential({Capability::broadcastControl}, fixture), game, false));
    ASSERT_EQ(outcomeName(outcome), "ok");
    // The session joins both rows: the game and its stream key are checked against the live game,
    // and the watch address against the broadcast_url set in the sports row.
    const GameSession& session = outcome->value();
    EXPECT_EQ(session.game.id, game);
    EXPECT_EQ(session.game.youtubeStreamKey->reveal(), "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(session.destination.provider(), BroadcastProvider::youtube);
    EXPECT_EQ(session.watchURL.text(), "https://youtu.be/dQw4w9WgXcQ");
}

}  // namespace
}  // namespace quelvo
