/*
 * Follows a game opened through an organization scope from its assignment to its live scores. The
 * assignment request takes the place of the lookup by code; its reply fills in the game, two logo
 * requests follow, and later score reads ask for the assignment again. The game services hold
 * requests until the test answers them, so a run() has to come between a reply and the check of
 * its result. One pilot configuration, shared by the tests through the fixture, decides which
 * scope and game are accepted.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <tuple>
#include <vector>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "base/QuelvoError.hpp"
#include "diagnostics/BetaDiagnosticReport.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoaders.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using quelvo::testing::liveGameRow;

const char* const liveGame = "12121212-3434-4565-8787-909090909090";
const std::string retrying = ". Retrying automatically; Refresh scores to retry now.";

// This must agree with the scope in northHighPilot(), the server text included: a scope that
// differs in its server alone is ignored, as the last test shows.
QuelvoOrganizationScope northHigh() {
    return {"North High",
            {QuelvoOrganizationBinding::Kind::schools,
             *Uuid::parse("99999999-8888-4777-8666-555555555555")},
            *Url::parse("https://org.example")};
}

QuelvoOrganizationGame scheduledGame(std::optional<Uuid> live = Uuid::parse(liveGame)) {
    QuelvoOrganizationGame game;
    game.liveGameId = live;
    return game;
}

// Score, stream key and id are what the refresh test varies, so each can be changed while the rest
// of the row stays as it was. The defaults give the assignment that open() loads.
GameSession assigned(std::int64_t homeScore = 41, const char* key = "abcd-efgh-ijkl-mnop",
                     const char* id = gameID) {
    json row = liveGameRow();
    row["team_score"] = homeScore;
    row["youtube_stream_key"] = key;
    row["id"] = id;
    return sessionOf(row);
}

// A pilot build in which North High may open the live game through the organization.
InfoDictionary northHighPilot() {
    // The school id is needed twice, in the configured scope and as the school mapped to the live
    // game. Both come from northHigh(), which keeps them in step; the server is written out and
    // has to be changed by hand.
    return InfoDictionary(
        json{{"QuelvoReleaseChannel", "private-next-pilot"},
             {"QuelvoEmbeddedScoringEnabled", true},
             {"QuelvoPrivateScoringPreviewHost", "quelvo-score-pilot1.preview.zorvanta.invalid"},
             {"QuelvoOrganizationConnectionsEnabled", true},
             {"QuelvoOrganizationScopes",
              json::array({{{"organization", "North High"},
                            {"kind", "schools"},
                            {"resourceID", northHigh().binding.resourceId.lowerText()},
                            {"server", "https://org.example"}}})},
             {"QuelvoNFHSGameSchools", {{liveGame, northHigh().binding.resourceId.lowerText()}}}});
}

class OrganizationBroadcastTest : public ::testing::Test {
  protected:
    OrganizationBroadcastTest() { harness.info = northHighPilot(); }

    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    HeldGameService& games() { return harness.games; }
    void run() { harness.main.runUntilIdle(); }

    // Opens the game and answers its assignment and both logos.
    void open() {
        broadcast().setGameCode("99999");
        model().loading().openOrganizationGame(northHigh(), scheduledGame());
        run();
        games().assignments.reply(assigned());
        run();
        // The run before this lets the loading take in the assignment and go on to the logos. Two
        // empty replies then let it finish without images.
        games().logos.reply(std::nullopt);
        games().logos.reply(std::nullopt);
        run();
    }

    ModelHarness harness;
};

TEST_F(OrganizationBroadcastTest, AnotherSchoolsBroadcastLoadsWithoutTheDirectory) {
    broadcast().setGameCode("99999");
    model().loading().openOrganizationGame(northHigh(), scheduledGame());
    run();
    ASSERT_EQ(games().assignments.pending(), 1u);
    EXPECT_EQ(games().assignments.argument(), std::string("North High ") + liveGame);
    // No lookup by code is pending, so the typed 99999 played no part in finding the game.
    EXPECT_EQ(games().resolves.pending(), 0u);
    games().assignments.reply(assigned());
    run();
    // The game's own code replaces the typed one.
    EXPECT_EQ(broadcast().gameCode().get(), "52817");
    EXPECT_EQ(games().schoolBrandings.pending(), 0u);
    EXPECT_EQ(games().brandings.pending(), 0u);
    EXPECT_EQ(model().loading().brandingStatus().get(),
              "Game branding \u00B7 directory unavailable");
    games().logos.reply(std::nullopt);
    games().logos.reply(std::nullopt);
    run();
    EXPECT_FALSE(model().loading().gameLoading().get());
    EXPECT_EQ(model().content().scoreboard()->home, "TIGERS");
}

TEST_F(OrganizationBroadcastTest, EveryReadResolvesTheAssignmentAgainAndNeverAppliesAChange) {
    open();
    struct Case {
        const char* name;
        GameSession reply;
        // Unset means that the read is applied and the status says connected. Otherwise this is
        // the middle of the delayed status, between its opening and the retry text.
        std::optional<const char*> issue;
        std::int64_t shownScore;
    };
    // The order of the rows matters. The first raises the score from 41 to 50; the later replies
    // carry 60 and 70, which must not reach the board, so 50 is still expected after both.
    const Case cases[] = {
        {"same assignment", assigned(50), std::nullopt, 50},
        {"stream key changed", assigned(60, "zzzz-zzzz-zzzz-zzzz"),
         "broadcast assignment changed; current output is unchanged", 50},
        {"another game",
         assigned(70, "abcd-efgh-ijkl-mnop", "11111111-2222-4333-8444-555555555555"),
         "response belongs to a different game", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One read gap makes the next read due without real waiting. A refused reply must not end
        // the loop, since the following row needs a pending request again.
        harness.main.advance(LiveScoreLoop::readGap);
        ASSERT_EQ(games().assignments.pending(), 1u);
        EXPECT_EQ(games().assignments.argument(), std::string("North High ") + liveGame);
        games().assignments.reply(c.reply);
        run();
        EXPECT_EQ(model().content().scoreboard()->homeScore, c.shownScore);
        EXPECT_EQ(model().scores().scoreStatus().get(),
                  c.issue ? "Score updates delayed \u2014 " + std::string(*c.issue) + retrying
                          : std::string("Live score connected"));
        // The key from the first assignment has to outlast the refused ones: a new key is reported
        // as an issue and not taken over.
        EXPECT_EQ(broadcast().destination()->streamKey().reveal(), "abcd-efgh-ijkl-mnop");
        EXPECT_EQ(model().scores().diagnostics().route,
                  ScoreUpdateDiagnostics::Route::approvedSchool);
    }
    // The separate score request was not used in the three reads; the scores came with the
    // assignment.
    EXPECT_EQ(games().scores.arguments.size(), 0u);
}

TEST_F(OrganizationBroadcastTest, AFailedAssignmentSaysWhatToCheck) {
    broadcast().setGameCode("");
    model().loading().loadGame(northHigh());
    run();
    games().assignments.fail(HttpsFailure(HttpsError::connectionFailed));
    run();
    EXPECT_EQ(notices().of(NoticeSource::loading), GameLoading::couldNotLoadPrivate);
    EXPECT_EQ(model().scores().scoreStatus().get(), "Not connected");

    ModelHarness noAccess;
    noAccess.loaders = noAccess.games.loaders();
    // Without this loader no assignment can be asked for, so the loading is refused with advice
    // and must not leave its flag on. The loader is removed before model() is first called on this
    // harness.
    noAccess.loaders->assignment = nullptr;
    noAccess.model().loading().loadGame(northHigh());
    noAccess.main.runUntilIdle();
    EXPECT_EQ(noAccess.model().notices().of(NoticeSource::loading),
              "Approve broadcast access for this computer in Velkaro first.");
    EXPECT_FALSE(noAccess.model().loading().gameLoading().get());
}

TEST_F(OrganizationBroadcastTest, AGameTheBuildDoesNotAcceptIsIgnored) {
    QuelvoOrganizationGame unprepared = scheduledGame();
    // False has to be stated to be refused: scheduledGame() leaves the flag alone, and the other
    // tests open such a game.
    unprepared.broadcastPrepared = false;
    QuelvoOrganizationScope elsewhere = northHigh();
    elsewhere.server = *Url::parse("https://elsewhere.example");
    for (const auto& [name, scope, game] :
         std::vector<std::tuple<std::string, QuelvoOrganizationScope, QuelvoOrganizationGame>>{
             {"no live game", northHigh(), scheduledGame(std::nullopt)},
             {"not prepared", northHigh(), unprepared},
             {"another game", northHigh(), scheduledGame(Uuid::parse(gameID))},
             {"a scope the build does not configure", elsewhere, scheduledGame()}}) {
        // One model serves the four rows, which works because an ignored game leaves neither a
        // request nor the loading flag behind.
        model().loading().openOrganizationGame(scope, game);
        run();
        EXPECT_EQ(games().assignments.pending(), 0u) << name;
        EXPECT_FALSE(model().loading().gameLoading().get()) << name;
    }
}

}  // namespace
}  // namespace quelvo::model_test
