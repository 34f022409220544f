#include "organization/QuelvoPrivateBroadcast.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "TaskRunning.hpp"
#include "base/QuelvoError.hpp"
#include "games/GameRows.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::outcomeName;

const std::string northside = "6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c";
const std::string fixtureSchool = "00000000-0000-4000-8000-000000000001";
const std::string liveGame = "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8";
const std::string otherGame = "7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8";

json scopeEntry(const std::string& resource, const std::string& kind = "schools") {
    return {{"organization", "Northside High"},
            {"kind", kind},
            {"resourceID", resource},
            {"server", "https://org.example.test"}};
}

// A pilot build with the private scoring preview, its scopes and NFHS games.
json pilotInfo(json scopes, json nfhsGames = json::object()) {
    return {{"QuelvoReleaseChannel", "private-next-pilot"},
            {"QuelvoEmbeddedScoringEnabled", true},
            {"QuelvoPrivateScoringPreviewHost", "quelvo-score-pilot1.preview.zorvanta.invalid"},
            {"QuelvoOrganizationConnectionsEnabled", true},
            {"QuelvoOrganizationScopes", std::move(scopes)},
            {"QuelvoNFHSGameSchools", std::move(nfhsGames)}};
}

QuelvoOrganizationScope scopeOf(const InfoDictionary& info, std::size_t index = 0) {
    return QuelvoOrganizationScope::read(info).at(index);
}

QuelvoOrganizationGame organizationGame(std::optional<std::string> liveGameId,
                                        std::optional<bool> prepared = std::nullopt) {
    QuelvoOrganizationGame game;
    game.eventId = *Uuid::parse("00000000-0000-4000-8000-0000000000aa");
    if (liveGameId) game.liveGameId = *Uuid::parse(*liveGameId);
    game.broadcastPrepared = prepared;
    return game;
}

// `count` NFHS games, the first for `school`.
json nfhsTable(int count, const std::string& school) {
    json table = json::object();
    for (int index = 0; index < count; ++index) {
        table[fmt::format("00000000-0000-4000-9000-{:012x}", index)] =
            index == 0 ? school : fixtureSchool;
    }
    return table;
}

TEST(QuelvoPrivateBroadcast, IsEnabledOnlyForConfiguredSchoolsOfAPreviewBuild) {
    const InfoDictionary pilot(pilotInfo(json::array(
        {scopeEntry(fixtureSchool), scopeEntry(northside), scopeEntry(fixtureSchool, "teams")})));
    EXPECT_TRUE(QuelvoPrivateBroadcast::enabled(scopeOf(pilot, 0), pilot));
    EXPECT_FALSE(QuelvoPrivateBroadcast::enabled(scopeOf(pilot, 1), pilot));
    EXPECT_FALSE(QuelvoPrivateBroadcast::enabled(scopeOf(pilot, 2), pilot)) << "a teams scope";

    json noPreview = pilotInfo(json::array({scopeEntry(fixtureSchool)}));
    for (const auto& [key, value] : std::vector<std::pair<std::string, json>>{
             {"QuelvoReleaseChannel", "next-pilot"},
             {"QuelvoEmbeddedScoringEnabled", false},
             {"QuelvoPrivateScoringPreviewHost", "quelvo-score-Pilot.preview.zorvanta.invalid"},
             {"QuelvoPrivateScoringPreviewHost", "quelvo-score-.preview.zorvanta.invalid"}}) {
        json changed = noPreview;
        changed[key] = value;
        const InfoDictionary info(changed);
        EXPECT_FALSE(QuelvoPrivateBroadcast::enabled(scopeOf(info), info)) << key << value;
        EXPECT_FALSE(
            QuelvoPrivateBroadcast::accepts(scopeOf(info), organizationGame(liveGame), info))
            << key << value;
    }

    // A scope that is not among the configured ones is never enabled.
    QuelvoOrganizationScope unlisted = scopeOf(pilot, 0);
    unlisted.server = *Url::parse("https://elsewhere.example.test");
    EXPECT_FALSE(QuelvoPrivateBroadcast::enabled(unlisted, pilot));
}

