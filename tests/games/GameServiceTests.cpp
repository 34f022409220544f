#include "games/GameService.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "GameRows.hpp"
#include "base/QuelvoError.hpp"
#include "peers/GameServiceStandIn.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::GameServiceStandIn;
using peers::StandInReply;
using peers::StandInRequest;
using testing::liveGameRow;
using testing::sportsGameRow;

// Upper bound for one call, so that a call that never reports fails its test instead of hanging
// it.
constexpr auto patience = 10s;
// A key with this prefix goes out in the apikey header alone; one without it, as in the custom key
// tests, is sent as a bearer token too. The two keys below differ in their filling, so a request
// shows which backend it was meant for.
const std::string keyPrefix = "pk_test_public_";
const std::string liveKey = keyPrefix + std::string(31, 'L');
const std::string sportsKey = keyPrefix + std::string(31, 'S');
const char* const unavailable = "Game service unavailable. Check the connection and try again.";
const Uuid gameID = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");

// The column lists and filters go out unescaped.
const std::string resolveQuery =
    "select=id,team_id,sport,opponent,opponent_logo_url,status,start_time,is_home_game,current_"
    "period,metadata,period_scores,period_wins,team_score,opponent_score,broadcast_code,"
    "broadcast_status,team:teams!games_team_id_fkey(name,scoreboard_name,logo_url),youtube_rtmp_"
    "url,youtube_stream_key,youtube_broadcast_id,broadcast_youtube_url&broadcast_code=eq.52817";

// The outcome of one call, or nothing when it did not report within the patience.
template <class T>
using Reported = std::optional<Outcome<T>>;

// The message of a failed call: a QuelvoError's sentence, or the type of anything else.
template <class T>
std::string failure(Reported<T> reported) {
    if (!reported) return "no report";
    try {
        // value() throws what the call failed with. The argument is a copy, so a test can still
        // read the result afterwards. An exception of a type not caught here escapes and fails the
        // test.
        reported->value();
        return "succeeded";
    } catch (const QuelvoError& error) {
        return error.message();
    } catch (const JsonError&) {
        return "JsonError";
    } catch (const HttpsFailure& error) {
        return "HttpsFailure " + std::string(describe(error.code()));
    }
}

class GameServiceTest : public ::testing::Test {
  protected:
    GameServiceConfiguration configuration(std::string live = liveKey) const {
        const Url origin = *Url::parse(standIn.http().origin());
        return GameServiceConfiguration{origin, Secret(std::move(live)), origin, Secret(sportsKey),
                                        keyPrefix};
    }

    Reported<GameBranding> branding(Uuid id, const GameService& with) {
        return await<GameBranding>([&](auto done) { with.branding(id, executor, done); });
    }
    Reported<GameBranding> branding(Uuid id) { return branding(id, service); }

    // Starts a call and drives the executor by hand until the callback has run, which must happen
    // on that executor. T has to be named by the caller, since it cannot be deduced from the call.
    // The result stays empty when the patience runs out.
    template <class T, class Call>
    Reported<T> await(Call call) {
        Reported<T> reported;
        int reports = 0;
        call([&](Outcome<T> outcome) {
            EXPECT_TRUE(executor.isCurrent());
            ++reports;
            reported.emplace(std::move(outcome));
        });
        executor.runUntil([&] { return reported.has_value(); }, patience);
        // Gives a second, wrong report the chance to arrive so that the count below can catch it.
        executor.runUntilIdle();
        EXPECT_LE(reports, 1);
        return reported;
    }

    Reported<GameSession> resolve(const std::string& code, const GameService& with) {
        return await<GameSession>([&](auto done) { with.resolve(code, executor, done); });
    }
    Reported<GameSession> resolve(const std::string& code) { return resolve(code, service); }
    Reported<LiveGame> score(Uuid id, const GameService& with) {
        return await<LiveGame>([&](auto done) { with.score(id, executor, done); });
    }
    Reported<LiveGame> score(Uuid id) { return score(id, service); }

