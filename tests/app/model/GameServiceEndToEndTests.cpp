#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "diagnostics/BetaDiagnosticReport.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoaders.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "peers/GameServiceStandIn.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

using nlohmann::json;
using peers::GameServiceStandIn;
using peers::StandInReply;
using quelvo::testing::liveGameRow;

const std::string keyPrefix = "pk_test_public_";
// Built from the prefix because the service configuration receives both, and they have to agree.
const std::string key = keyPrefix + std::string(31, 'K');

// The model over the real game service client and HTTPS transport, talking to the stand-in.
class GameServiceEndToEndTest : public ::testing::Test {
  protected:
    // The fixture's members are complete by the time this body runs, so the loaders can refer to
    // the service and transport. They are put in before a test first asks the harness for its
    // model.
    GameServiceEndToEndTest() {
        standIn.addSchoolEvent(testing::sportsGameRow());
        harness.loaders = GameLoaders::over(
            service, std::make_shared<LogoFetcher>(transport, harness.workers, harness.main),
            harness.main);
    }

    BroadcastState& broadcast() { return harness.model().broadcast(); }

    OperatorNotices& notices() { return harness.model().notices(); }
    // Loads the code and waits until the load ended, one way or the other.
    void load(const std::string& code) {
        // The loading flag also drops after a refusal, so a return from here does not mean a game
        // was loaded. The ASSERT leaves just this helper on a time-out; tests that need the game
        // therefore assert the session next.
        broadcast().setGameCode(code);
        harness.model().loading().loadGame();
        ASSERT_TRUE(
            harness.settleUntil([&] { return !harness.model().loading().gameLoading().get(); }));
    }

    // Before the transport, which ends its running transfers on the harness executor as it goes.
    ModelHarness harness;
    // Declared ahead of the transport and the origin, whose initializers read its certificate path
    // and address. It is also destroyed after them.
    GameServiceStandIn standIn;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.http().caCertificatePath()}};
    const Url origin = *Url::parse(standIn.http().origin());
    GameService service{
        GameServiceConfiguration{origin, Secret(key), origin, Secret(key), keyPrefix}, transport};
};

TEST_F(GameServiceEndToEndTest, CodesThatAreNoGameCodeAreRefusedUnsent) {
    // A letter, nothing at all, five Arabic-Indic digits and the reserved code. The third reads
    // 52817, the very code that loads a game in other tests when typed in ASCII digits.
    for (const char* code : {"12a45", "", "\u0665\u0662\u0668\u0661\u0667", "40619"}) {
        SCOPED_TRACE(code);
        load(code);
        EXPECT_EQ(notices().of(NoticeSource::loading),
                  "Enter a scheduled game's five-digit code. 40619 is reserved for Cloud tests.");
        EXPECT_EQ(harness.model().scores().scoreStatus().get(), "Not connected");
    }
    // Checked once after the loop: the request log covers the four attempts together.
    EXPECT_TRUE(standIn.http().requests().empty());
}

TEST_F(GameServiceEndToEndTest, ACompletedGameIsNotLoaded) {
    // The row differs from the usual one in its status alone, so the status must be what causes
    // the refusal.
    json completed = liveGameRow();
    completed["status"] = "completed";
    standIn.addGame(completed);
    load("52817");
    EXPECT_EQ(notices().of(NoticeSource::loading),
              "Broadcasting is not enabled for this game, or it is already completed.");
    EXPECT_FALSE(broadcast().gameSession().get());
}

