/*
 * Takes a load of a game by code through its whole chain: resolving the code, the school's
 * branding and colours, the opponent directory, both logos and the finished scoreboard.
 * HeldGameService keeps each request open until the test replies or fails it, and the main
 * executor is run between steps, so the state in the middle of a load can be checked. Around this
 * chain stand the refusals, the sample code that loads without the service, and the loads that
 * replace an earlier game and must drop what it left behind. Cases in a table get a harness of
 * their own.
 */
#include <gtest/gtest.h>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "base/QuelvoError.hpp"
#include "diagnostics/BetaDiagnosticReport.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "model/YouTubeControl.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

using nlohmann::json;
using quelvo::testing::decodeRow;
using quelvo::testing::liveGameRow;

const char* const schoolID = "99999999-8888-4777-8666-555555555555";
const char* const locked = "Stop publishing and finalize recording before changing games.";

class GameLoadingTest : public ::testing::Test {
  protected:
    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    HeldGameService& games() { return harness.games; }
    void run() { harness.main.runUntilIdle(); }

    // Ends with the executor idle but the service unanswered, so an accepted code leaves its
    // resolve request pending for the test to answer. A refused or local code has run its course
    // by then.
    void type(const std::string& code) {
        broadcast().setGameCode(code);
        model().loading().loadGame();
        run();
    }
    void load() { harness.loadCode("52817"); }

    ModelHarness harness;
};

TEST_F(GameLoadingTest, LoadsATrimmedCodeThroughBrandingIntoTheBoard) {
    type(" 52817\n");
    ASSERT_EQ(games().resolves.pending(), 1u);
    EXPECT_EQ(games().resolves.argument(), "52817");
    EXPECT_TRUE(model().loading().gameLoading().get());
    EXPECT_EQ(model().scores().scoreStatus().get(), "Loading\u2026");
    EXPECT_EQ(model().loading().brandingStatus().get(), "Loading opponent branding\u2026");

    games().resolves.reply(sessionOf());
    run();
    // The score is connected as soon as the code resolves, while branding is still being fetched;
    // gameLoading covers the whole chain.
    EXPECT_EQ(model().scores().scoreStatus().get(), "Live score connected");
    EXPECT_TRUE(model().loading().gameLoading().get());
    ASSERT_EQ(games().schoolBrandings.pending(), 1u);
    EXPECT_EQ(games().schoolBrandings.argument(), schoolID);
    // The engine gets the recording's identity before any branding arrives, so it holds the names
    // from the session, not the directory's.
    const RecordingManifest::GameIdentity identity{
        *Uuid::parse(gameID), "52817", "Girls Varsity Volleyball \u00B7 Tigers vs Bulldogs",
        "https://youtu.be/AbCdEfGhI_-"};
    EXPECT_EQ(harness.engine->recordingGame, identity);

    games().schoolBrandings.reply(
        SchoolBroadcastBranding{"NORTH", "https://school.example/north.png"});
    run();
    games().schoolColors.reply(SchoolColors{"#112233", "#445566"});
    run();
    ASSERT_EQ(games().brandings.pending(), 1u);
    GameBranding branding = matchedBranding();
    // The surrounding spaces reach the logo request as they are, as the arguments below show; the
    // load does not trim this address.
    branding.opponent->logoUrl = " https://cdn.example/central.png ";
    games().brandings.reply(branding);
    run();
    EXPECT_EQ(model().loading().brandingStatus().get(), "Directory: Central Bulldogs \u00B7 v7");

    // Both logos are asked for at once, and the load waits for both.
    ASSERT_EQ(games().logos.pending(), 2u);
    EXPECT_EQ(games().logos.arguments,
              (std::vector<std::string>{"https://school.example/north.png",
                                        " https://cdn.example/central.png "}));
    // Replies go out in the order of the requests, so this answers the home logo; the away logo is
    // still open and keeps the load going.
    games().logos.reply(LogoFile({1, 2, 3}));
    run();
    EXPECT_TRUE(model().loading().gameLoading().get());
    games().logos.reply(std::nullopt);
    run();

    EXPECT_FALSE(model().loading().gameLoading().get());
    // A logo that cannot be had does not fail the load: the status gains a suffix and the away
    // logo stays empty.
    EXPECT_EQ(model().loading().brandingStatus().get(),
              "Directory: Central Bulldogs \u00B7 v7 \u00B7 logo unavailable, using avatar");
    const Scoreboard& board = model().content().scoreboard().get();
    EXPECT_EQ(board.home, "NORTH");
    EXPECT_EQ(board.away, "CENTRAL");
    EXPECT_EQ(board.homeScore, 41);
    EXPECT_EQ(board.awayScore, 38);
    EXPECT_EQ(board.homeLogo, LogoFile({1, 2, 3}));
    EXPECT_FALSE(board.awayLogo.has_value());
    EXPECT_FALSE(board.stale);
    EXPECT_EQ(model().content().teamScoreboardColors()->primary(), "#112233");
}