    std::vector<StandInRequest> requests() const { return standIn.http().requests(); }

    GameServiceStandIn standIn;
    ManualExecutor executor;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.http().caCertificatePath()}};
    GameService service{configuration(), transport};
};

TEST_F(GameServiceTest, ResolvesACodeWithTheExactRequests) {
    standIn.addGame(liveGameRow());
    standIn.addSchoolEvent(sportsGameRow());
    Reported<GameSession> session = resolve("52817");
    ASSERT_EQ(failure(session), "succeeded");
    EXPECT_EQ(session->value().game.id, gameID);
    EXPECT_EQ(session->value().sports->label(), "Girls Varsity Volleyball");
    // The row holds a plain rtmp address; the destination has it as rtmps, with the host changed
    // to match and port 443 written out.
    EXPECT_EQ(session->value().destination.server(), "rtmps://a.rtmps.youtube.com:443/live2");

    // A code is resolved in two steps, the game by its code and then the school event by that
    // game's id, so the log has to hold them in this order.
    const std::vector<StandInRequest> log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].path, "/rest/v1/games");
    EXPECT_EQ(log[0].query, resolveQuery);
    EXPECT_EQ(log[0].headers.find("apikey"), liveKey);
    EXPECT_FALSE(log[0].headers.contains("Authorization"));
    EXPECT_EQ(log[1].path, "/rest/v1/games_with_details");
    EXPECT_EQ(log[1].query,
              "select=id,school_id,opponent,level,gender,sport_name,broadcast_url,broadcast_status,"
              "school_timezone,zorvanta_game_id&zorvanta_game_id=eq."
              "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
    EXPECT_EQ(log[1].headers.find("apikey"), sportsKey);
    EXPECT_FALSE(log[1].headers.contains("Authorization"));
    // The decoded items are the column lists as written.
    EXPECT_EQ(Url::parse("?" + log[0].query)->queryItems().at(0).value,
              std::string(GameService::scoreFields) + std::string(GameService::resolveExtraFields));
}

TEST_F(GameServiceTest, ResolvesWithoutSchoolEventFromTheGamesOwnEvent) {
    json game = liveGameRow();
    // With no school event linked, sports stays empty and the watch address comes from the game
    // row. "waiting" is one of the states in which a resolve is allowed.
    game["broadcast_status"] = "waiting";
    standIn.addGame(game);
    Reported<GameSession> session = resolve("52817");
    ASSERT_EQ(failure(session), "succeeded");
    EXPECT_FALSE(session->value().sports);
    EXPECT_EQ(session->value().watchURL.text(), "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
}

TEST_F(GameServiceTest, ACustomKeyTravelsAsBearerToo) {
    standIn.addGame(liveGameRow());
    const GameService custom(configuration("service-role-key"), transport);
    ASSERT_EQ(failure(score(gameID, custom)), "succeeded");
    const StandInRequest request = requests().at(0);
    EXPECT_EQ(request.headers.find("apikey"), "service-role-key");
    EXPECT_EQ(request.headers.find("Authorization"), "Bearer service-role-key");
}

TEST_F(GameServiceTest, RefusedCodesSendNothing) {
    // Spaces are not trimmed, and digits outside ASCII are refused: the last three hold five
    // digits each in Arabic-Indic, fullwidth and Devanagari, which a check by Unicode digit class
    // would let pass. The log must stay empty because the code is checked before anything is sent.
    for (const char* code : {"1234", "123456", "12a45", "40619", "", " 5281", "52817 ",
                             "\u0665\u0662\u0668\u0661\u0667", "\uFF15\uFF12\uFF18\uFF11\uFF17",
                             "\u0967\u0968\u0969\u096A\u096B"}) {
        EXPECT_EQ(failure(resolve(code)),
                  "Enter a scheduled game's five-digit code. 40619 is reserved for Cloud tests.")
            << code;
    }
    EXPECT_TRUE(requests().empty());
}

TEST_F(GameServiceTest, TheSampleCodeIsAskedForLikeAnyOther) {
    EXPECT_EQ(failure(resolve("00000")), "No unique game found for that code.");
    const std::vector<StandInRequest> log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].query.ends_with("&broadcast_code=eq.00000")) << log[0].query;
}

