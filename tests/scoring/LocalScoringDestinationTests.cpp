/*
 * Checks how LocalScoringDestination turns a saved game, held as a JSON record, into an
 * AdHocBroadcast. Two helpers supply a valid record and a valid published destination; the tests
 * alter copies of them and look at the broadcast or at the text of the failure. Comparing that
 * text also shows which of several checks speaks first. Time comes from a manual clock, so a start
 * time that falls back to the present can be compared exactly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/ByteEncoding.hpp"
#include "base/InternetDate.hpp"
#include "base/QuelvoError.hpp"
#include "games/LocalTeamProfile.hpp"
#include "peers/FailureText.hpp"
#include "scoring/LocalScoringDestination.hpp"

namespace quelvo {
namespace {

using peers::failureOf;

using nlohmann::json;

const char* fieldsMessage =
    "Enter a title and sport or subject; sports also need both team names. Keep fields under 160 "
    "characters.";
const char* watchLinkMessage = "Use a valid HTTPS YouTube watch link, or leave it blank.";

// The title, team name and opponent carry stray white space so that trimming shows in the result.
json savedGame() {
    return {{"id", "0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f"},
            {"title", "  Lions vs Bears "},
            {"sport", "volleyball"},
            {"team", {{"id", "11111111-2222-4333-8444-555555555555"}, {"name", " Lions"}}},
            {"opponent", "Bears\n"},
            {"level", "Varsity"},
            {"location", "Main Gym"},
            {"start_time", "2026-12-31T18:00:00Z"},
            {"is_home_game", false}};
}

// Leaves the server at its default and turns localOnly off, which brings the stream key and watch
// link into play. The key is padded with spaces because the broadcast has to carry it trimmed.
LocalScoringDestination published(
    std::string link = "https://www.youtube.com/watch?v=abcdefghijk") {
    LocalScoringDestination destination;
    destination.localOnly = false;
    destination.streamKey = Secret(" abcd-efgh-ijkl-mnop ");
    destination.watchLink = std::move(link);
    return destination;
}

class LocalScoringDestinationTest : public ::testing::Test {
  protected:
    ManualWallClock clock{*parseInternetDate("2027-02-03T04:05:06Z")};
};

TEST_F(LocalScoringDestinationTest, ASavedGameBecomesALocalOnlySportsBroadcastWithTrimmedTexts) {
    // A destination built with no settings is local only, which is why the last checks expect
    // neither a destination nor a watch URL.
    const AdHocBroadcast broadcast = LocalScoringDestination().broadcast(savedGame(), clock);
    EXPECT_EQ(broadcast.id().lowerText(), "0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");
    EXPECT_EQ(broadcast.title(), "Lions vs Bears");
    EXPECT_EQ(broadcast.sport(), "volleyball");
    // The home side is always the record's team, whatever "is_home_game" says.
    EXPECT_EQ(broadcast.home(), "Lions");
    EXPECT_EQ(broadcast.away(), "Bears");
    EXPECT_EQ(broadcast.level(), "Varsity");
    EXPECT_EQ(broadcast.venue(), "Main Gym");
    EXPECT_EQ(broadcast.scheduled(), *parseInternetDate("2026-12-31T18:00:00Z"));
    EXPECT_TRUE(broadcast.isSportsEvent());
    EXPECT_FALSE(broadcast.isDemo());
    EXPECT_FALSE(broadcast.destination());
    EXPECT_FALSE(broadcast.watchURL());
}

// A missing title gets a default, while a title that is present but blank is refused in the test
// of texts below. A text of the wrong type, such as the number 7, reads like a missing one, and a
// start time that cannot be parsed becomes the clock's present.
TEST_F(LocalScoringDestinationTest, MissingTextsReadAsEmptyAnUntitledGameIsALocalGame) {
    json game = savedGame();
    game.erase("title");
    game.erase("level");
    game["location"] = 7;
    game["start_time"] = "31 December 2026";
    const AdHocBroadcast broadcast = LocalScoringDestination().broadcast(game, clock);
    EXPECT_EQ(broadcast.title(), "Local game");
    EXPECT_EQ(broadcast.level(), "");
    EXPECT_EQ(broadcast.venue(), "");
    EXPECT_EQ(broadcast.scheduled(), clock.now());
}

TEST_F(LocalScoringDestinationTest, ARecordWithoutAnIdentifierOrATeamIsMissingItsDetails) {
    const std::vector<std::function<void(json&)>> breaks = {
        [](json& g) { g.erase("id"); },
        [](json& g) { g["id"] = "game-1"; },
        [](json& g) { g["team"] = "Lions"; },
        // The team is checked before any text, so an empty title does not change the answer.
        [](json& g) {
            g.erase("team");
            g["title"] = "";
        },
    };
    for (const auto& change : breaks) {
        json game = savedGame();
        change(game);
        SCOPED_TRACE(game.dump());
        EXPECT_EQ(failureOf([&] { LocalScoringDestination().broadcast(game, clock); }),
                  "Saved game details are missing.");
    }
}

TEST_F(LocalScoringDestinationTest, TextsAreCheckedAsInANewBroadcast) {
    // The limit is inclusive: 160 characters pass and 161 are refused.
    const std::string longest(160, 'T');
    struct Case {
        const char* key;
        json value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"title", longest, true},
        {"title", longest + "T", false},
        {"title", " \n ", false},
        {"sport", "", false},
        {"opponent", "   ", false},
        {"level", std::string(161, 'l'), false},
        {"location", std::string(161, 'l'), false},
        // "é" with a combining accent is one character.
        {"location",
         [] {
             // Each turn adds the letter e and U+0301, three bytes in UTF-8. The text is therefore
             // 160 characters but 320 code points and 480 bytes, and counting either of those
             // would refuse it.
             std::string text;
             for (int i = 0; i < 160; ++i) text += "e\u0301";
             return text;
         }(),
         true},
    };
    for (const Case& c : cases) {
        json game = savedGame();
        game[c.key] = c.value;
        SCOPED_TRACE(std::string(c.key) + " " + c.value.get<std::string>().substr(0, 20));
        const std::string failure =
            failureOf([&] { LocalScoringDestination().broadcast(game, clock); });
        // failureOf answers "no failure" when nothing is thrown, so one comparison serves accepted
        // and refused values alike.
        EXPECT_EQ(failure, c.accepted ? "no failure" : fieldsMessage);
    }
    // A team object without a name passes the check for missing details and then fails as a blank
    // text, hence the other message.
    json nameless = savedGame();
    nameless["team"].erase("name");
    EXPECT_EQ(failureOf([&] { LocalScoringDestination().broadcast(nameless, clock); }),
              fieldsMessage);
}

TEST_F(LocalScoringDestinationTest,
       APublishedGameNeedsAnHttpsWatchLinkWithoutAUserAndAValidServer) {
    const AdHocBroadcast broadcast = published().broadcast(savedGame(), clock);
    ASSERT_TRUE(broadcast.destination());
    EXPECT_EQ(broadcast.destination()->server(), "rtmps://a.rtmps.youtube.com:443/live2");
    EXPECT_EQ(broadcast.destination()->streamKey().reveal(), "abcd-efgh-ijkl-mnop");
    ASSERT_TRUE(broadcast.watchURL());
    // The watch link is optional: an empty one still gives a destination, and one of spaces counts
    // as blank.
    EXPECT_TRUE(published("").broadcast(savedGame(), clock).destination());
    EXPECT_FALSE(published(" ").broadcast(savedGame(), clock).watchURL());

    // Each link breaks a different rule: a plain http scheme, a scheme in upper case, a user
    // before the host, a foreign host, and text that is no URL.
    for (const char* link : {"http://www.youtube.com/watch?v=abcdefghijk",
                             "HTTPS://www.youtube.com/watch?v=abcdefghijk",
                             "https://user@www.youtube.com/watch?v=abcdefghijk",
                             "https://example.com/watch?v=abcdefghijk", "not a link"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(failureOf([&] { published(link).broadcast(savedGame(), clock); }),
                  watchLinkMessage);
    }
    // The watch link is reported before the server.
    LocalScoringDestination both = published("http://youtube.com/watch?v=abcdefghijk");
    both.server = "rtmp://example.com/live";
    EXPECT_EQ(failureOf([&] { both.broadcast(savedGame(), clock); }), watchLinkMessage);
    // With the link blank, the server is the one fault left. The test asks that it be refused
    // without fixing the wording.
    both.watchLink = "";
    EXPECT_NE(failureOf([&] { both.broadcast(savedGame(), clock); }), "no failure");

    // Local only, neither is looked at.
    both.localOnly = true;
    both.watchLink = "garbage";
    const AdHocBroadcast local = both.broadcast(savedGame(), clock);
    EXPECT_FALSE(local.destination());
    EXPECT_FALSE(local.watchURL());
}

TEST_F(LocalScoringDestinationTest, BrandingsAreDecodedAndABadOneIsJustLeftOut) {
    LocalTeamProfile home;
    home.name = "Lions";
    home.mascot = "Leo";
    // A branding travels inside the record as base64 over the profile's JSON text.
    const std::string encoded = base64::encode(asBytes(toJson(home).dump()));
    json game = savedGame();
    game["local_home_branding"] = encoded;
    // Three stages can fail: the base64 itself, the profile inside it, here an object without its
    // fields, and the type of the value.
    for (const json& bad : {json("%%% not base64"), json(base64::encode(asBytes("{}"))), json(3)}) {
        game["local_away_branding"] = bad;
        SCOPED_TRACE(bad.dump());
        const AdHocBroadcast broadcast = LocalScoringDestination().broadcast(game, clock);
        // Checked in each round, because a bad away branding must not take the good home branding
        // with it.
        EXPECT_EQ(broadcast.homeBranding(), home);
        EXPECT_FALSE(broadcast.awayBranding());
    }
}

}  // namespace
}  // namespace quelvo