TEST_F(GameLoadingTest, BrandingStatusFollowsTheDirectoryReply) {
    struct Case {
        const char* name;
        std::function<void(HeldGameService&)> answer;
        const char* status;
        const char* away;
    };
    const Case cases[] = {
        {"another game's match",
         [](HeldGameService& g) {
             // The reply is for another game's id, so its match is ignored and the away team keeps
             // its own name.
             g.brandings.reply(matchedBranding("11111111-2222-4333-8444-555555555555"));
         },
         "Game branding \u00B7 no approved directory match", "Bulldogs"},
        {"directory fails",
         [](HeldGameService& g) {
             g.brandings.fail(QuelvoError("Opponent directory unavailable; using game branding."));
         },
         "Game branding \u00B7 directory unavailable", "Bulldogs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness fresh;
        fresh.model().broadcast().setGameCode("52817");
        fresh.model().loading().loadGame();
        fresh.main.runUntilIdle();
        fresh.games.resolves.reply(sessionOf());
        fresh.main.runUntilIdle();
        // Both school requests fail so that the home side falls back too: the name becomes TIGERS
        // and no primary colour is set.
        fresh.games.schoolBrandings.fail(QuelvoError("down"));
        fresh.main.runUntilIdle();
        fresh.games.schoolColors.fail(QuelvoError("down"));
        fresh.main.runUntilIdle();
        c.answer(fresh.games);
        fresh.main.runUntilIdle();
        // Two logos are asked for even without a directory match; leaving one unanswered would
        // keep gameLoading true.
        fresh.games.logos.reply(std::nullopt);
        fresh.games.logos.reply(std::nullopt);
        fresh.main.runUntilIdle();
        EXPECT_EQ(fresh.model().loading().brandingStatus().get(), c.status);
        const Scoreboard& board = fresh.model().content().scoreboard().get();
        EXPECT_EQ(board.away, c.away);
        EXPECT_EQ(board.home, "TIGERS");
        EXPECT_FALSE(fresh.model().content().teamScoreboardColors()->primary().has_value());
        EXPECT_FALSE(fresh.model().loading().gameLoading().get());
    }
}

TEST_F(GameLoadingTest, AFailedResolveSaysWhyAndLeavesNothingLoaded) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        const char* notice;
    };
    const Case cases[] = {
        {"service refusal", std::make_exception_ptr(QuelvoError("Enter the 5-digit game code.")),
         "Enter the 5-digit game code."},
        {"anything else", std::make_exception_ptr(HttpsFailure(HttpsError::connectionFailed)),
         GameLoading::couldNotLoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness fresh;
        // The letter is not caught locally: the code goes to the service as typed, and the refusal
        // comes back from there.
        fresh.model().broadcast().setGameCode("12a45");
        fresh.model().loading().loadGame();
        fresh.main.runUntilIdle();
        EXPECT_EQ(fresh.games.resolves.argument(), "12a45");
        fresh.games.resolves.fail(c.error);
        fresh.main.runUntilIdle();
        const BroadcastState& state = fresh.model().broadcast();
        EXPECT_EQ(fresh.model().notices().of(NoticeSource::loading), c.notice);
        EXPECT_EQ(fresh.model().scores().scoreStatus().get(), "Not connected");
        EXPECT_EQ(fresh.model().loading().brandingStatus().get(), "");
        EXPECT_FALSE(fresh.model().loading().gameLoading().get());
        EXPECT_FALSE(state.gameSession().get().has_value());
        EXPECT_EQ(fresh.games.brandings.pending(), 0u);
    }
}