TEST_F(GameServiceTest, ResolveNeedsExactlyOneGame) {
    EXPECT_EQ(failure(resolve("52817")), "No unique game found for that code.");
    standIn.addGame(liveGameRow());
    // The twin keeps the broadcast code and changes only the id, so the lookup finds two games.
    // None and two give the same message.
    json twin = liveGameRow();
    twin["id"] = "7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8";
    standIn.addGame(twin);
    EXPECT_EQ(failure(resolve("52817")), "No unique game found for that code.");
    // Neither asked the sports backend.
    EXPECT_TRUE(standIn.http().requestsTo(GameServiceStandIn::schoolEventsPath).empty());
}

TEST_F(GameServiceTest, ResolveNeedsAnAllowedBroadcastStateOfAGameNotCompleted) {
    struct Case {
        json broadcastStatus;
        const char* status;
        bool resolves;
    };
    // The four allowed states are enabled, waiting, live and reconnecting. Case counts, so "Live"
    // fails, as does null. A completed game is refused even when its broadcast state is live.
    for (const Case& c : std::vector<Case>{{"enabled", "scheduled", true},
                                           {"waiting", "live", true},
                                           {"live", "live", true},
                                           {"reconnecting", "live", true},
                                           {"live", "completed", false},
                                           {"disabled", "live", false},
                                           {"Live", "live", false},
                                           {nullptr, "live", false}}) {
        json game = liveGameRow();
        game["broadcast_status"] = c.broadcastStatus;
        game["status"] = c.status;
        // Set as a fixed reply that replaces the one from the round before. Adding each row as a
        // game would pile them up, and two matches are no longer a unique game.
        standIn.answer("GET", GameServiceStandIn::gamesPath,
                       StandInReply::json(json::array({game}).dump()));
        EXPECT_EQ(failure(resolve("52817")),
                  c.resolves ? "succeeded"
                             : "Broadcasting is not enabled for this game, or it is already "
                               "completed.")
            << c.broadcastStatus.dump() << " " << c.status;
    }
}

TEST_F(GameServiceTest, ARowThatDoesNotDecodeFailsTheWholeReply) {
    json noSport = liveGameRow();
    noSport.erase("sport");
    json wrongType = liveGameRow();
    wrongType["team_score"] = "41";
    // A good row comes first in each reply, so a reader that skipped bad rows or stopped after the
    // first would succeed here. One bad row has to fail both calls.
    for (const json& bad : {noSport, wrongType}) {
        standIn.answer("GET", GameServiceStandIn::gamesPath,
                       StandInReply::json(json::array({liveGameRow(), bad}).dump()));
        EXPECT_EQ(failure(resolve("52817")), "JsonError");
        EXPECT_EQ(failure(score(gameID)), "JsonError");
    }
    standIn.answer("GET", GameServiceStandIn::gamesPath, StandInReply::json(R"({"id":1})"));
    EXPECT_EQ(failure(score(gameID)), "JsonError");
}

TEST_F(GameServiceTest, OnlyStatus200Counts) {
    // The 500 carries a valid empty array, which must not pass for "no game found", and the 204
    // has no body to read. The redirect target holds a good row, so following it would show as a
    // success.
    const std::vector<StandInReply> replies{
        StandInReply::json("", 204), StandInReply::json("[]", 500),
        StandInReply::redirect(302, standIn.http().url("/moved")),
        StandInReply::redirect(301, standIn.http().url("/moved"))};
    standIn.answer("GET", "/moved", StandInReply::json(json::array({liveGameRow()}).dump()));

    for (const StandInReply& reply : replies) {
        standIn.answer("GET", GameServiceStandIn::gamesPath, reply);
        EXPECT_EQ(failure(resolve("52817")), unavailable) << reply.status;
        EXPECT_EQ(failure(score(gameID)), unavailable) << reply.status;
    }
    // The redirects were not followed.
    EXPECT_TRUE(standIn.http().requestsTo("/moved").empty());
}

