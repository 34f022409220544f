/*
 * Checks a Scoreboard's defaults, the texts derived from it, its trip to and from JSON, and its
 * equality. For the reading tests, readWith puts extra keys behind requiredKeys, and read wraps
 * the result under "board" and parses it, so they share one route through the parser.
 * everyFieldSet supplies the populated board that the round trip, comparison and copy tests depend
 * on; changing one of its values can weaken several of them. The refusal cases expect a JsonError
 * and compare the path it carries with the key that was made wrong.
 */
#include "graphics/Scoreboard.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/JsonWriter.hpp"
#include "graphics/ScoreboardPrinter.hpp"

namespace quelvo {
namespace {

constexpr std::size_t limit = 1 << 20;

// Holds the members without the enclosing braces, so a test can append more before closing the
// object. It ends without a comma, and its values must stay equal to those of a default
// Scoreboard, because both the reading and the writing test compare against one.
const std::string requiredKeys =
    R"("enabled": true, "home": "HOME", "away": "AWAY", "homeScore": 0, "awayScore": 0,
       "detail": "OFFICE TEST • LOCAL ONLY", "volleyball": false, "homeSets": 0,
       "awaySets": 0, "stale": false)";

Scoreboard read(const std::string& text) {
    // Nesting the text one level down makes error paths start with "$.board", which the refusal
    // cases rely on.
    return parseJsonObject(R"({"board": )" + text + "}", limit).required<Scoreboard>("board");
}

// Any extra keys must bring their own leading comma, as in `, "style": "neon"`, or the joined text
// is not valid JSON.
Scoreboard readWith(const std::string& extraKeys) {
    return read("{" + requiredKeys + extraKeys + "}");
}

TEST(Scoreboard, StartsWithTheDefaultBoard) {
    const Scoreboard board;
    EXPECT_TRUE(board.enabled);
    EXPECT_EQ(board.home, "HOME");
    EXPECT_EQ(board.away, "AWAY");
    EXPECT_EQ(board.homeScore, 0);
    EXPECT_EQ(board.awayScore, 0);
    EXPECT_EQ(board.detail, "OFFICE TEST \u2022 LOCAL ONLY");
    EXPECT_FALSE(board.volleyball);
    EXPECT_EQ(board.homeSets + board.awaySets, 0);
    // These are presence checks: an optional that holds a value fails here even if that value is
    // blank.
    EXPECT_FALSE(board.homeLogo || board.awayLogo || board.awayBranding || board.backgroundHex ||
                 board.style || board.sport || board.stage || board.controllerClock ||
                 board.homePrimaryHex || board.awayPrimaryHex || board.diamondSituation);
    EXPECT_FALSE(board.stale);
    EXPECT_EQ(board.resolvedStyle(), ScoreboardStyle::classic);
    EXPECT_EQ(board.sportPreferenceKey(), "generic");
}

TEST(Scoreboard, TakesTheStageOrTheDetailsFirstPart) {
    struct Case {
        std::optional<std::string> stage;
        std::string detail;
        std::string stageText;
    };
    const std::string volleyballDetail = "SET 2 \u00B7 Girls Varsity Volleyball \u00B7 DEMO";
    const Case cases[] = {
        {std::nullopt, volleyballDetail, "SET 2"},
        {"", volleyballDetail, "SET 2"},
        {"Q4", volleyballDetail, "Q4"},
        {" Q4 ", volleyballDetail, " Q4 "},
        {std::nullopt, "HALFTIME", "HALFTIME"},
        {std::nullopt, "SET 2\u00B7 Girls", "SET 2\u00B7 Girls"},
        {std::nullopt, "SET 2 \u00B7Girls", "SET 2 \u00B7Girls"},
        {std::nullopt, " \u00B7 DEMO", ""},
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        Scoreboard board;
        board.stage = c.stage;
        board.detail = c.detail;
        EXPECT_EQ(board.stageText(), c.stageText) << c.detail;
    }
}

TEST(Scoreboard, KeysPreferencesBySportThenByTheVolleyballFlag) {
    struct Case {
        std::optional<std::string> sport;
        bool volleyball;
        std::string key;
    };
    // A sport that is present decides alone, and the volleyball flag counts only when it is
    // absent: "Water Polo" with the flag set still gives "water_polo". Keys are not always the
    // lowercased name, since "Ice Hockey" becomes "hockey".
    const Case cases[] = {
        {std::nullopt, true, "volleyball"}, {"", true, "generic"},
        {"Water Polo", true, "water_polo"}, {std::nullopt, false, "generic"},
        {"Ice Hockey", false, "hockey"},
    };
    for (const auto& c : cases) {
        Scoreboard board;
        board.sport = c.sport;
        board.volleyball = c.volleyball;
        EXPECT_EQ(board.sportPreferenceKey(), c.key) << c.sport.value_or("(absent)");
    }
}

TEST(Scoreboard, ReadsTheTenRequiredKeysAsTheDefaultBoard) {
    EXPECT_EQ(readWith(""), Scoreboard());
}

TEST(Scoreboard, WritesADefaultBoardAsExactlyTheTenRequiredKeys) {
    const nlohmann::json json = toJson(Scoreboard());
    // Whole objects are compared, so an absent optional must be left out; writing it as null would
    // add a key and fail.
    EXPECT_EQ(json, nlohmann::json::parse("{" + requiredKeys + "}"));
}

// Each value differs from the default, so a field dropped while writing or reading cannot go
// unnoticed in the round trip.
Scoreboard everyFieldSet() {
    Scoreboard board;
    board.enabled = false;
    board.home = "Lincoln";
    board.away = "Westfield";
    board.homeScore = -3;
    // Too large for 32 bits, so a narrower integer anywhere on the way would change it.
    board.awayScore = 1'000'000'000'000;
    board.detail = "SET 2 \u00B7 DEMO";
    board.volleyball = true;
    board.homeSets = 2;
    board.awaySets = 1;
    // The 0x00 and 0xFF bytes show that the content is handled as binary and not as text. Six
    // bytes make exactly eight Base64 characters without padding, the "iVBORwD/" expected below.
    board.homeLogo = LogoFile({0x89, 'P', 'N', 'G', 0x00, 0xFF});
    // A logo that is present but holds no bytes must come back as present, not as absent.
    board.awayLogo = LogoFile({});
    OpponentBranding branding;
    branding.id = *Uuid::parse("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B");
    branding.name = "Westfield Academy";
    branding.badgeLetters = "WA";
    branding.revision = 3;
    board.awayBranding = branding;
    board.stale = true;
    board.backgroundHex = " #abcdef ";  // kept as given: nothing is validated while reading
    board.style = ScoreboardStyle::compact;
    board.sport = "Volley Ball";
    board.stage = "SET 3";
    board.controllerClock = "12:00";
    board.homePrimaryHex = "red";
    board.awayPrimaryHex = "#00FF00";
    // The runners are given in the order first, second, third. Second base is left empty so that
    // ComparesEveryField can change it by setting it to true.
    board.diamondSituation = DiamondSituation{2, {true, false, true}};
    return board;
}

TEST(Scoreboard, WritesAndReadsBackEveryField) {
    const Scoreboard board = everyFieldSet();
    const nlohmann::json json = toJson(board);
    // Ten required keys plus the eleven optional ones; a new field on the board changes this
    // number.
    EXPECT_EQ(json.size(), 21u);
    EXPECT_EQ(json["homeLogo"], "iVBORwD/");
    EXPECT_EQ(json["style"], "compact");
    // Goes through serialized text instead of handing over the json value, so escaping and number
    // formatting are covered too.
    EXPECT_EQ(read(writeJson(json)), board);
}

TEST(Scoreboard, ReadsNullOptionalsAsAbsent) {
    // The unknown key is skipped together with its nested object, so additional keys do not make a
    // board unreadable.
    const Scoreboard board = readWith(
        R"(, "homeLogo": null, "awayBranding": null, "style": null, "sport": null,
           "diamondSituation": null, "unknownKey": {"ignored": true})");
    EXPECT_EQ(board, Scoreboard());
    EXPECT_EQ(board.resolvedStyle(), ScoreboardStyle::classic);
}

TEST(Scoreboard, RefusesTheWholeBoard) {
    struct Case {
        const char* name;
        std::string text;
        std::string path;
    };
    // Complete branding, placed before the faulty diamond in the last case, so the reported path
    // has to come from the outs and not from the branding.
    const std::string validBranding =
        R"({"id": "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B", "name": "W", "revision": 1})";
    // Each text has a single fault, which makes the expected path unambiguous. For a missing key
    // the path names the key that should have been there; for nested objects it goes down to the
    // inner key, as in "$.board.awayBranding.revision".
    const Case cases[] = {
        {"NoStale",
         R"({"enabled": true, "home": "HOME", "away": "AWAY", "homeScore": 0, "awayScore": 0,
             "detail": "", "volleyball": false, "homeSets": 0, "awaySets": 0})",
         "$.board.stale"},
        {"NoHome",
         R"({"enabled": true, "away": "AWAY", "homeScore": 0, "awayScore": 0, "detail": "",
             "volleyball": false, "homeSets": 0, "awaySets": 0, "stale": false})",
         "$.board.home"},
        {"StyleInOtherCase", "{" + requiredKeys + R"(, "style": "Classic"})", "$.board.style"},
        {"UnknownStyle", "{" + requiredKeys + R"(, "style": "neon"})", "$.board.style"},
        {"StyleAsNumber", "{" + requiredKeys + R"(, "style": 1})", "$.board.style"},
        {"ScoreAsText",
         R"({"enabled": true, "home": "HOME", "away": "AWAY", "homeScore": "3", "awayScore": 0,
             "detail": "", "volleyball": false, "homeSets": 0, "awaySets": 0, "stale": false})",
         "$.board.homeScore"},
        {"ScoreAsFraction",
         R"({"enabled": true, "home": "HOME", "away": "AWAY", "homeScore": 3.5, "awayScore": 0,
             "detail": "", "volleyball": false, "homeSets": 0, "awaySets": 0, "stale": false})",
         "$.board.homeScore"},
        {"EnabledAsNumber",
         R"({"enabled": 1, "home": "HOME", "away": "AWAY", "homeScore": 0, "awayScore": 0,
             "detail": "", "volleyball": false, "homeSets": 0, "awaySets": 0, "stale": false})",
         "$.board.enabled"},
        {"SportAsNumber", "{" + requiredKeys + R"(, "sport": 7})", "$.board.sport"},
        {"LogoNotBase64", "{" + requiredKeys + R"(, "homeLogo": "not base64!"})",
         "$.board.homeLogo"},
        {"LogoAsArray", "{" + requiredKeys + R"(, "awayLogo": [1, 2]})", "$.board.awayLogo"},
        {"BrandingWithoutRevision",
         "{" + requiredKeys +
             R"(, "awayBranding": {"id": "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B", "name": "W"}})",
         "$.board.awayBranding.revision"},
        {"DiamondWithSevenOuts",
         "{" + requiredKeys + R"(, "awayBranding": )" + validBranding +
             R"(, "diamondSituation": {"outs": 7, "runners": {"first": true, "second": true,
                                      "third": true}}})",
         "$.board.diamondSituation.outs"},
    };
    for (const auto& c : cases) {
        try {
            read(c.text);
            // Reached only when read returns normally. An exception of another type is not caught
            // here and fails the test through GoogleTest.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.path(), c.path) << c.name << ": " << error.what();
        }
    }
}