TEST_F(GameLoadingTest, AMalformedCodeStillClearsTheLoadedGame) {
    load();
    ASSERT_TRUE(broadcast().gameSession().get());
    // The old game is dropped when the load starts, not when the answer comes, so the session is
    // gone and the board disabled while the request is still open.
    type("");
    EXPECT_FALSE(broadcast().gameSession().get());
    EXPECT_FALSE(model().content().scoreboard()->enabled);
    games().resolves.fail(QuelvoError("Enter the 5-digit game code."));
    run();
    EXPECT_EQ(notices().of(NoticeSource::loading), "Enter the 5-digit game code.");
}

TEST_F(GameLoadingTest, ALoadDuringALoadIsRefusedAndTheFirstCompletes) {
    type("52817");
    // Nothing of the second attempt reaches the service, so the single open request still belongs
    // to 52817 and the reply below completes that load.
    type("11111");
    EXPECT_EQ(notices().of(NoticeSource::loading), locked);
    EXPECT_EQ(games().resolves.arguments, std::vector<std::string>{"52817"});
    harness.answerLoad(sessionOf());
    EXPECT_FALSE(model().loading().gameLoading().get());
    EXPECT_EQ(broadcast().gameSession().get()->game.id.lowerText(), gameID);
}

TEST_F(GameLoadingTest, RefusalsChangeNothingButTheNotice) {
    // Each arrangement alone is enough to block a load: a busy program, a scoring rehearsal or an
    // ad-hoc broadcast.
    const std::function<void(QuelvoModel&)> arrangements[] = {
        [](QuelvoModel& m) { setForTest(m.program().busy(), true); },
        [](QuelvoModel& m) { m.broadcast().selectScoringRehearsal(); },
        [](QuelvoModel& m) { m.loading().createAdHoc(AdHocBroadcast::demo()); },
    };
    for (const auto& arrange : arrangements) {
        ModelHarness fresh;
        arrange(fresh.model());
        const std::string status = fresh.model().scores().scoreStatus().get();
        fresh.model().broadcast().setGameCode("52817");
        fresh.model().loading().loadGame();
        fresh.main.runUntilIdle();
        EXPECT_EQ(fresh.model().notices().of(NoticeSource::loading), locked);
        EXPECT_EQ(fresh.model().scores().scoreStatus().get(), status);
        EXPECT_EQ(fresh.games.resolves.pending(), 0u);
    }
}

TEST_F(GameLoadingTest, TheSampleCodeLoadsLocallyAndNeedsAnEmptyModel) {
    type(" 00000 ");
    EXPECT_EQ(games().resolves.pending(), 0u);
    ASSERT_TRUE(broadcast().adHocSession().get());
    EXPECT_TRUE(broadcast().adHocSession().get()->isDemo());
    EXPECT_EQ(broadcast().gameCode().get(), "00000");
    EXPECT_EQ(model().scores().scoreStatus().get(),
              "Sample scores \u2014 edit locally with Simple scoreboard");

    // An ordinary code may replace a loaded game, but the sample may not. It is refused with a
    // notice of its own and the loaded game stays.
    ModelHarness loaded;
    loaded.loadCode("52817");
    loaded.model().broadcast().setGameCode("00000");
    loaded.model().loading().loadGame();
    EXPECT_EQ(loaded.model().notices().of(NoticeSource::loading),
              "Reset the existing broadcast first. Stop output, recording and program before "
              "resetting.");
    EXPECT_TRUE(loaded.model().broadcast().gameSession().get());
    EXPECT_FALSE(loaded.model().broadcast().adHocSession().get());
}