TEST_F(GameServiceEndToEndTest, OversizedBrandingAndMistypedSchoolRowsStillLoadTheGame) {
    standIn.addGame(liveGameRow());
    std::string branding = json{{"game_id", gameID}, {"status", "matched"}, {"pad", ""}}.dump();
    // The filler goes in ahead of the closing quote and brace, which keeps the body valid JSON.
    // Its length is 20,001 minus the unpadded size, so the result is 20,001 bytes whatever the
    // fields take up; the ASSERT holds that before the reply is served.
    branding.insert(branding.size() - 2, std::string(20'001 - branding.size(), 'x'));
    ASSERT_EQ(branding.size(), 20'001u);
    standIn.answer("POST", GameServiceStandIn::brandingPath, StandInReply::json(branding));
    // A number where the logo address belongs and a list where the name belongs: well-formed JSON
    // with the wrong types.
    standIn.http().on("GET", "/rest/v1/schools",
                      StandInReply::json(R"([{"logo_url": 5, "scoreboard_name": ["NORTH"]}])"));
    load("52817");
    ASSERT_TRUE(broadcast().gameSession().get());
    EXPECT_EQ(harness.model().loading().brandingStatus().get(),
              "Game branding \u00B7 directory unavailable");
    // The board shows a usable name, so the NORTH inside the mistyped list was not taken.
    EXPECT_EQ(harness.model().content().scoreboard()->home, "TIGERS");
    EXPECT_EQ(harness.model().scores().scoreStatus().get(), "Live score connected");
}

// A service whose score reads fail after the first.
TEST_F(GameServiceEndToEndTest, StatusGoesConnectedThenDelayedWhenTheServiceFails) {
    // Atomic so that the handler may count on a thread other than the test's.
    std::atomic<int> scoreReads{0};
    standIn.http().on("GET", GameServiceStandIn::gamesPath, [&](const peers::StandInRequest& r) {
        const bool byCode = r.query.find("broadcast_code=eq.") != std::string::npos;
        // The lookup by code is told apart by its query and, thanks to the short circuit, never
        // counted. Score read 1 gets the row, and read 2 onwards gets the 503.
        if (!byCode && ++scoreReads > 1) return StandInReply::json("{}", 503);
        return StandInReply::json(json::array({liveGameRow()}).dump());
    });
    std::vector<std::string> statuses;
    // Connected before the load, or the first text, "Loading…", would be missed.
    harness.model().scores().scoreStatus().changed().connect(
        [&] { statuses.push_back(harness.model().scores().scoreStatus().get()); });
    load("52817");
    ASSERT_TRUE(broadcast().gameSession().get());

    LiveScoreLoop& scores = harness.model().scores();
    // Counted as they end: a loopback read can finish inside the very advance that starts it.
    int readsEnded = 0;
    scores.refreshingScore().changed().connect([&] {
        if (!scores.refreshingScore().get()) ++readsEnded;
    });
    // One gap is advanced per read, and the next waits until that read has ended, so the two
    // cannot overlap. The first succeeds and the second meets the 503.
    for (int read = 1; read <= 2; ++read) {
        harness.main.advance(LiveScoreLoop::readGap);
        ASSERT_TRUE(harness.settleUntil([&] { return readsEnded == read; }));
    }
    std::vector<std::string> distinct;
    // Drops adjacent repeats and keeps returns: A, A, B, A becomes A, B, A, so a status that
    // flickered back would still fail the comparison.
    for (const std::string& status : statuses) {
        if (distinct.empty() || distinct.back() != status) distinct.push_back(status);
    }
    const std::vector<std::string> expected = {
        "Loading\u2026", "Live score connected",
        "Score updates delayed \u2014 score service unavailable. Retrying automatically; Refresh "
        "scores to retry now."};
    EXPECT_EQ(distinct, expected);
    EXPECT_EQ(scores.diagnostics().successes, 1);
    EXPECT_EQ(scores.diagnostics().failures, 1);
    // One lookup by code plus the two score reads.
    EXPECT_EQ(standIn.http().requestsTo(GameServiceStandIn::gamesPath).size(), 3u);
}

TEST_F(GameServiceEndToEndTest, AScoringRehearsalReadsThePublicScoreOfItsPracticeGame) {
    const std::string practiceGame(QuelvoScoringRehearsal::baseballGameID);
    json game = liveGameRow();
    game["id"] = practiceGame;
    game["sport"] = "baseball";
    game["team_score"] = 6;
    standIn.addGame(game);
    const std::string school = QuelvoScoringRehearsal::rehearsalSchoolID.lowerText();
    // Set before this test first calls model(), since the model takes its info dictionary when it
    // is created. The scope's resource is the rehearsal's own school, and the game ID is the one
    // given to the row above.
    harness.info = InfoDictionary(
        json{{"QuelvoReleaseChannel", "local-pilot"},
             {"QuelvoEmbeddedScoringEnabled", true},
             {"QuelvoOrganizationConnectionsEnabled", true},
             {"QuelvoOrganizationScopes", json::array({{{"organization", "Rehearsal High"},
                                                        {"kind", "schools"},
                                                        {"resourceID", school},
                                                        {"server", "https://org.example.test"}}})},
             {"QuelvoScoringRehearsal",
              {{"gameID", practiceGame},
               {"pageHost", "quelvo-score-pilot1.preview.zorvanta.invalid"}}}});
    harness.model().loading().openScoringRehearsal();
    // Loading may end before the score has reached the engine, so both are awaited. The row's 6 on
    // the board shows that the value travelled the whole way; the pointer is tested first because
    // there may be no board yet.
    ASSERT_TRUE(harness.settleUntil([&] {
        return !harness.model().loading().gameLoading().get() && harness.engine->lastBoard &&
               harness.engine->lastBoard->homeScore == 6;
    })) << notices().of(NoticeSource::loading).value_or("");
    EXPECT_TRUE(broadcast().scoringRehearsalSelected().get());
    EXPECT_EQ(harness.model().scores().scoreStatus().get(),
              "Live score connected \u00B7 local rehearsal");
    EXPECT_TRUE(harness.engine->lastBoard->enabled);
    EXPECT_EQ(harness.model().scores().diagnostics().successes, 1);
}

}  // namespace
}  // namespace quelvo::model_test
