/*
 * Tests the checks a scoring snapshot goes through before its game can be used. There are two ways
 * in: the constructor takes bytes and the game they must belong to, and keeps those bytes as they
 * are; `decodeJson` takes a reply without an expected game and stores it rewritten in compact
 * form. Most cases take a valid document and change one thing, so the outcome can be put down to
 * that change.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "organization/TaskRunning.hpp"
#include "scoring/QuelvoScoringSnapshot.hpp"
#include "scoring/ScoringFixtures.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::outcomeName;
using testing::scoringSnapshot;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");

// The snapshot itself is dropped, since the outcome alone matters here. Catching everything lets
// `outcomeName` put a name to any exception type, which the tables then compare.
std::string checked(const std::string& data) {
    try {
        QuelvoScoringSnapshot snapshot(data, game);
        return "ok";
    } catch (...) {
        return outcomeName(std::current_exception());
    }
}

// `change` edits a fresh valid document in place, so cases can't affect one another.
json changed(std::size_t plays, const std::function<void(json&)>& change) {
    json document = scoringSnapshot(game, plays);
    change(document);
    return document;
}

// `document` padded with blanks to exactly `size` bytes.
std::string ofSize(const json& document, std::size_t size) {
    // The document must not be longer than `size`, because the unsigned subtraction would wrap
    // round.
    const std::string text = document.dump();
    return text + std::string(size - text.size(), ' ');
}

TEST(ScoringSnapshotTest, AcceptsOnlyACompleteBoundedDocumentOfOneGameWithoutSecrets) {
    struct Case {
        std::string label;
        std::string data;
        std::string outcome;
    };
    // The limits are 500 plays and 524,288 bytes (512 x 1,024), padding included. The document has
    // exactly three keys, and completeness must be the boolean true, not 1. Every play must name
    // the expected game, in either case of letters. Keys for secrets are refused by name, so even
    // null or an empty text under them is too much. Valid JSON of the wrong shape is
    // "invalidResponse"; text that doesn't parse, or a game the game reader refuses, is
    // "decodingFailed".
    const std::vector<Case> cases = {
        {"a plain snapshot", scoringSnapshot(game, 3).dump(), "ok"},
        {"no plays", scoringSnapshot(game, 0).dump(), "ok"},
        {"500 plays", scoringSnapshot(game, 500).dump(), "ok"},
        {"501 plays", scoringSnapshot(game, 501).dump(), "invalidResponse"},
        {"524,288 bytes", ofSize(scoringSnapshot(game, 1), 524'288), "ok"},
        {"524,289 bytes", ofSize(scoringSnapshot(game, 1), 524'289), "invalidResponse"},
        {"a fourth key", changed(1, [](json& d) { d["revision"] = 4; }).dump(), "invalidResponse"},
        {"partial", changed(1, [](json& d) { d["snapshotComplete"] = false; }).dump(),
         "invalidResponse"},
        {"completeness missing", changed(1, [](json& d) { d.erase("snapshotComplete"); }).dump(),
         "invalidResponse"},
        {"completeness as 1", changed(1, [](json& d) { d["snapshotComplete"] = 1; }).dump(),
         "invalidResponse"},
        {"an array", "[]", "invalidResponse"},
        {"not JSON", "{\"game\":", "decodingFailed"},
        {"plays an object", changed(0, [](json& d) { d["plays"] = json::object(); }).dump(),
         "invalidResponse"},
        {"a play that is a number", changed(0, [](json& d) { d["plays"].push_back(1); }).dump(),
         "invalidResponse"},
        {"a play without its game",
         changed(2, [](json& d) { d["plays"][1].erase("game_id"); }).dump(), "invalidResponse"},
        {"a play of another game",
         changed(2, [](json& d) { d["plays"][0]["game_id"] = otherGame.lowerText(); }).dump(),
         "invalidResponse"},
        {"a play naming the game in upper case",
         changed(2, [](json& d) { d["plays"][0]["game_id"] = game.upperText(); }).dump(), "ok"},
        {"another game",
         changed(0, [](json& d) { d["game"]["id"] = otherGame.lowerText(); }).dump(),
         "invalidResponse"},
        {"a game id that is no UUID", changed(0, [](json& d) { d["game"]["id"] = "g-1"; }).dump(),
         "invalidResponse"},
        {"\"secret\": null", changed(0, [](json& d) { d["game"]["secret"] = nullptr; }).dump(),
         "invalidResponse"},
        {"a stream key", changed(0, [](json& d) { d["game"]["youtube_stream_key"] = "k"; }).dump(),
         "invalidResponse"},
        {"an ingest URL",
         changed(0, [](json& d) { d["game"]["youtube_rtmp_url"] = nullptr; }).dump(),
         "invalidResponse"},
        {"a broadcast code", changed(0, [](json& d) { d["game"]["broadcast_code"] = ""; }).dump(),
         "invalidResponse"},
        {"a game the live game reader refuses",
         changed(0, [](json& d) { d["game"]["sport"] = 7; }).dump(), "decodingFailed"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(checked(each.data), each.outcome) << each.label;
    }
}

TEST(ScoringSnapshotTest, DecodesTheGameWithSnakeCaseKeysAndKeepsTheBytesItChecked) {
    // The padding gives the text blanks that a rewrite would drop, so comparing it with `data()`
    // shows that the very bytes checked are the ones kept.
    const std::string data = ofSize(scoringSnapshot(game, 2), 4000);
    const QuelvoScoringSnapshot snapshot(data, game);
    EXPECT_EQ(snapshot.data(), data);
    EXPECT_EQ(snapshot.game().id, game);
    EXPECT_EQ(snapshot.game().teamId, Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
}

TEST(ScoringSnapshotTest, AReplyIsRewrittenCompactlyWithItsIntegersExact) {
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold; going through one
    // would give 9007199254740992. The blanks and the line break are there to be removed.
    const std::string body = "{ \"snapshotComplete\": true, \"plays\": [ {\"game_id\": \"" +
                             game.upperText() +
                             "\", \"clock\": 9007199254740993, \"ratio\": 0.1} ],\n \"game\": " +
                             testing::snapshotGameRow(game).dump() + " }";
    const QuelvoScoringSnapshot snapshot = decodeJson<QuelvoScoringSnapshot>(body, 524'288);
    EXPECT_NE(snapshot.data(), body);
    // Looks for blanks in the whole text, strings included, so it holds only as long as no value
    // in the fixture's game row contains one.
    EXPECT_EQ(snapshot.data().find(' '), std::string::npos);
    EXPECT_NE(snapshot.data().find("\"clock\":9007199254740993"), std::string::npos);
    // The text has changed but the content has not: both parse to equal values, and the fraction
    // 0.1 survives too.
    EXPECT_EQ(json::parse(snapshot.data()), json::parse(body));
    EXPECT_EQ(snapshot.game().id, game);
}

// With no expected game to compare with, the id in the reply has to stand on its own, so it must
// at least be a UUID.
TEST(ScoringSnapshotTest, AReplyNamesItsGameWithAUuid) {
    const auto decoded = [](const std::string& body) {
        try {
            decodeJson<QuelvoScoringSnapshot>(body, 524'288);
            // Spelled out as a string because a lambda without a declared return type needs the
            // same type from both returns.
            return std::string("ok");
        } catch (...) {
            return outcomeName(std::current_exception());
        }
    };
    EXPECT_EQ(decoded(changed(0, [](json& d) { d["game"]["id"] = "g-1"; }).dump()),
              "invalidResponse");
    // A missing game is a wrong shape, so it gets the same outcome as a bad id, whereas the text
    // below fails already at parsing.
    EXPECT_EQ(decoded(changed(0, [](json& d) { d.erase("game"); }).dump()), "invalidResponse");
    EXPECT_EQ(decoded("<html>"), "decodingFailed");
}

}  // namespace
}  // namespace quelvo
