#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "base/JsonError.hpp"
#include "organization/TaskRunning.hpp"
#include "relay/RelayPairingError.hpp"
#include "scoring/QuelvoScoringCommand.hpp"
#include "scoring/QuelvoScoringHandoff.hpp"
#include "scoring/QuelvoScoringLease.hpp"
#include "scoring/QuelvoScoringPagePolicy.hpp"
#include "scoring/QuelvoScoringPageSession.hpp"
#include "scoring/QuelvoScoringResult.hpp"
#include "scoring/ScoringFixtures.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::outcomeName;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid request = *Uuid::parse("0d0e0f10-1112-4314-9516-17181920aabb");
const Uuid play = *Uuid::parse("1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");

std::string readOutcome(const std::string& data) {
    try {
        QuelvoScoringCommand::read(data);
        return "ok";
    } catch (...) {
        return outcomeName(std::current_exception());
    }
}

json command(json changes) {
    json document = json::parse(testing::commandDocument(game, request));
    for (auto& [key, value] : changes.items()) {
        if (value.is_null()) {
            document.erase(key);
        } else {
            document[key] = value;
        }
    }
    return document;
}

// A document of exactly `size` bytes, padded inside the payload.
std::string commandOfSize(std::size_t size) {
    json document = command({{"payload", {{"note", ""}}}});
    const std::size_t base = document.dump().size();
    document["payload"]["note"] = std::string(size - base, 'x');
    return document.dump();
}

