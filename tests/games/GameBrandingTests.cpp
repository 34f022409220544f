/*
 * Feeds hand-made replies through GameBranding and checks whether they yield an opponent, under
 * which name, and what that opponent does to a Scoreboard. opponentEntry supplies a complete
 * opponent for tests to alter, and decoded sends the JSON through text and the parser, so key
 * style and missing fields are tested along with the values. opponentFor decides whether a reply
 * applies to a game; displayName and applyBranding work with the opponent itself.
 */
#include "games/GameBranding.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "graphics/GameScoreboard.hpp"
#include "graphics/ScoreboardPrinter.hpp"

namespace quelvo {
namespace {

using nlohmann::json;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");

json opponentEntry() {
    return {{"id", "0b7c3c59-2d7e-4a51-9d16-7f7c25b2e0a1"},
            {"name", "Central Bulldogs"},
            {"scoreboard_short", "CEN"},
            {"badge_letters", "CB"},
            {"primary_color", "#112233"},
            {"logo_url", "https://cdn.example.com/central.png"},
            {"revision", 4}};
}

GameBranding decoded(const json& reply) {
    return JsonDecode<GameBranding>::decode(
        parseJsonObject(reply.dump(), 20'000, JsonKeys::snakeCase));
}

TEST(GameBranding, DecodesAMatchedReplyWithSnakeOrCamelKeys) {
    const GameBranding snake = decoded(
        {{"game_id", game.lowerText()}, {"status", "matched"}, {"opponent", opponentEntry()}});
    EXPECT_EQ(snake.gameId, game);
    ASSERT_TRUE(snake.opponent);
    EXPECT_EQ(snake.opponent->badgeLetters, "CB");
    EXPECT_EQ(snake.opponent->primaryColor, "#112233");
    EXPECT_EQ(snake.opponentFor(game), snake.opponent);

    // A matched reply may lack the opponent key altogether, whereas an opponent that is present
    // but incomplete makes the whole reply fail.
    const GameBranding camel = decoded({{"gameId", game.upperText()}, {"status", "matched"}});
    EXPECT_EQ(camel.gameId, game);
    EXPECT_FALSE(camel.opponent);
}

TEST(GameBranding, OpponentOnlyForThisGameWhenMatchedExactly) {
    // Each reply below misses one condition: a null opponent, another game's id, a status in the
    // wrong case, a different status. They all decode without error and just yield no opponent.
    const json entry = opponentEntry();
    EXPECT_FALSE(
        decoded({{"game_id", game.upperText()}, {"status", "matched"}, {"opponent", nullptr}})
            .opponentFor(game));
    EXPECT_FALSE(
        decoded({{"game_id", game.upperText()}, {"status", "matched"}, {"opponent", entry}})
            .opponentFor(otherGame));
    EXPECT_FALSE(
        decoded({{"game_id", game.upperText()}, {"status", "Matched"}, {"opponent", entry}})
            .opponentFor(game));
    EXPECT_FALSE(
        decoded({{"game_id", game.upperText()}, {"status", "ambiguous"}, {"opponent", entry}})
            .opponentFor(game));
}

TEST(GameBranding, RefusesAReplyWithAnIncompleteOpponent) {
    json noRevision = opponentEntry();
    noRevision.erase("revision");
    // Game id and status are both required. An id that is no UUID and an opponent given as text
    // instead of an object throw as well.
    for (const json& reply :
         {json{{"game_id", game.upperText()}, {"status", "matched"}, {"opponent", noRevision}},
          json{{"status", "matched"}}, json{{"game_id", game.upperText()}},
          json{{"game_id", "6f1c"}, {"status", "matched"}},
          json{{"game_id", game.upperText()}, {"status", "matched"}, {"opponent", "CEN"}}}) {
        EXPECT_THROW(decoded(reply), JsonError) << reply.dump();
    }
}

TEST(OpponentBranding, DisplayNameTakesTheFirstNameThatIsNotBlank) {
    struct Case {
        json shortName, longName, name;
        const char* shown;
    };
    // The order is short name, long name, name, with white space trimmed: "   " is passed over and
    // "Central\n" shows as "Central". When all are blank the name comes back untouched, here as
    // two spaces.
    for (const Case& c : std::vector<Case>{
             {"CEN", "Central", "Central Bulldogs", "CEN"},
             {"   ", "Central\n", "Central Bulldogs", "Central"},
             {nullptr, nullptr, "  Central Bulldogs ", "Central Bulldogs"},
             {" ", "\t", "  ", "  "},
         }) {
        json entry = opponentEntry();
        entry["scoreboard_short"] = c.shortName;
        entry["scoreboard_long"] = c.longName;
        entry["name"] = c.name;
        const GameBranding reply =
            decoded({{"game_id", game.upperText()}, {"status", "matched"}, {"opponent", entry}});
        EXPECT_EQ(reply.opponent->displayName(), c.shown);
    }
}

TEST(OpponentBranding, ApplyMakesItTheAwayTeam) {
    const GameBranding reply = decoded(
        {{"game_id", game.upperText()}, {"status", "matched"}, {"opponent", opponentEntry()}});
    Scoreboard board;
    board.home = "TIGERS";
    board.homeScore = 12;
    board.awayScore = 9;
    // Copied once the home side and scores are set, so comparing whole boards also catches a
    // change to a field that branding should leave alone.
    Scoreboard expected = board;
    expected.away = "CEN";
    expected.awayBranding = reply.opponent;
    applyBranding(*reply.opponent, board);
    EXPECT_EQ(board, expected);
}

}  // namespace
}  // namespace quelvo