TEST(QuelvoPrivateBroadcast, TheNFHSGameTableIsReadWholeOrNotAtAll) {
    const auto enabledWith = [](const json& table) {
        const InfoDictionary info(pilotInfo(json::array({scopeEntry(northside)}), table));
        return std::pair(QuelvoPrivateBroadcast::nfhsGames(info).size(),
                         QuelvoPrivateBroadcast::enabled(scopeOf(info), info));
    };
    EXPECT_EQ(enabledWith(nfhsTable(16, northside)), std::pair(std::size_t{16}, true));
    EXPECT_EQ(enabledWith(nfhsTable(17, northside)), std::pair(std::size_t{0}, false));
    EXPECT_EQ(enabledWith(nfhsTable(1, northside.substr(1))), std::pair(std::size_t{0}, false));
    json badKey = nfhsTable(2, northside);
    badKey["not-a-game"] = northside;
    EXPECT_EQ(enabledWith(badKey), std::pair(std::size_t{0}, false));
    EXPECT_EQ(enabledWith(json::array({northside})), std::pair(std::size_t{0}, false));

    const InfoDictionary upperCase(pilotInfo(
        json::array({scopeEntry(northside)}),
        {{"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8", "6B0C8F3E-2D4A-4F1B-9C7E-5A3D2E1F0B9C"}}));
    EXPECT_EQ(QuelvoPrivateBroadcast::nfhsGames(upperCase).at(*Uuid::parse(liveGame)),
              *Uuid::parse(northside));
}

TEST(QuelvoPrivateBroadcast, AcceptsGamesByTheirLiveGameAndPreparation) {
    const InfoDictionary info(
        pilotInfo(json::array({scopeEntry(fixtureSchool), scopeEntry(northside),
                               scopeEntry(QuelvoPrivateBroadcast::schoolID.lowerText())}),
                  {{liveGame, northside}}));
    const auto fixture = scopeOf(info, 0);
    const auto nfhs = scopeOf(info, 1);
    const auto builtIn = scopeOf(info, 2);
    const std::string privateGame = QuelvoPrivateBroadcast::gameID.lowerText();
    struct Case {
        std::string label;
        QuelvoOrganizationScope scope;
        QuelvoOrganizationGame game;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"fixture school, any live game", fixture, organizationGame(otherGame), true},
        {"fixture school, prepared", fixture, organizationGame(otherGame, true), true},
        {"fixture school, not prepared", fixture, organizationGame(otherGame, false), false},
        {"fixture school, no live game", fixture, organizationGame(std::nullopt), false},
        {"listed NFHS game", nfhs, organizationGame(liveGame), true},
        {"unlisted game of an NFHS school", nfhs, organizationGame(otherGame), false},
        {"built-in school and game", builtIn, organizationGame(privateGame), true},
        {"built-in school, other game", builtIn, organizationGame(otherGame), false},
        {"built-in game, other school", nfhs, organizationGame(privateGame), false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(QuelvoPrivateBroadcast::accepts(each.scope, each.game, info), each.expected)
            << each.label;
    }
}

TEST(QuelvoPrivateBroadcast, AcceptsOnlyAnExactYouTubeRtmpsIngest) {
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {"rtmps://a.rtmps.youtube.com/live2", true},
        {"rtmps://b.rtmps.youtube.com:443/live2?backup=1", true},
        {"rtmps://A.RTMPS.YouTube.com/live2", true},
        {"rtmps://host:443/live2?backup=1", false},
        {"RTMPS://a.rtmps.youtube.com/live2", false},
        {"rtmp://a.rtmp.youtube.com/live2", false},
        {"rtmps://a.rtmp.youtube.com/live2", false},
        {"rtmps://a.rtmps.youtube.com/live2/", false},
        {"rtmps://a.rtmps.youtube.com/%6Cive2", false},
        {"rtmps://a.rtmps.youtube.com/live2?backup=2", false},
        {"rtmps://a.rtmps.youtube.com/live2?", false},
        {"rtmps://a.rtmps.youtube.com/live2#", false},
        {"rtmps://a.rtmps.youtube.com:1935/live2", false},
        {"rtmps://user@a.rtmps.youtube.com/live2", false},
        {"rtmps://user:secret@a.rtmps.youtube.com/live2", false},
        {"rtmps://a.rtmps.youtube.com/live2 ", false},
        {"rtmps://a.rtmps.youtube.com/live2\n", false},
        {"rtmps:///live2", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(QuelvoPrivateBroadcast::acceptsYouTubeIngest(text), expected)
            << text.value_or("(none)");
    }
}

