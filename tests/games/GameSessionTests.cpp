/*
 * Checks how GameService::session turns a game row, together with the school events linked to it,
 * into a GameSession or a refusal. Rows start as JSON from shared builders, have a few keys
 * changed and pass through decodeRow, so a case exercises decoding and the session rules together.
 * With one school event, its status and link decide; with none, the game's own broadcast
 * identifier and link must agree. The streaming destination is judged after that. The last test
 * covers youtubeVideoID by itself, which takes the identifier out of a link.
 */
#include "games/GameSession.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "GameRows.hpp"
#include "base/QuelvoError.hpp"
#include "games/GameService.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::decodeRow;
using testing::liveGameRow;
using testing::sportsGameRow;

const char* const noSchoolEvent =
    "No active scheduled YouTube event is linked in Velkaro. Prepare it there first.";
const char* const notPrepared =
    "Prepare this game's YouTube broadcast in Halvent first. A stream key alone is not a prepared "
    "event.";

// Gives the service's message, or "accepted", so that a case becomes one string comparison. Events
// are decoded before the try block, so an exception from a bad event row reaches the test instead
// of passing for a refusal.
std::string refusal(const json& game, const std::vector<json>& events) {
    std::vector<SportsGame> sports;
    for (const json& event : events) sports.push_back(decodeRow<SportsGame>(event));
    try {
        GameService::session(decodeRow<LiveGame>(game), sports);
        return "accepted";
    } catch (const QuelvoError& error) {
        return error.message();
    }
}