TEST_F(GameLoadingTest, AdHocSetupCanBeSwitchedOffButNotTheSample) {
    harness.info = InfoDictionary(json{{"QuelvoAdHocEnabled", false}});
    AdHocBroadcast::Setup setup;
    setup.title = "Scrimmage";
    setup.home = "North";
    setup.away = "South";
    setup.sport = "Volleyball";
    setup.localOnly = true;
    try {
        model().loading().createAdHoc(AdHocBroadcast(setup));
        FAIL() << "created";
    } catch (const QuelvoError& error) {
        EXPECT_EQ(error.message(),
                  "Use a game code in this field release. Ad-hoc setup is not enabled.");
    }
    EXPECT_FALSE(broadcast().adHocSession().get());
    // The sample is an ad-hoc session too, yet it loads with the switch off.
    type("00000");
    EXPECT_TRUE(broadcast().adHocSession().get());
}

TEST_F(GameLoadingTest, ALoadOverALiveBroadcastRetiresItsLoopSilently) {
    load();
    // Moving time on by one read gap makes the live loop ask for a score, which is then left open
    // across the next load.
    harness.main.advance(LiveScoreLoop::readGap);
    ASSERT_EQ(games().scores.pending(), 1u);
    type("52817");
    json other = liveGameRow();
    // A score that would stand out if it were taken. The reply answers the old game's loop and
    // must leave no trace: no latest game, no refresh flag, and diagnostics equal to freshly built
    // ones, so it is not even counted.
    other["team_score"] = 99;
    games().scores.reply(decodeRow<LiveGame>(other));
    run();
    EXPECT_EQ(model().scores().scoreStatus().get(), "Loading\u2026");
    EXPECT_FALSE(model().scores().latestGame().get());
    EXPECT_FALSE(model().scores().refreshingScore().get());
    EXPECT_EQ(model().scores().diagnostics(), ScoreUpdateDiagnostics());
}

TEST_F(GameLoadingTest, ALoadStartsWithTheEventOfTheGameBeforeForgotten) {
    load();
    YouTubeControl& youtube = model().youtube();
    youtube.acceptYouTubeState(YouTubeControlState{.approved = true, .state = "complete"});
    ASSERT_TRUE(youtube.youtubeEndConfirmed().get());
    // The same code again still counts as a new load, and the event state is cleared before the
    // resolve is answered.
    type("52817");
    EXPECT_FALSE(youtube.youtubeEndConfirmed().get());
    EXPECT_FALSE(youtube.youtubeState().get());
    EXPECT_FALSE(youtube.youtubeCheckedAt().get());
}

TEST(RelayTestBuildTest, EveryCodeStaysAwayFromTheGameService) {
    for (const char* code : {"52817", "00000", " 12345 "}) {
        SCOPED_TRACE(code);
        ModelHarness harness;
        // Set before the model is first used. In this mode even the sample code 00000 opens no
        // ad-hoc session, and the operator gets a notice under the relay source instead of the
        // loading one.
        harness.relayTestMode = true;
        harness.model().broadcast().setGameCode(code);
        harness.model().loading().loadGame();
        harness.main.runUntilIdle();
        const BroadcastState& state = harness.model().broadcast();
        EXPECT_EQ(harness.model().notices().of(NoticeSource::relay),
                  "This test build accepts only isolated Kestrels code 40619. No production "
                  "broadcast was contacted.");
        EXPECT_EQ(harness.model().scores().scoreStatus().get(),
                  "Local test overlay only \u2014 no live scoring");
        EXPECT_EQ(harness.model().checks().checkResult().get(),
                  PreflightChecks::relayChecksPending);
        EXPECT_FALSE(state.adHocSession().get());
        EXPECT_EQ(harness.games.resolves.pending(), 0u);
    }
}

}  // namespace
}  // namespace quelvo::model_test