const Uuid expectedGame = *Uuid::parse(liveGame);
const Uuid schoolOfFixture = *Uuid::parse(fixtureSchool);

json youtubeGame() {
    json game = testing::liveGameRow();
    game["youtube_rtmp_url"] = "rtmps://a.rtmps.youtube.com/live2";
    return game;
}

json sportsFor(const std::string& school) {
    json sports = testing::sportsGameRow();
    sports["school_id"] = school;
    sports["broadcast_url"] = "https://youtu.be/dQw4w9WgXcQ";
    return sports;
}

json production() {
    return {{"provider", "nfhs"},
            {"server", "rtmp://video.nfhsnetwork.com/manual"},
            {"stream_key", "nfhAbc123"},
            {"watch_url", "https://www.nfhsnetwork.com/events/northside/gam1234"},
            {"console_url", "https://console.nfhsnetwork.com/productions/gam1234"},
            {"revision", "12345678-1234-4234-8234-123456789abc"}};
}

json nfhsAssignment() {
    json game = youtubeGame();
    game["broadcast_status"] = "enabled";
    json sports = sportsFor(northside);
    sports["broadcast_url"] = production()["watch_url"];
    return {{"game", game}, {"sports", sports}, {"production", production()}};
}

// What the session rules make of an assignment: "ok", "invalidResponse" or the error's text.
std::string sessionOutcome(const json& reply, const Uuid& school, bool allowNFHS,
                           const Uuid& game = expectedGame) {
    try {
        decodeJson<QuelvoPrivateBroadcast::Assignment>(reply.dump(), 65536, JsonKeys::snakeCase)
            .session(game, school, allowNFHS);
        return "ok";
    } catch (const QuelvoError& error) {
        return error.message();
    } catch (...) {
        return outcomeName(std::current_exception());
    }
}

TEST(QuelvoPrivateBroadcastAssignment, TheYouTubeRouteHoldsEveryRuleInOrder) {
    const json assignment = {{"game", youtubeGame()}, {"sports", sportsFor(fixtureSchool)}};
    // Nothing for `value` removes the key.
    const auto changed = [&](const std::string& part, const std::string& key,
                             std::optional<json> value) {
        json copy = assignment;
        if (value) {
            copy[part][key] = std::move(*value);
        } else {
            copy[part].erase(key);
        }
        return copy;
    };
    const std::nullopt_t removed = std::nullopt;
    struct Case {
        std::string label;
        json reply;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"as assigned", assignment, "ok"},
        {"a null production",
         [&] {
             json copy = assignment;
             copy["production"] = nullptr;
             return copy;
         }(),
         "ok"},
        {"another game", changed("game", "id", otherGame), "invalidResponse"},
        {"an event of another school", changed("sports", "school_id", northside),
         "invalidResponse"},
        {"an event without a school", changed("sports", "school_id", removed), "invalidResponse"},
        {"an event without its game", changed("sports", "zorvanta_game_id", removed),
         "invalidResponse"},
        {"a completed game", changed("game", "status", "completed"), "invalidResponse"},
        {"a scheduled game", changed("game", "status", "scheduled"), "ok"},
        {"reconnecting", changed("game", "broadcast_status", "reconnecting"), "ok"},
        {"no broadcast status", changed("game", "broadcast_status", removed), "invalidResponse"},
        {"a plain RTMP ingest",
         changed("game", "youtube_rtmp_url", "rtmp://a.rtmp.youtube.com/live2"), "invalidResponse"},
        {"another broadcast id", changed("game", "youtube_broadcast_id", "aaaaaaaaaaa"),
         "invalidResponse"},
        {"a game link to another video",
         changed("game", "broadcast_youtube_url", "https://www.youtube.com/watch?v=aaaaaaaaaaa"),
         "invalidResponse"},
        {"no event link", changed("sports", "broadcast_url", removed), "invalidResponse"},
        {"an ended event", changed("sports", "broadcast_status", "completed"),
         "No active scheduled YouTube event is linked in Velkaro. Prepare it there first."},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(sessionOutcome(each.reply, schoolOfFixture, false), each.expected) << each.label;
    }
    // With permission to publish to the NFHS network, no production still means YouTube.
    const GameSession session = decodeJson<QuelvoPrivateBroadcast::Assignment>(
                                    assignment.dump(), 65536, JsonKeys::snakeCase)
                                    .session(expectedGame, schoolOfFixture, true);
    EXPECT_EQ(session.destination.provider(), BroadcastProvider::youtube);
    EXPECT_EQ(session.destination.server(), "rtmps://a.rtmps.youtube.com:443/live2");
    EXPECT_EQ(session.watchURL.text(), "https://youtu.be/dQw4w9WgXcQ");
    EXPECT_FALSE(session.nfhs);
}