TEST(Scoreboard, ComparesEveryField) {
    const Scoreboard board = everyFieldSet();
    // Restored from board before each further change, so every inequality below comes from one
    // field alone.
    Scoreboard other = board;
    EXPECT_EQ(other, board);
    Bytes changed = board.homeLogo->bytes();
    // Flips the lowest bit of the last byte, 0xFF to 0xFE, leaving the length equal so that only a
    // comparison of the content can tell the two apart.
    changed.back() ^= 1;
    other.homeLogo = LogoFile(changed);
    EXPECT_NE(other, board);
    other = board;
    other.diamondSituation->runners.second = true;
    EXPECT_NE(other, board);
    other = board;
    other.awayBranding->revision = 4;
    EXPECT_NE(other, board);
    other = board;
    other.stage.reset();
    EXPECT_NE(other, board);
    other = board;
    other.style = ScoreboardStyle::clear;
    EXPECT_NE(other, board);
}

TEST(Scoreboard, CopiesShareTheLogoFilesAndTheirContentDecidesEquality) {
    const Scoreboard board = everyFieldSet();
    const Scoreboard copy = board;
    // Equal addresses show that copying a board does not duplicate the logo's bytes.
    EXPECT_EQ(copy.homeLogo->bytes().data(), board.homeLogo->bytes().data());

    Scoreboard sameContent = board;
    // Building a LogoFile from the bytes gives it storage of its own, so the equality below cannot
    // come from a shared address.
    sameContent.homeLogo = LogoFile(board.homeLogo->bytes());
    EXPECT_NE(sameContent.homeLogo->bytes().data(), board.homeLogo->bytes().data());
    EXPECT_EQ(sameContent, board);
}

TEST(Scoreboard, ComparesTextsByCanonicalEquivalence) {
    Scoreboard composed;
    Scoreboard decomposed;
    composed.home = "Jos\u00E9 Mart\u00ED";
    decomposed.home = "Jose\u0301 Marti\u0301";
    composed.stage = "D\u00E9but";
    decomposed.stage = "De\u0301but";
    EXPECT_EQ(composed, decomposed);
    // Dropping the accent altogether must still count as a difference; equivalence does not mean
    // ignoring marks.
    decomposed.stage = "Debut";
    EXPECT_NE(composed, decomposed);
}

}  // namespace
}  // namespace quelvo