TEST(GameSession, BuildsFromTheGamesOwnPreparedEvent) {
    const GameSession session = GameService::session(decodeRow<LiveGame>(liveGameRow()), {});
    EXPECT_FALSE(session.sports);
    EXPECT_FALSE(session.nfhs);
    EXPECT_EQ(session.watchURL.text(), "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    EXPECT_EQ(session.destination.server(), "rtmps://a.rtmps.youtube.com:443/live2");
    EXPECT_EQ(session.destination.streamKey().reveal(), "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(session.destination.provider(), BroadcastProvider::youtube);
}

// The game's own link carries dQw4w9WgXcQ and the event's carries AbCdEfGhI_-, yet the session is
// built, and its watch address is the event's.
TEST(GameSession, BuildsFromTheOneSchoolEventWithoutComparingIdentifiers) {
    const GameSession session = GameService::session(decodeRow<LiveGame>(liveGameRow()),
                                                     {decodeRow<SportsGame>(sportsGameRow())});
    ASSERT_TRUE(session.sports);
    EXPECT_EQ(session.watchURL.text(), "https://youtu.be/AbCdEfGhI_-");
    EXPECT_EQ(session.label(), "Girls Varsity Volleyball");
    EXPECT_EQ(session.title(), "Girls Varsity Volleyball · Tigers vs Bulldogs");
}

TEST(GameSession, DescriptionRedactsTheStreamKey) {
    std::ostringstream out;
    out << GameService::session(decodeRow<LiveGame>(liveGameRow()), {});
    EXPECT_EQ(out.str(),
              "GameSession(Basketball · Tigers vs Bulldogs, PublishDestination(youtube, "
              "rtmps://a.rtmps.youtube.com:443/live2, [redacted]), "
              "https://www.youtube.com/watch?v=dQw4w9WgXcQ)");
}

// Two copies of the same row still count as two events, as duplicates are not merged.
TEST(GameSession, SchoolEventRules) {
    EXPECT_EQ(refusal(liveGameRow(), {sportsGameRow(), sportsGameRow()}),
              "Multiple school events are linked to this code. Resolve the assignment before "
              "publishing.");
    // The status is matched with its case: "Live" is refused here, while "live" passes below.
    for (const json& status : {json(nullptr), json("ended"), json("Live"), json("")}) {
        json event = sportsGameRow();
        event["broadcast_status"] = status;
        EXPECT_EQ(refusal(liveGameRow(), {event}), noSchoolEvent) << status.dump();
    }
    json live = sportsGameRow();
    live["broadcast_status"] = "live";
    EXPECT_EQ(refusal(liveGameRow(), {live}), "accepted");
    // The second link has a well-formed identifier on a foreign host, so the host counts too. A
    // bad link gets the same message as a wrong status.
    for (const json& link :
         {json(nullptr), json("https://example.com/watch?v=dQw4w9WgXcQ"), json("::")}) {
        json event = sportsGameRow();
        event["broadcast_url"] = link;
        EXPECT_EQ(refusal(liveGameRow(), {event}), noSchoolEvent) << link.dump();
    }
}

TEST(GameSession, WithoutSchoolEventTheGamesEventMustMatchItsLink) {
    // The pair is broken in four ways: another identifier of the right length, no identifier, no
    // link, and a link whose v value has five characters instead of eleven.
    for (const auto& [key, value] : std::vector<std::pair<const char*, json>>{
             {"youtube_broadcast_id", "xxxxxxxxxxx"},
             {"youtube_broadcast_id", nullptr},
             {"broadcast_youtube_url", nullptr},
             {"broadcast_youtube_url", "https://www.youtube.com/watch?v=short"}}) {
        json game = liveGameRow();
        game[key] = value;
        EXPECT_EQ(refusal(game, {}), notPrepared) << key << " " << value.dump();
    }
}

// In the first three cases the game keeps its matching identifier and link, so the refusal must
// come from the destination. The last row breaks both rules, and the message tells which one was
// applied first.
TEST(GameSession, DestinationIsCheckedAfterTheEvent) {
    json noServer = liveGameRow();
    noServer.erase("youtube_rtmp_url");
    EXPECT_EQ(refusal(noServer, {}), "The assigned streaming destination is invalid.");
    json noKey = liveGameRow();
    noKey["youtube_stream_key"] = nullptr;
    EXPECT_EQ(refusal(noKey, {}), "The assigned streaming destination is invalid.");
    json elsewhere = liveGameRow();
    elsewhere["youtube_rtmp_url"] = "rtmp://ingest.example.com/live";
    EXPECT_EQ(refusal(elsewhere, {}),
              "Use an assigned YouTube or approved NFHS destination. This endpoint is not "
              "supported.");
    // The event rule comes first.
    noServer.erase("broadcast_youtube_url");
    EXPECT_EQ(refusal(noServer, {}), notPrepared);
}

// Underscores in the sport become spaces and its words are capitalised, so flag_football gives
// "Flag Football". A null is_home_game reads like false and gives "at".
TEST(GameSession, LabelAndTitleWithoutSchoolEvent) {
    struct Case {
        const char* sport;
        json home;
        const char* title;
    };
    for (const Case& c : std::vector<Case>{
             {"flag_football", true, "Flag Football · Tigers vs Bulldogs"},
             {"ice_hockey", false, "Ice Hockey · Tigers at Bulldogs"},
             {"soccer", nullptr, "Soccer · Tigers at Bulldogs"},
         }) {
        json game = liveGameRow();
        game["sport"] = c.sport;
        game["is_home_game"] = c.home;
        EXPECT_EQ(GameService::session(decodeRow<LiveGame>(game), {}).title(), c.title);
    }
    // With an event present, its fields alone make the label: three nulls leave it empty although
    // the game row has a sport, and the title keeps its separator.
    json event = sportsGameRow();
    event["gender"] = nullptr;
    event["level"] = nullptr;
    event["sport_name"] = nullptr;
    const GameSession session =
        GameService::session(decodeRow<LiveGame>(liveGameRow()), {decodeRow<SportsGame>(event)});
    EXPECT_EQ(session.label(), "");
    EXPECT_EQ(session.title(), " · Tigers vs Bulldogs");
}

TEST(YoutubeVideoID, FindsTheIdentifierOfWatchShortAndLiveLinks) {
    struct Case {
        const char* link;
        std::optional<std::string> id;
    };
    // An identifier is exactly eleven ASCII characters, so the cases with ten and twelve fail.
    // U+0663 takes two bytes in UTF-8, which makes 6 + 2 + 3 = 11 bytes: a length check alone
    // would let it through, both raw and percent-encoded. The first v parameter wins over a later
    // one. The host may be in capitals, but the scheme must be lower-case https.
    for (const Case& c : std::vector<Case>{
             {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
             {"https://youtube.com/watch?feature=x&v=dQw4w9WgXcQ&v=other", "dQw4w9WgXcQ"},
             {"https://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
             {"https://youtu.be/AbCdEfGhI_-", "AbCdEfGhI_-"},
             {"https://youtu.be/AbCdEfGhI_-?t=30", "AbCdEfGhI_-"},
             {"https://www.youtube.com/live/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
             {"https://www.youtube.com/live/dQw4w9WgXcQ/", "dQw4w9WgXcQ"},
             {"http://www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
             {"HTTPS://www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
             {"https://user@www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
             {"https://vimeo.com/watch?v=dQw4w9WgXcQ", std::nullopt},
             {"https://www.youtube.com/watch?v=dQw4w9WgXc", std::nullopt},
             {"https://www.youtube.com/watch?v=dQw4w9WgXcQQ", std::nullopt},
             {"https://www.youtube.com/watch?v=dQw4w9.gXcQ", std::nullopt},
             {"https://www.youtube.com/watch?v=dQw4w9\u0663gXc", std::nullopt},
             {"https://www.youtube.com/watch?v=dQw4w9%D9%A3gXc", std::nullopt},
             // A malformed "v" ends the search; the live path is not tried.
             {"https://www.youtube.com/live/dQw4w9WgXcQ?v=bad", std::nullopt},
             {"https://www.youtube.com/watch", std::nullopt},
             {"https://www.youtube.com/", std::nullopt},
         }) {
        // A link can fail in Url::parse or in youtubeVideoID, and both count as no identifier. The
        // url is dereferenced only when the parse gave one.
        const std::optional<Url> url = Url::parse(c.link);
        EXPECT_EQ(url ? GameService::youtubeVideoID(*url) : std::nullopt, c.id) << c.link;
    }
}

}  // namespace
}  // namespace quelvo