TEST_F(GameServiceTest, AReplyOf200IsJudgedByItsBodyWhateverItsContentType) {
    for (const char* contentType : {"text/html", "text/plain; charset=utf-8", ""}) {
        StandInReply rows = StandInReply::json(json::array({liveGameRow()}).dump());
        rows.contentType = contentType;
        standIn.answer("GET", GameServiceStandIn::gamesPath, rows);
        Reported<LiveGame> game = score(gameID);
        ASSERT_EQ(failure(game), "succeeded") << contentType;
        EXPECT_EQ(game->value().id, gameID);

        // HTML in a 200 reply counts as a reply that does not decode, not as an unavailable
        // service, whichever type it claims.
        StandInReply page = StandInReply::json("<html>Maintenance</html>");
        page.contentType = contentType;
        standIn.answer("GET", GameServiceStandIn::gamesPath, page);
        EXPECT_EQ(failure(score(gameID)), "JsonError") << contentType;
    }
}

TEST_F(GameServiceTest, SchoolEventReadFailuresEndTheResolve) {
    standIn.addGame(liveGameRow());
    // A failed or undecodable second read must not be taken for "no school event", which would let
    // the resolve succeed without it. Two linked events end it as well, with a message of their
    // own.
    standIn.answer("GET", GameServiceStandIn::schoolEventsPath, StandInReply::json("[]", 500));
    EXPECT_EQ(failure(resolve("52817")), unavailable);
    json noId = sportsGameRow();
    noId.erase("id");
    standIn.answer("GET", GameServiceStandIn::schoolEventsPath,
                   StandInReply::json(json::array({noId}).dump()));
    EXPECT_EQ(failure(resolve("52817")), "JsonError");
    standIn.answer("GET", GameServiceStandIn::schoolEventsPath,
                   StandInReply::json(json::array({sportsGameRow(), sportsGameRow()}).dump()));
    EXPECT_EQ(failure(resolve("52817")),
              "Multiple school events are linked to this code. Resolve the assignment before "
              "publishing.");
}

TEST_F(GameServiceTest, TableRepliesAreCappedAtOneMebibyte) {
    // A valid array padded with white space to exactly the cap still reads.
    std::string body = json::array({liveGameRow()}).dump();
    // resize appends spaces up to 1048576 bytes. JSON allows white space after the value, so only
    // the size is at stake.
    body.resize(GameService::maximumTableBytes, ' ');
    standIn.answer("GET", GameServiceStandIn::gamesPath, StandInReply::json(body));
    EXPECT_EQ(failure(score(gameID)), "succeeded");

    // One byte more, 1048577, is refused whether or not the reply announces its length, so the cap
    // cannot rest on the announced length alone.
    body.push_back(' ');
    for (bool announce : {true, false}) {
        StandInReply reply = StandInReply::json(body);
        reply.announceLength = announce;
        standIn.answer("GET", GameServiceStandIn::gamesPath, reply);
        EXPECT_EQ(failure(score(gameID)), unavailable) << announce;
    }
}