TEST(QuelvoPrivateBroadcastAssignment, AYouTubeAssignmentNeedsTheFixtureOrTheBuiltInSchool) {
    const Uuid northsideID = *Uuid::parse(northside);
    EXPECT_EQ(sessionOutcome({{"game", youtubeGame()}, {"sports", sportsFor(northside)}},
                             northsideID, true),
              "invalidResponse");

    const Uuid builtInGame = QuelvoPrivateBroadcast::gameID;
    const Uuid builtInSchool = QuelvoPrivateBroadcast::schoolID;
    json game = youtubeGame();
    game["id"] = builtInGame.lowerText();
    json sports = sportsFor(builtInSchool.lowerText());
    sports["zorvanta_game_id"] = builtInGame.lowerText();
    EXPECT_EQ(
        sessionOutcome({{"game", game}, {"sports", sports}}, builtInSchool, false, builtInGame),
        "ok");
}

TEST(QuelvoPrivateBroadcastAssignment, TheNFHSRouteNeedsPermissionAndTheExactWatchPage) {
    const Uuid northsideID = *Uuid::parse(northside);
    const auto changed = [](const std::string& part, const std::string& key, json value) {
        json copy = nfhsAssignment();
        copy[part][key] = std::move(value);
        return copy;
    };
    const std::string watch = production()["watch_url"];
    struct Case {
        std::string label;
        json reply;
        bool allowNFHS;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"as assigned", nfhsAssignment(), true, "ok"},
        {"without permission", nfhsAssignment(), false, "invalidResponse"},
        {"a live broadcast status", changed("game", "broadcast_status", "live"), true,
         "invalidResponse"},
        {"a watch page with a trailing slash", changed("sports", "broadcast_url", watch + "/"),
         true, "invalidResponse"},
        {"an event without a school",
         [] {
             json copy = nfhsAssignment();
             copy["sports"].erase("school_id");
             return copy;
         }(),
         true, "invalidResponse"},
        {"another game", changed("game", "id", otherGame), true, "invalidResponse"},
        {"a production of another provider", changed("production", "provider", "youtube"), true,
         "The NFHS production assignment is invalid. Check it in Velkaro."},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(sessionOutcome(each.reply, northsideID, each.allowNFHS), each.expected)
            << each.label;
    }
    const GameSession session = decodeJson<QuelvoPrivateBroadcast::Assignment>(
                                    nfhsAssignment().dump(), 65536, JsonKeys::snakeCase)
                                    .session(expectedGame, northsideID, true);
    EXPECT_EQ(session.destination.provider(), BroadcastProvider::nfhs);
    EXPECT_EQ(session.destination.server(), "rtmp://video.nfhsnetwork.com/manual");
    EXPECT_EQ(session.watchURL.text(), watch);
    ASSERT_TRUE(session.nfhs);
    EXPECT_EQ(session.nfhs->streamKey.reveal(), "nfhAbc123");
}

TEST(QuelvoPrivateBroadcastAssignment, DecodingRefusesAMissingPartOrTwoSpellingsOfOneKey) {
    EXPECT_EQ(sessionOutcome({{"game", youtubeGame()}}, schoolOfFixture, false), "decodingFailed");
    json twice = {{"game", youtubeGame()}, {"sports", sportsFor(fixtureSchool)}};
    twice["game"]["youtubeRtmpUrl"] = "rtmps://b.rtmps.youtube.com/live2";
    EXPECT_EQ(sessionOutcome(twice, schoolOfFixture, false), "decodingFailed");
}

}  // namespace
}  // namespace quelvo
