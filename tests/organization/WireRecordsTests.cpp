/*
 * Checks how three organization records are read from JSON text: which fields must be present,
 * which may be missing, and which wrong types or values are refused. Builder functions return one
 * valid object per record, and small editing helpers derive each variant from it, so a refusal can
 * be traced to a single change. Each variant is dumped to text before decoding, which sends it
 * through the same text reader as real input. The last tests cover values computed from a decoded
 * game: its start date, its broadcast state and equality.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoOrganizationPending.hpp"
#include "organization/QuelvoOrganizationStatus.hpp"

namespace quelvo {
namespace {

using nlohmann::json;

constexpr std::size_t limit = 65536;

// Only JsonError counts as a refusal. Another exception type escapes and fails the calling test,
// so a wrong kind of failure cannot pass as a refused record.
template <class Record>
bool decodes(const json& value) {
    try {
        decodeJson<Record>(value.dump(), limit);
        return true;
    } catch (const JsonError&) {
        return false;
    }
}

json pending() {
    return {{"ticket", "qoat_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde"},
            {"code", "0A1B2C3D4E5F"},
            {"expiresAt", 1767225600000.5},
            {"capabilities", {"games.read"}}};
}

// In nlohmann's brace syntax a list whose elements are all pairs starting with a string becomes an
// object, as for the binding; a plain list of strings, as for the capabilities, becomes an array.
json status() {
    return {
        {"deviceId", "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"},
        {"binding", {{"kind", "schools"}, {"resourceId", "6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"}}},
        {"capabilities", {"games.read", "scorekeeping"}},
        {"organization", "Northside High"}};
}

json game() {
    return {{"eventId", "0F1E2D3C-4B5A-4968-8776-655443322110"},
            {"liveGameId", "11111111-1111-4111-8111-111111111111"},
            {"title", "Varsity Volleyball"},
            {"startsAt", "2027-01-05T18:00:00.000Z"},
            {"sport", "volleyball"},
            {"level", "Varsity"},
            {"venue", "Main Gym"},
            {"homeTeam", "Northside"},
            {"awayTeam", "Southside"},
            {"broadcastScheduled", true},
            {"broadcastPrepared", false}};
}

// The record is taken by value, so the edit touches a copy. An existing key is replaced and a new
// one is added, which serves both the wrong-type and the extra-key cases.
json with(json record, const std::string& key, json value) {
    record[key] = std::move(value);
    return record;
}

json without(json record, const std::string& key) {
    record.erase(key);
    return record;
}

TEST(QuelvoOrganizationPending, ReadsStrictlyAndNeverPrintsAField) {
    const auto read = decodeJson<QuelvoOrganizationPending>(pending().dump(), limit);
    EXPECT_EQ(read.code, "0A1B2C3D4E5F");
    // The half millisecond must survive, so the field holds a fraction; a whole number is accepted
    // as well, as the next check shows.
    EXPECT_EQ(read.expiresAt, 1767225600000.5);
    EXPECT_TRUE(decodes<QuelvoOrganizationPending>(with(pending(), "expiresAt", 1767225600000)));
    EXPECT_TRUE(decodes<QuelvoOrganizationPending>(with(pending(), "extra", "ignored")));

    const std::vector<std::pair<std::string, json>> refused = {
        {"expiresAt as text", with(pending(), "expiresAt", "1767225600000")},
        {"expiresAt as a Boolean", with(pending(), "expiresAt", true)},
        {"null ticket", with(pending(), "ticket", nullptr)},
        {"no code", without(pending(), "code")},
        {"unknown capability", with(pending(), "capabilities", {"games.read", "admin"})},
        {"capabilities not a list", with(pending(), "capabilities", "games.read")},
    };
    for (const auto& [label, value] : refused) {
        EXPECT_FALSE(decodes<QuelvoOrganizationPending>(value)) << label;
    }
    // A repeated key is refused however the record would read.
    const std::string duplicated =
        R"({"ticket":"a","code":"0A1B2C3D4E5F","code":"FFFFFFFFFFFF","expiresAt":1,"capabilities":[]})";
    // This input has to be raw text: a json object holds one value per key, so assigning "code"
    // twice through the helpers would leave only the second value.
    EXPECT_THROW(decodeJson<QuelvoOrganizationPending>(duplicated, limit), JsonError);

    std::ostringstream printed;
    printed << read;
    EXPECT_EQ(printed.str(), "QuelvoOrganizationPending(ticket: [redacted])");
    // A default-constructed record prints the same text as a filled one, which shows that the
    // output does not depend on the field values.
    EXPECT_EQ(describe(QuelvoOrganizationPending{}), printed.str());
}

TEST(QuelvoOrganizationStatus, ReadsStrictly) {
    const auto read = decodeJson<QuelvoOrganizationStatus>(status().dump(), limit);
    EXPECT_EQ(read.deviceId.upperText(), "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D");
    EXPECT_EQ(read.binding.kind, QuelvoOrganizationBinding::Kind::schools);
    EXPECT_EQ(read.organization, "Northside High");
    EXPECT_TRUE(decodes<QuelvoOrganizationStatus>(with(status(), "extra", 1)));
    // The same UUID in lower case is accepted; upperText() above gives the upper-case form.
    EXPECT_TRUE(decodes<QuelvoOrganizationStatus>(
        with(status(), "deviceId", "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d")));

    // The unknown binding kind comes with a valid resourceId, so the kind alone causes that
    // refusal.
    const std::vector<std::pair<std::string, json>> refused = {
        {"no organization", without(status(), "organization")},
        {"organization a number", with(status(), "organization", 1)},
        {"device not a UUID", with(status(), "deviceId", "A1B2C3D4")},
        {"binding kind unknown",
         with(status(), "binding",
              {{"kind", "clubs"}, {"resourceId", "6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"}})},
        {"unknown capability", with(status(), "capabilities", {"rosters.write"})},
    };
    for (const auto& [label, value] : refused) {
        EXPECT_FALSE(decodes<QuelvoOrganizationStatus>(value)) << label;
    }
}

TEST(QuelvoOrganizationGame, ReadsRequiredAndOptionalFields) {
    // Covers both ways an optional field can be empty: "level" is present but null, while the
    // other four keys are missing altogether. Level, venue and liveGameId all read as nullopt.
    const json sparse =
        without(with(without(without(without(game(), "venue"), "liveGameId"), "broadcastScheduled"),
                     "level", nullptr),
                "broadcastPrepared");
    const auto read = decodeJson<QuelvoOrganizationGame>(sparse.dump(), limit);
    EXPECT_EQ(read.level, std::nullopt);
    EXPECT_EQ(read.venue, std::nullopt);
    EXPECT_EQ(read.liveGameId, std::nullopt);
    EXPECT_EQ(read.id().upperText(), "0F1E2D3C-4B5A-4968-8776-655443322110");
    EXPECT_EQ(read.startsAt, "2027-01-05T18:00:00.000Z");

    const std::vector<std::pair<std::string, json>> refused = {
        {"no title", without(game(), "title")},
        {"null home team", with(game(), "homeTeam", nullptr)},
        {"flag as a number", with(game(), "broadcastPrepared", 1)},
        {"event id not a UUID", with(game(), "eventId", 7)},
        {"live game id not a UUID", with(game(), "liveGameId", "live-1")},
        {"start as a number", with(game(), "startsAt", 1767225600)},
    };
    for (const auto& [label, value] : refused) {
        EXPECT_FALSE(decodes<QuelvoOrganizationGame>(value)) << label;
    }
}

TEST(QuelvoOrganizationGame, StartDateWithAndWithoutFractionalSeconds) {
    // Decoding has to succeed for each text given here, even the malformed ones below, because
    // startsAt is kept as a string and is parsed only when date() is called.
    const auto at = [](const std::string& startsAt) {
        return decodeJson<QuelvoOrganizationGame>(with(game(), "startsAt", startsAt).dump(), limit)
            .date();
    };
    // Must come before the comparisons: two failed parses would both be nullopt and would compare
    // equal.
    ASSERT_TRUE(at("2027-01-05T18:00:00.000Z"));
    EXPECT_EQ(at("2027-01-05T18:00:00.000Z"), at("2027-01-05T18:00:00Z"));
    // 19:00 at one hour ahead of UTC is 18:00 UTC, so the offset is applied and not dropped.
    EXPECT_EQ(at("2027-01-05T19:00:00+01:00"), at("2027-01-05T18:00:00Z"));
    // A date without a time gives no value, and neither does a space in place of the "T" below.
    EXPECT_EQ(at("2027-01-05"), std::nullopt);
    EXPECT_EQ(at("2027-01-05 18:00:00Z"), std::nullopt);
}

TEST(QuelvoOrganizationGame, ScheduledBroadcastAndEquality) {
    // A null argument means that the key is left out, not that it is written as null, so each flag
    // can be tested as absent, false or true.
    const auto flags = [](json scheduled, json prepared) {
        json value = without(without(game(), "broadcastScheduled"), "broadcastPrepared");
        if (!scheduled.is_null()) value["broadcastScheduled"] = scheduled;
        if (!prepared.is_null()) value["broadcastPrepared"] = prepared;
        return decodeJson<QuelvoOrganizationGame>(value.dump(), limit);
    };
    EXPECT_FALSE(flags(nullptr, nullptr).hasScheduledBroadcast());
    EXPECT_TRUE(flags(nullptr, true).hasScheduledBroadcast());
    EXPECT_TRUE(flags(true, false).hasScheduledBroadcast());
    EXPECT_FALSE(flags(false, nullptr).hasScheduledBroadcast());
    // Equality tells an absent flag from a false one, although neither counts as a scheduled
    // broadcast.
    EXPECT_FALSE(flags(nullptr, false) == flags(nullptr, nullptr));
    EXPECT_TRUE(flags(true, nullptr) == flags(true, nullptr));
}

}  // namespace
}  // namespace quelvo