TEST_F(GameServiceTest, ScoreReadsOneGameById) {
    standIn.addGame(liveGameRow());
    Reported<LiveGame> game = score(gameID);
    ASSERT_EQ(failure(game), "succeeded");
    EXPECT_EQ(game->value().teamScore, 41);
    const StandInRequest request = requests().at(0);
    EXPECT_EQ(request.path, "/rest/v1/games");
    // The score read asks for fewer columns than a resolve, and names the game by its id in upper
    // case though the row holds it in lower case.
    EXPECT_EQ(request.query, "select=" + std::string(GameService::scoreFields) +
                                 "&id=eq.6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
    EXPECT_EQ(request.headers.find("apikey"), liveKey);

    // An unknown id finds no row in a reply that is otherwise good, hence a message other than the
    // one for a failed read.
    EXPECT_EQ(failure(score(*Uuid::parse("00000000-0000-4000-8000-000000000000"))),
              "Live score unavailable.");
}

TEST_F(GameServiceTest, TheRealDeadlinesAreInUse) {
    // This read is never sent; it only serves to build the request whose limits are checked.
    const GameService::TableRead read{GameService::Backend::sports, "schools", "id", {}};
    EXPECT_EQ(service.tableRequest(read).totalDeadline, 10s);
    EXPECT_EQ(service.brandingRequest(gameID).totalDeadline, 8s);
    EXPECT_EQ(service.brandingRequest(gameID).maximumBytes, 20'000);
    EXPECT_FALSE(service.brandingRequest(gameID).followRedirects);
    EXPECT_EQ(service.tableRequest(read).maximumBytes, 1 << 20);
    EXPECT_FALSE(service.tableRequest(read).followRedirects);
    // A reply slower than the shortened test deadlines still arrives in time.
    StandInReply slow = StandInReply::json(json::array({liveGameRow()}).dump());
    slow.delay = 1500ms;
    standIn.answer("GET", GameServiceStandIn::gamesPath, slow);
    EXPECT_EQ(failure(score(gameID)), "succeeded");
}

TEST_F(GameServiceTest, AStallPastTheReadDeadlineIsATimeout) {
    // The first deadline is for table reads, the second for branding. 300 ms against a stall of 3
    // s keeps the test short and leaves a wide margin.
    const GameService quick(configuration(), transport, GameServiceDeadlines{300ms, 300ms});
    StandInReply stall = StandInReply::json(json::array({liveGameRow()}).dump());
    stall.delay = 3s;
    standIn.answer("GET", GameServiceStandIn::gamesPath, stall);
    EXPECT_EQ(failure(score(gameID, quick)),
              "HttpsFailure " + std::string(describe(HttpsError::timedOut)));
    EXPECT_EQ(failure(resolve("52817", quick)),
              "HttpsFailure " + std::string(describe(HttpsError::timedOut)));

    // A body that trickles past the deadline counts too: the deadline is total, not idle.
    standIn.addGame(liveGameRow());
    // Takes the place of the stalling reply, which would end the resolve at its first read and
    // hide the trickling second one.
    standIn.answer("GET", GameServiceStandIn::gamesPath,
                   StandInReply::json(json::array({liveGameRow()}).dump()));
    StandInReply trickle = StandInReply::json(json::array({sportsGameRow()}).dump());
    // The body is 294 bytes, so 16 at a time with 50 ms between them takes about 0.9 s. No single
    // pause comes near 300 ms; only a deadline on the whole request can fire.
    trickle.trickleBytes = 16;
    trickle.tricklePause = 50ms;
    standIn.answer("GET", GameServiceStandIn::schoolEventsPath, trickle);
    EXPECT_EQ(failure(resolve("52817", quick)),
              "HttpsFailure " + std::string(describe(HttpsError::timedOut)));
}

const char* const directoryUnavailable = "Opponent directory unavailable; using game branding.";

// The opponent has just an id, a name, a short name and a revision, which is enough for it to
// decode.
json brandingReply(const Uuid& id) {
    return {{"game_id", id.upperText()},
            {"status", "matched"},
            {"opponent",
             {{"id", "0b7c3c59-2d7e-4a51-9d16-7f7c25b2e0a1"},
              {"name", "Central Bulldogs"},
              {"scoreboard_short", "CEN"},
              {"revision", 4}}}};
}

// A branding reply padded with white space to exactly `size` bytes.
StandInReply paddedBranding(std::size_t size) {
    // The size must not be below the reply's own length, or resize would cut the JSON short
    // instead of padding it.
    std::string body = brandingReply(gameID).dump();
    body.resize(size, ' ');
    return StandInReply::json(body);
}

TEST_F(GameServiceTest, BrandingPostsTheGameInUpperCase) {
    standIn.setBranding(brandingReply(gameID));
    Reported<GameBranding> reply = branding(gameID);
    ASSERT_EQ(failure(reply), "succeeded");
    EXPECT_EQ(reply->value().opponentFor(gameID)->displayName(), "CEN");

    const StandInRequest request = requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/functions/v1/broadcast-branding");
    EXPECT_EQ(request.query, "");
    EXPECT_EQ(request.body, R"({"game_id":"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8"})");
    EXPECT_EQ(request.headers.find("apikey"), liveKey);
    EXPECT_EQ(request.headers.find("Content-Type"), "application/json");
    EXPECT_FALSE(request.headers.contains("Authorization"));

    const GameService custom(configuration("service-role-key"), transport);
    ASSERT_EQ(failure(branding(gameID, custom)), "succeeded");
    EXPECT_EQ(requests().at(1).headers.find("Authorization"), "Bearer service-role-key");
}

TEST_F(GameServiceTest, BrandingRepliesAreCappedAt20000Bytes) {
    standIn.answer("POST", GameServiceStandIn::brandingPath, paddedBranding(20'000));
    EXPECT_EQ(failure(branding(gameID)), "succeeded");
    // As with tables, one byte over the cap fails with and without an announced length, but the
    // message is the directory's own.
    for (bool announce : {true, false}) {
        StandInReply reply = paddedBranding(20'001);
        reply.announceLength = announce;
        standIn.answer("POST", GameServiceStandIn::brandingPath, reply);
        EXPECT_EQ(failure(branding(gameID)), directoryUnavailable) << announce;
    }
    // Too large is refused before decoding: broken JSON past the cap gives the same sentence.
    standIn.answer("POST", GameServiceStandIn::brandingPath, StandInReply::bytes(20'001));
    EXPECT_EQ(failure(branding(gameID)), directoryUnavailable);
}

TEST_F(GameServiceTest, BrandingFailures) {
    struct Case {
        const char* name;
        StandInReply reply;
        std::string failure;
    };
    // The 500 and the reply for another game both carry a well-formed body, so status and game id
    // must each be checked on their own. A wrong id is an error here, whereas opponentFor simply
    // yields nothing.
    json noRevision = brandingReply(gameID);
    noRevision["opponent"].erase("revision");
    const std::vector<Case> cases{
        {"204", StandInReply::json("", 204), directoryUnavailable},
        {"500", StandInReply::json(brandingReply(gameID).dump(), 500), directoryUnavailable},
        {"302", StandInReply::redirect(302, standIn.http().url("/elsewhere")),
         directoryUnavailable},
        {"another game",
         StandInReply::json(
             brandingReply(*Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8")).dump()),
         "Opponent response did not match this game."},
        {"no revision", StandInReply::json(noRevision.dump()), "JsonError"},
        {"not JSON", StandInReply::json("<html>"), "JsonError"},
    };
    for (const Case& c : cases) {
        standIn.answer("POST", GameServiceStandIn::brandingPath, c.reply);
        EXPECT_EQ(failure(branding(gameID)), c.failure) << c.name;
    }
    EXPECT_TRUE(standIn.http().requestsTo("/elsewhere").empty());
}

TEST_F(GameServiceTest, AStallPastTheBrandingDeadlineIsATimeout) {
    // With 5 s for table reads, the stall of 3 s would fit within the first deadline, so a timeout
    // shows that branding uses the second.
    const GameService quick(configuration(), transport, GameServiceDeadlines{5s, 300ms});
    StandInReply stall = StandInReply::json(brandingReply(gameID).dump());
    stall.delay = 3s;
    standIn.answer("POST", GameServiceStandIn::brandingPath, stall);
    EXPECT_EQ(failure(branding(gameID, quick)),
              "HttpsFailure " + std::string(describe(HttpsError::timedOut)));
}

}  // namespace
}  // namespace quelvo
