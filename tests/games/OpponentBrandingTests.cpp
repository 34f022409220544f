/*
 * Checks how an opponent's branding entry travels to JSON and back, and when two entries count as
 * equal. fullEntry() supplies an entry with its optional fields filled, and readBranding() feeds
 * JSON text through the same reader in the reading tests. Id, name and revision are required; the
 * other fields may be missing or null, but a value of the wrong type is refused.
 */
#include "games/OpponentBranding.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/JsonWriter.hpp"

namespace quelvo {
namespace {

// Kept in capitals because the written JSON is compared with it character for character.
const std::string idText = "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B";

// Wraps the text as the member "opponent", since required() looks a value up by name in an object.
// The text must therefore be a complete JSON value; a refusal reaches the caller as an exception.
OpponentBranding readBranding(const std::string& text, JsonKeys keys = JsonKeys::asWritten) {
    return parseJsonObject(R"({"opponent": )" + text + "}", 8192, keys)
        .required<OpponentBranding>("opponent");
}

OpponentBranding fullEntry() {
    OpponentBranding entry;
    entry.id = *Uuid::parse(idText);
    entry.name = "Westfield Academy";
    entry.city = "Westfield";
    entry.state = "OH";
    entry.mascot = "Owls";
    entry.scoreboardLong = "WESTFIELD";
    entry.scoreboardShort = "WEST";
    entry.abbreviation = "WFA";
    entry.badgeLetters = "WA";
    entry.primaryColor = "#1A2B3C";
    entry.secondaryColor = "not a colour";
    entry.badgeTextColor = "#ffffff";
    entry.logoUrl = "https://cdn.example.test/owls.png";
    entry.revision = 7;
    return entry;
}

TEST(OpponentBranding, WritesAndReadsEveryField) {
    const OpponentBranding entry = fullEntry();
    const nlohmann::json json = toJson(entry);
    // One member for each field set in fullEntry(). A new field changes this count and needs a
    // value there, or the round trip would not cover it.
    EXPECT_EQ(json.size(), 14u);
    EXPECT_EQ(json["id"], idText);
    // Colour texts travel unchecked.
    EXPECT_EQ(json["secondaryColor"], "not a colour");
    EXPECT_EQ(readBranding(writeJson(json)), entry);
}

TEST(OpponentBranding, LeavesOutAbsentOptionals) {
    OpponentBranding entry;
    entry.id = *Uuid::parse(idText);
    entry.name = "Westfield";
    entry.revision = -2;
    // Comparing the whole text shows that absent fields are left out rather than written as null,
    // and that a negative revision is written as it stands.
    EXPECT_EQ(writeJson(toJson(entry)),
              R"({"id":")" + idText + R"(","name":"Westfield","revision":-2})");
}

TEST(OpponentBranding, ReadsMissingAndNullOptionalsAsAbsent) {
    const OpponentBranding entry =
        readBranding(R"({"id": ")" + idText +
                     R"(", "name": "Westfield", "revision": 1, "mascot": null, "unknown": [1]})");
    EXPECT_EQ(entry.mascot, std::nullopt);
    EXPECT_EQ(entry.logoUrl, std::nullopt);
}

TEST(OpponentBranding, RefusesAMissingOrMistypedRequiredField) {
    // Each text has one fault. The last one breaks an optional field: city may be missing, but the
    // number 5 is not read as absent.
    const std::string cases[] = {
        R"({"name": "W", "revision": 1})",
        R"({"id": "not-a-uuid", "name": "W", "revision": 1})",
        R"({"id": ")" + idText + R"(", "revision": 1})",
        R"({"id": ")" + idText + R"(", "name": "W"})",
        R"({"id": ")" + idText + R"(", "name": "W", "revision": "1"})",
        R"({"id": ")" + idText + R"(", "name": "W", "revision": 1, "city": 5})",
    };
    for (const auto& text : cases) {
        EXPECT_THROW(readBranding(text), JsonError) << text;
    }
}

TEST(OpponentBranding, ReadsSnakeCaseKeysInASnakeCaseDocument) {
    // Mixes "badge_letters" with "primaryColor": in snake-case mode, a key already in camel case
    // is still found.
    const OpponentBranding entry = readBranding(
        R"({"id": ")" + idText +
            R"(", "name": "W", "revision": 1, "badge_letters": "WA", "primaryColor": "#010203"})",
        JsonKeys::snakeCase);
    EXPECT_EQ(entry.badgeLetters, "WA");
    EXPECT_EQ(entry.primaryColor, "#010203");
}

TEST(OpponentBranding, ComparesTextsByCanonicalEquivalence) {
    OpponentBranding composed = fullEntry();
    OpponentBranding decomposed = fullEntry();
    // The first text holds é as one code point, the second as e followed by a combining accent.
    // Their bytes differ, so a plain string comparison would call them unequal.
    composed.mascot = "Am\u00E9ricains";
    decomposed.mascot = "Ame\u0301ricains";
    EXPECT_EQ(composed, decomposed);
    decomposed.revision = 8;
    EXPECT_NE(composed, decomposed);
    // Starts again from a full entry, so that the missing city is the sole difference.
    decomposed = fullEntry();
    decomposed.city.reset();
    EXPECT_NE(fullEntry(), decomposed);
}

}  // namespace
}  // namespace quelvo