TEST(ScoringCommandTest, ReadsOnlyAnExactDocumentOfTheTenActions) {
    struct Case {
        std::string label;
        std::string data;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"16,384 bytes", commandOfSize(16'384), "ok"},
        {"16,385 bytes", commandOfSize(16'385), "invalidResponse"},
        {"16,385 bytes of no JSON are refused before parsing", std::string(16'385, '{'),
         "invalidResponse"},
        {"not JSON", "{\"gameId\":", "decodingFailed"},
        {"a bare string", "\"add-play\"", "decodingFailed"},
        {"an array", "[]", "invalidResponse"},
        {"an extra key", command({{"revision", 1}}).dump(), "invalidResponse"},
        {"no payload", command({{"payload", nullptr}}).dump(), "invalidResponse"},
        {"game not a UUID", command({{"gameId", "game-1"}}).dump(), "invalidResponse"},
        {"request a number", command({{"requestId", 7}}).dump(), "invalidResponse"},
        {"request in lower case", command({{"requestId", request.lowerText()}}).dump(), "ok"},
        {"Add-Play", command({{"action", "Add-Play"}}).dump(), "invalidResponse"},
        {"unknown action", command({{"action", "undo"}}).dump(), "invalidResponse"},
        {"payload an empty array", command({{"payload", json::array()}}).dump(), "invalidResponse"},
        {"payload null",
         R"({"gameId":")" + game.lowerText() + R"(","requestId":")" + request.lowerText() +
             R"(","action":"heartbeat","payload":null})",
         "invalidResponse"},
        {"payload an empty object", command({{"payload", json::object()}}).dump(), "ok"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(readOutcome(each.data), each.outcome) << each.label;
    }
}

TEST(ScoringCommandTest, KeepsItsBytesAsGivenAndTheFactsReadFromThem) {
    const std::string data =
        "{ \"payload\" : {\"b\":1,\"a\":2},\n \"action\":\"stage-change\","
        "\"requestId\":\"" +
        request.lowerText() + "\",\"gameId\":\"" + game.upperText() + "\" }";
    const QuelvoScoringCommand read = QuelvoScoringCommand::read(data);
    EXPECT_EQ(read.data, data);
    EXPECT_EQ(read.gameID, game);
    EXPECT_EQ(read.requestID, request);
    EXPECT_EQ(read.action, "stage-change");
}

std::string validation(const std::string& action, json result) {
    const QuelvoScoringCommand sent =
        QuelvoScoringCommand::read(testing::commandDocument(game, request, action));
    try {
        decodeJson<QuelvoScoringResult>(result.dump(), 4096).validate(sent);
        return "ok";
    } catch (...) {
        return outcomeName(std::current_exception());
    }
}

json result(json extra = json::object(), const Uuid& answering = request) {
    json out = {{"applied", true}, {"duplicate", false}, {"requestId", answering.lowerText()}};
    out.update(extra);
    return out;
}

TEST(ScoringResultTest, AnswersItsOwnCommandWithOnlyWhatTheActionMayCarry) {
    struct Case {
        std::string action;
        json result;
        std::string outcome;
    };
    const json withPlay = {{"playId", play.lowerText()}};
    const json withLock = {{"lock", {{"success", false}}}};
    const std::vector<Case> cases = {
        {"add-play", result(), "ok"},
        {"heartbeat", result(withPlay), "invalidResponse"},
        {"update-game", result(withPlay), "invalidResponse"},
        {"stage-change", result(withPlay), "ok"},
        {"delete-play", result(withPlay), "ok"},
        {"add-play", result(withLock), "invalidResponse"},
        {"release-lock", result(withLock), "ok"},
        {"claim-lock", result(withLock), "ok"},
        {"add-play", result(json::object(), otherGame), "invalidResponse"},
        {"add-play",
         json{{"applied", false}, {"duplicate", true}, {"requestId", request.upperText()}}, "ok"},
        {"claim-lock", result({{"lock", {{"done", true}}}}), "decodingFailed"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(validation(each.action, each.result), each.outcome)
            << each.action << " " << each.result.dump();
    }
}

TEST(ScoringResultTest, IsWrittenForThePageInUpperCaseWithoutAbsentFields) {
    const QuelvoScoringResult plain = decodeJson<QuelvoScoringResult>(result().dump(), 4096);
    EXPECT_EQ(plain.toJson(),
              (json{{"applied", true}, {"duplicate", false}, {"requestId", request.upperText()}}));
    const QuelvoScoringResult full = decodeJson<QuelvoScoringResult>(
        result({{"playId", play.lowerText()}, {"lock", {{"success", true}}}}).dump(), 4096);
    EXPECT_EQ(full.toJson()["playId"], play.upperText());
    EXPECT_EQ(full.toJson()["lock"], (json{{"success", true}}));
}

TEST(ScoringPageSessionTest, OmitsSnapshotReadWhenAbsentAndReadsBack) {
    const QuelvoScoringPageSession device{game, play, std::nullopt};
    EXPECT_EQ(device.toJson(),
              (json{{"gameId", game.upperText()}, {"deviceId", play.upperText()}}));
    const QuelvoScoringPageSession organization{game, play, true};
    EXPECT_EQ(decodeJson<QuelvoScoringPageSession>(organization.toJson().dump(), 4096),
              organization);
    EXPECT_THROW(decodeJson<QuelvoScoringPageSession>(R"({"gameId":"x","deviceId":"y"})", 4096),
                 JsonError);
}

TEST(ScoringCredentialTest, DescriptionsNeverShowTheToken) {
    const std::string token = testing::scoringToken(scoring::leaseTokenPrefix);
    const std::string body = json{
        {"token", token},
        {"handoff", token},
        {"gameId", game.lowerText()},
        {"expiresAt",
         1772366400000}}.dump();
    std::ostringstream lease;
    lease << decodeJson<QuelvoScoringLease>(body, 4096);
    EXPECT_EQ(lease.str(), "QuelvoScoringLease(game: " + game.upperText() + ", token: [redacted])");
    std::ostringstream handoff;
    handoff << decodeJson<QuelvoScoringHandoff>(body, 4096);
    EXPECT_EQ(handoff.str(), "QuelvoScoringHandoff(credential: [redacted])");
}

TEST(ScoringPagePolicyTest, AllowsOnlyTheMainFrameOfTheGamesPageOnTheTrustedOrigin) {
    const std::string host = "score.zorvanta.invalid";
    const std::string page = "https://" + host + "/game/" + game.lowerText() + "/scorekeeper";
    struct Case {
        std::string label;
        std::string frame;
        std::string current;
        bool mainFrame;
        std::string scheme;
        std::string originHost;
        std::uint16_t port;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"the game's page", page, page, true, "https", host, 0, true},
        {"port 443", page, page, true, "https", host, 443, true},
        {"a sub-frame", page, page, false, "https", host, 0, false},
        {"origin port 8443", page, page, true, "https", host, 8443, false},
        {"origin scheme http", page, page, true, "http", host, 0, false},
        {"origin host in capitals", page, page, true, "https", "SCORE.zorvanta.invalid", 0, false},
        {"a query", page + "?x=1", page, true, "https", host, 0, false},
        {"an empty fragment", page, page + "#", true, "https", host, 0, false},
        {"host and path in capitals",
         "https://SCORE.ZORVANTA.INVALID/GAME/" + game.upperText() + "/SCOREKEEPER", page, true,
         "https", host, 0, true},
        {"a trailing slash", page + "/", page, true, "https", host, 0, false},
        {"the page moved to another game", page,
         "https://" + host + "/game/" + otherGame.lowerText() + "/scorekeeper", true, "https", host,
         0, false},
        {"URL port 8443", "https://" + host + ":8443/game/" + game.lowerText() + "/scorekeeper",
         page, true, "https", host, 0, false},
        {"a user", "https://a@" + host + "/game/" + game.lowerText() + "/scorekeeper", page, true,
         "https", host, 0, false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(QuelvoScoringPagePolicy::allows(Url::parse(each.frame), Url::parse(each.current),
                                                  each.mainFrame, each.scheme, each.originHost,
                                                  each.port, game, host),
                  each.allowed)
            << each.label;
    }
    EXPECT_FALSE(QuelvoScoringPagePolicy::allows(std::nullopt, Url::parse(page), true, "https",
                                                 host, 0, game, host));
}

}  // namespace
}  // namespace quelvo
