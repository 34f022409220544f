/*
 * Checks how the list of scoring scopes is read from an info dictionary, how a scope is picked for
 * a loaded game, and which errors count as a temporary connection problem. The list tests start
 * from one valid entry, change a single property, and compare either the number of scopes read or
 * the word "invalid". The selection test builds game sessions that differ in team and event and
 * looks at which scope comes back. The recovery tests classify prepared exceptions, and then one
 * that a real transfer to a closed loopback port produces.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/RelayPairingError.hpp"
#include "scoring/QuelvoScoringScope.hpp"

namespace quelvo {
namespace {

using nlohmann::json;

const std::string schoolID = "6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c";

// Builds an entry that is valid as it stands, so a case that overrides one argument is judged on
// that argument alone.
json entry(std::string scopeID = "north-1", std::string kind = "schools",
           std::string resource = schoolID, std::string server = "https://score.example.test",
           std::string name = "Northside High") {
    return {{"scopeID", scopeID},
            {"organization", name},
            {"kind", kind},
            {"resourceID", resource},
            {"server", server}};
}

// A null `scopes` leaves the key out altogether, which stands for a configuration without a list.
// `enabled` is JSON rather than bool so that a test can pass a value of the wrong type.
InfoDictionary info(json scopes, json enabled = true) {
    json object = {{"QuelvoEmbeddedScoringEnabled", enabled}};
    if (!scopes.is_null()) object["QuelvoScoringScopes"] = std::move(scopes);
    return InfoDictionary(std::move(object));
}

// Gives each entry its own scope id and its own resource, so the rules against duplicates can't
// reject the list and the count is what decides.
json teams(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        // A UUID in text has 36 characters and the terminator makes 37. With i = 0 the last group
        // is 000000000100, and the zero padding keeps that group at twelve digits.
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", 100 + i);
        list.push_back(entry("team-" + std::to_string(i), "teams", id));
    }
    return list;
}

// Turns a reading into text: the number of scopes, or "invalid" for a setup failure. An exception
// of another type is not caught here and fails the test, so "invalid" can't hide an unexpected
// error.
std::string outcome(const json& scopes) {
    try {
        return std::to_string(QuelvoScoringScope::read(info(scopes)).size());
    } catch (const RelayPairingSetupFailure&) {
        return "invalid";
    }
}

// Works on a copy of the entry. A null value removes the key, so this helper can't produce an
// entry that holds an explicit null.
json with(json base, const std::string& key, json value) {
    if (value.is_null()) {
        base.erase(key);
    } else {
        base[key] = std::move(value);
    }
    return base;
}

// Embedded scoring needs the JSON boolean true; the text "true" and the number 1 leave it off. The
// list is malformed on purpose: if it were looked at while scoring is off, reading would throw
// instead of giving an empty result.
TEST(ScoringScopeTest, EmbeddedScoringSwitchedOffReadsNoScopesWhateverTheList) {
    for (const json& enabled : {json(false), json("true"), json(1)}) {
        EXPECT_TRUE(QuelvoScoringScope::read(info("malformed", enabled)).empty()) << enabled;
    }
    // Here scoring is on but the list is absent, which means no scopes and is not an error, unlike
    // a list of the wrong type.
    EXPECT_TRUE(QuelvoScoringScope::read(info(nullptr)).empty());
    EXPECT_TRUE(QuelvoScoringScope::read(InfoDictionary()).empty());
}

// A list is taken whole or refused whole: 17 entries that are valid one by one give "invalid", not
// the first 16.
TEST(ScoringScopeTest, ReadsOnlyAWholeListOfValidEntries) {
    struct Case {
        std::string label;
        json scopes;
        std::string outcome;
    };
    // Limits are tested on both sides, such as 128 and 129 characters for a scope id. Blanks count
    // towards a name's length (2 + 118 = 120 passes), but a name of nothing but blanks is refused.
    // The last three cases separate two rules: a kind and resource may occur once in the whole
    // list, while a scope id must be unique per server, so "a" on two servers gives 2.
    const std::vector<Case> cases = {
        {"one entry", json::array({entry()}), "1"},
        {"an empty list", json::array(), "0"},
        {"not a list", "north-1", "invalid"},
        {"16 entries", teams(16), "16"},
        {"17 entries", teams(17), "invalid"},
        {"a sixth key", json::array({with(entry(), "note", "x")}), "invalid"},
        {"no server", json::array({with(entry(), "server", nullptr)}), "invalid"},
        {"a scope id of 128", json::array({entry(std::string(128, 'a'))}), "1"},
        {"a scope id of 129", json::array({entry(std::string(129, 'a'))}), "invalid"},
        {"a scope id with a blank", json::array({entry("north 1")}), "invalid"},
        {"a scope id with a dot", json::array({entry("north.1")}), "invalid"},
        {"an empty scope id", json::array({entry("")}), "invalid"},
        {"a name of blanks", json::array({with(entry(), "organization", "   ")}), "invalid"},
        {"a name of 120 with leading blanks",
         json::array({with(entry(), "organization", "  " + std::string(118, 'N'))}), "1"},
        {"a name of 121", json::array({with(entry(), "organization", std::string(121, 'N'))}),
         "invalid"},
        {"a name with a control character",
         json::array({with(entry(), "organization", "North\nside")}), "invalid"},
        // Control characters are those of categories Cc and Cf, as everywhere else.
        {"a name with a zero-width joiner",
         json::array({with(entry(), "organization", "North\u200Dside")}), "invalid"},
        {"kind Schools", json::array({entry("north-1", "Schools")}), "invalid"},
        {"a resource that is no UUID", json::array({entry("north-1", "teams", "team-7")}),
         "invalid"},
        {"a server over http",
         json::array({entry("a", "teams", schoolID, "http://s.example.test")}), "invalid"},
        {"a server with a path", json::array({entry("a", "teams", schoolID, "https://s.test/v2")}),
         "invalid"},
        {"a server with a query", json::array({entry("a", "teams", schoolID, "https://s.test?a")}),
         "invalid"},
        {"a server with a user", json::array({entry("a", "teams", schoolID, "https://u@s.test")}),
         "invalid"},
        {"the same organization on two servers",
         json::array({entry("a"), entry("b", "schools", schoolID, "https://other.example.test")}),
         "invalid"},
        {"the same scope id on two servers",
         json::array({entry("a"), entry("a", "teams", schoolID, "https://other.example.test")}),
         "2"},
        {"the same scope id on one server", json::array({entry("a"), entry("a", "teams")}),
         "invalid"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(outcome(each.scopes), each.outcome) << each.label;
    }
}

// The server is reduced to its normal form, with scheme and host in lower case and without the
// default port 443 and the final slash. The name gets no such treatment and keeps its leading
// blanks.
TEST(ScoringScopeTest, KeepsTheServersOriginAndTheNameAsConfigured) {
    const auto scopes = QuelvoScoringScope::read(info(json::array(
        {entry("north-1", "schools", schoolID, "HTTPS://Score.Example.TEST:443/", "  North")})));
    // An assertion that stops the test, because the lines below index the first scope.
    ASSERT_EQ(scopes.size(), 1u);
    EXPECT_EQ(scopes[0].server.text(), "https://score.example.test");
    EXPECT_EQ(scopes[0].organization, "  North");
    // The comparison is between origins, so the case of the host makes no difference, while
    // another port or an added path does.
    EXPECT_TRUE(scopes[0].accepts(*Url::parse("https://SCORE.example.test")));
    EXPECT_FALSE(scopes[0].accepts(*Url::parse("https://score.example.test:8443")));
    EXPECT_FALSE(scopes[0].accepts(*Url::parse("https://score.example.test/v2")));
}

// The game id is fixed and has to equal `game` in the selection test, which links events to it.
// Destination and watch page are the same in every session, so team and event alone can change the
// choice.
GameSession sessionOf(std::optional<Uuid> teamId, std::optional<SportsGame> event) {
    LiveGame game;
    game.id = *Uuid::parse("11111111-1111-4111-8111-111111111111");
    game.teamId = teamId;
    return {game, event,
            PublishDestination::validated("rtmps://a.rtmps.youtube.com:443/live2", Secret("k"),
                                          false, BroadcastProvider::youtube),
            *Url::parse("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), std::nullopt};
}

TEST(ScoringScopeTest, SelectsTheScopeOfALoadedGame) {
    const Uuid org = *Uuid::parse(schoolID);
    const Uuid game = *Uuid::parse("11111111-1111-4111-8111-111111111111");
    const Uuid other = *Uuid::parse("22222222-2222-4222-8222-222222222222");
    // Both scopes name the same resource, so the kind has to decide. The team scope comes first,
    // so a result of "school" can't come from simply taking the first match.
    const auto scopes = QuelvoScoringScope::read(
        info(json::array({entry("team", "teams"), entry("school", "schools")})));
    const auto event = [&](std::optional<Uuid> school, std::optional<Uuid> linked) {
        SportsGame sports;
        sports.schoolId = school;
        sports.zorvantaGameId = linked;
        return sports;
    };
    const auto picked = [&](const GameSession& session) -> std::string {
        const auto scope = QuelvoScoringScope::select(scopes, session);
        return scope ? scope->scopeID : "none";
    };
    // Without an event the game's team decides. Once there is an event, it decides alone: it must
    // name the school and be linked to this very game. In the last two cases the team would still
    // match, yet there is no falling back to it.
    EXPECT_EQ(picked(sessionOf(org, std::nullopt)), "team");
    EXPECT_EQ(picked(sessionOf(std::nullopt, std::nullopt)), "none");
    EXPECT_EQ(picked(sessionOf(org, event(org, game))), "school");
    EXPECT_EQ(picked(sessionOf(org, event(org, other))), "none");
    EXPECT_EQ(picked(sessionOf(org, event(std::nullopt, game))), "none");
}

// The school page has a fixed address, while the team page carries the resource id, written in
// lower case although the entry gave it in upper case.
TEST(ScoringScopeTest, NamesTheAdministratorPageOfItsKind) {
    const auto scopes = QuelvoScoringScope::read(info(json::array(
        {entry("s", "schools"), entry("t", "teams", "6B0C8F3E-2D4A-4F1B-9C7E-5A3D2E1F0B9D")})));
    EXPECT_EQ(scopes[0].administratorURL().text(),
              "https://admin.zorvanta.invalid/quelvo/scoring-devices");
    EXPECT_EQ(scopes[1].administratorURL().text(),
              "https://teams.zorvanta.invalid/t/6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9d"
              "/settings/quelvo-devices");
}

// Time-outs and failed connections are temporary. Cancellation, TLS failures, bad replies,
// redirects and refusals by the service are not.
TEST(ScoringRecoveryTest, OnlyALostConnectionIsTemporary) {
    struct Case {
        std::string label;
        // An exception pointer lets one table hold failures of unrelated types.
        std::exception_ptr error;
        bool temporary;
    };
    const std::vector<Case> cases = {
        {"a transfer deadline",
         std::make_exception_ptr(BoundedTransferFailure(BoundedTransferError::timedOut)), true},
        {"a transport time-out", std::make_exception_ptr(HttpsFailure(HttpsError::timedOut)), true},
        {"no connection", std::make_exception_ptr(HttpsFailure(HttpsError::connectionFailed)),
         true},
        {"cancelled", std::make_exception_ptr(HttpsFailure(HttpsError::cancelled)), false},
        {"a stopped task", std::make_exception_ptr(TaskCancelled()), false},
        {"a TLS failure", std::make_exception_ptr(HttpsFailure(HttpsError::tlsFailure)), false},
        {"a bad reply", std::make_exception_ptr(HttpsFailure(HttpsError::badReply)), false},
        {"a redirect",
         std::make_exception_ptr(
             BoundedTransferFailure(BoundedTransferError::httpTooManyRedirects)),
         false},
        {"unauthorized",
         std::make_exception_ptr(RelayPairingFailure(RelayPairingError::unauthorized)), false},
        {"unavailable",
         std::make_exception_ptr(RelayPairingFailure(RelayPairingError::unavailable)), false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(QuelvoScoringRecovery::isTemporaryConnection(each.error), each.temporary)
            << each.label;
    }
}

// Uses a real transport to show that the error of an actual failed connection is classified like
// the prepared ones. It relies on nothing listening on port 1 of the machine.
TEST(ScoringRecoveryTest, AnUnreachableServerOnLoopbackIsTemporary) {
    ManualExecutor executor;
    HttpsTransport transport;
    std::optional<Outcome<HttpsReply>> outcome;
    HttpsRequest request;
    request.url = "https://127.0.0.1:1/";
    spawn(executor,
          BoundedHTTPTransfer::send(transport, executor, request, std::chrono::seconds(20), 4096),
          [&](Outcome<HttpsReply> done) { outcome.emplace(std::move(done)); });
    // The 60 seconds exceed the transfer's own 20, so a slow attempt ends with the transfer's
    // deadline, which counts as temporary too. The assertion protects the access to `outcome`
    // below.
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(QuelvoScoringRecovery::isTemporaryConnection(outcome->error()));
}

}  // namespace
}  // namespace quelvo
