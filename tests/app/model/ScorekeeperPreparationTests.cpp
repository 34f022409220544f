/*
 * Drives ScorekeeperPreparation, which acts when the scorekeeper is shown and chooses between a
 * loaded game, a rehearsal and a game scored locally. Where a school is known it first asks for
 * the school's branding, then presents the game to the browser with colour and logo, and the
 * coordinator opens the page or asks for approval. The tests move the model or the window flag,
 * run the main queue, answer or fail the held branding request by hand and read the browser's
 * recorded calls. The harness lasts for a whole test, so tests that loop over cases put it back
 * after each round.
 */
#include "model/OperatorNotices.hpp"
#include "model/ScorekeeperPreparation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/GameServiceDoubles.hpp"
#include "app/model/ModelHarness.hpp"
#include "app/model/ScoringCoordinatorHarness.hpp"
#include "base/QuelvoError.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/LocalScoring.hpp"
#include "model/ScoringRehearsals.hpp"
#include "platform/InfoDictionary.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo {
namespace {

using namespace coordinator_test;
using model_test::HeldGameService;
using model_test::ModelHarness;

// The parsed results are dereferenced at once, so these literals must stay valid UUIDs. The
// school's id is expected again, in lower case, as the argument of the branding request.
const Uuid school = *Uuid::parse("44444444-4444-4444-8444-444444444444");
const Uuid localGame = *Uuid::parse("5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b");
const char* teamLogo = "https://cdn.example.test/team.png";

// The loaded game of the device scope's team, with its school event.
GameSession schoolSession(const Uuid& id) {
    GameSession session = sessionOf(id, team);
    SportsGame event;
    event.id = Uuid::random();
    // The branding is requested for this id. The logo set below belongs to the team and is
    // preferred to the one the school sends.
    event.schoolId = school;
    session.sports = event;
    session.game.team.logoUrl = teamLogo;
    return session;
}

// The game is the same in each rehearsal and the school is the parameter, because the school
// decides whether branding is fetched: for testSchoolID no request is made.
QuelvoScoringRehearsal rehearsalOf(const Uuid& schoolID) {
    return {game,
            {"North High",
             {QuelvoOrganizationBinding::Kind::schools, schoolID},
             *Url::parse("https://org.example.test")},
            "quelvo-score-a.preview.zorvanta.invalid"};
}

// The main window's choice of scorekeeper over the real model on virtual time and the real
// coordinator, with the browser recording what it is told.
class ScorekeeperPreparationTest : public QuelvoScoringCoordinatorTest {
  protected:
    // The harness gets its own settings here, apart from the ones that prepareOver() hands to the
    // coordinator. The live host named here is the one the browser action's links are expected to
    // carry.
    void SetUp() override {
        QuelvoScoringCoordinatorTest::SetUp();
        harness.info = InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true},
                                           {"QuelvoLiveGameHost", "live.zorvanta.invalid"}});
    }
    // The preparation goes first because it was built over the coordinator and the harness. Its
    // callbacks also write to localOpened and localClosed, which are declared after it and so
    // would be destroyed before it if it were left to the destructor.
    void TearDown() override {
        preparation.reset();
        QuelvoScoringCoordinatorTest::TearDown();
    }

    // make() has to run before the rest, since the coordinator is dereferenced right after it. The
    // local page is replaced by two callbacks: one notes the game id and the store's folder for
    // each opening, the other counts the closings.
    void prepareOver(const InfoDictionary& info) {
        make(info);
        preparation = std::make_unique<ScorekeeperPreparation>(
            harness.model(), harness.window.showScorekeeper, *coordinator, harness.main,
            ScorekeeperPreparation::LocalPage{[this](const Uuid& id, LocalScoringStore& store) {
                                                  localOpened.push_back(id.lowerText() + " " +
                                                                        store.root().string());
                                              },
                                              [this] { ++localClosed; }});
    }
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    OperatorNotices& notices() { return harness.model().notices(); }
    HeldGameService& games() { return harness.games; }
    // Running the queue until idle takes the work as far as the held branding request, which then
    // waits for the test's reply. Tests about what happens at once assign the flag themselves and
    // leave the queue alone.
    void show() {
        harness.window.showScorekeeper.assign(true);
        harness.main.runUntilIdle();
    }
    // The presentations the browser was given.
    std::vector<std::string> presented() const {
        std::vector<std::string> found;
        for (const std::string& call : browser.calls) {
            // Searching backwards from position 0 can match only at the beginning, so this is a
            // prefix test. A kept entry holds the game id, the colour and the logo, with a dash
            // for a missing colour or logo.
            if (call.rfind("present ", 0) == 0) found.push_back(call);
        }
        return found;
    }

    ModelHarness harness;
    std::unique_ptr<ScorekeeperPreparation> preparation;
    std::vector<std::string> localOpened;
    int localClosed = 0;
};

TEST_F(ScorekeeperPreparationTest, WithoutAGameOrARehearsalNothingHappens) {
    prepareOver(deviceInfo());
    show();
    EXPECT_TRUE(browser.calls.empty());
    EXPECT_EQ(games().scorekeeperBrandings.pending(), 0u);
    EXPECT_FALSE(coordinator->showApproval().get());
    EXPECT_TRUE(localOpened.empty());
}

TEST_F(ScorekeeperPreparationTest, ALoadedGameIsPresentedInTheTeamsColourAndAsksForApproval) {
    struct Case {
        std::string label;
        std::optional<std::string> teamColour;
        std::string expected;
    };
    // The reply brings #AA0000 in both rounds. With a team colour the game is presented in
    // #112233, without one in #AA0000; the logo is the team's both times, although the school
    // sends its own.
    const std::vector<Case> cases{
        {"team colour wins over the school's", "#112233", "#112233 " + std::string(teamLogo)},
        {"the school's colour without a team colour", std::nullopt,
         "#AA0000 " + std::string(teamLogo)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        prepareOver(deviceInfo());
        setForTest(harness.model().content().teamScoreboardColors(),
                   ScoreboardColors(c.teamColour, std::nullopt));
        broadcast().loadGame(schoolSession(game));
        // Emptied after the game is loaded, so that what is read below was caused by showing the
        // scorekeeper.
        browser.calls.clear();
        show();
        ASSERT_EQ(games().scorekeeperBrandings.pending(), 1u);
        EXPECT_EQ(games().scorekeeperBrandings.argument(), school.lowerText());
        // Nothing is opened or shown before the branding is in.
        EXPECT_TRUE(presented().empty());
        EXPECT_FALSE(coordinator->showApproval().get());

        games().scorekeeperBrandings.reply(
            ScorekeeperBranding{"#AA0000", "https://cdn.example.test/school.png"});
        harness.main.runUntilIdle();
        EXPECT_EQ(presented(),
                  (std::vector<std::string>{"present " + game.lowerText() + " " + c.expected}));
        // The approval is not confirmed yet, so the sheet is asked for instead of the page.
        EXPECT_FALSE(coordinator->ready().get());
        EXPECT_TRUE(coordinator->showApproval().get());
        EXPECT_EQ(pagesOpened, 0);
        // The preparation is dropped before the flag is put back, so it does not react to the
        // hiding. The next round's show() then turns the flag from false to true again.
        preparation.reset();
        harness.window.showScorekeeper.assign(false);
        coordinator->approvalClosed();
    }
}

TEST_F(ScorekeeperPreparationTest, AFailedBrandingRequestPresentsTheCapturedValues) {
    prepareOver(deviceInfo());
    broadcast().loadGame(schoolSession(game));
    show();
    // No team colour is set in this test and the school's could only have come with the reply, so
    // the colour ends up as a dash while the logo of the loaded session remains. The failure does
    // not hold back the request for approval.
    games().scorekeeperBrandings.fail(QuelvoError("The school could not be read."));
    harness.main.runUntilIdle();
    EXPECT_EQ(presented(), (std::vector<std::string>{"present " + game.lowerText() + " - " +
                                                     std::string(teamLogo)}));
    EXPECT_TRUE(coordinator->showApproval().get());
}

TEST_F(ScorekeeperPreparationTest, AnOutstandingBrandingIsDroppedWhenTheSituationMoves) {
    struct Case {
        std::string label;
        std::function<void(ModelHarness&)> move;
    };
    const std::vector<Case> cases{
        {"the scorekeeper hidden", [](ModelHarness& h) { h.window.showScorekeeper.assign(false); }},
        {"another game loaded",
         [](ModelHarness& h) {
             // Loading another game turns the scorekeeper off, so it is turned on again; otherwise
             // this case would only repeat the one where it is hidden.
             h.model().broadcast().loadGame(schoolSession(secondGame));
             h.window.showScorekeeper.assign(true);
         }},
        {"a rehearsal chosen",
         [](ModelHarness& h) { h.model().broadcast().selectScoringRehearsal(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        prepareOver(deviceInfo());
        broadcast().loadGame(schoolSession(game));
        show();
        ASSERT_GE(games().scorekeeperBrandings.pending(), 1u);
        c.move(harness);
        harness.main.runUntilIdle();
        // The reply arrives after the move has been handled, when its colour must no longer reach
        // the game it was requested for.
        games().scorekeeperBrandings.reply(ScorekeeperBranding{"#AA0000", std::nullopt});
        harness.main.runUntilIdle();
        // Only the first game's presentation in the replied colour is ruled out, because the newly
        // chosen game may be presented in its own right.
        EXPECT_EQ(std::count(browser.calls.begin(), browser.calls.end(),
                             "present " + game.lowerText() + " #AA0000 " + teamLogo),
                  0);
        EXPECT_FALSE(coordinator->showApproval().get());
        // The same doubles serve the next round, where a request left over from this one would
        // satisfy the check for a pending request before anything had been asked.
        while (games().scorekeeperBrandings.pending() > 0) {
            games().scorekeeperBrandings.reply(ScorekeeperBranding{});
        }
        preparation.reset();
        harness.window.showScorekeeper.assign(false);
        broadcast().leaveScoringRehearsal();
        broadcast().forgetGame();
        coordinator->approvalClosed();
        browser.calls.clear();
    }
}

TEST_F(ScorekeeperPreparationTest, TheSameGameWithItsPageLoadedOpensAtOnceWithoutPresentation) {
    saveDeviceApproval();
    prepareOver(deviceInfo());
    // A plain session without the school event: the presentation below comes about without a
    // branding reply.
    broadcast().loadGame(sessionOf(game, team));
    // Both steps are asserted because the rest depends on an approved device and a ready
    // coordinator. With those, showing opens the page and does not ask for approval.
    ASSERT_TRUE(checked(DeviceKind::approved));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    show();
    EXPECT_EQ(presented().size(), 1u);
    EXPECT_EQ(pagesOpened, 1);
    ASSERT_TRUE(browser.hasWebView());

    // Hidden and shown again without running the queue, so a second opening can only have happened
    // inside the assignment itself. The queue is run afterwards to prove that no late presentation
    // was waiting in it.
    harness.window.showScorekeeper.assign(false);
    harness.window.showScorekeeper.assign(true);
    // Opened before anything else runs, and not presented again.
    EXPECT_EQ(pagesOpened, 2);
    harness.main.runUntilIdle();
    EXPECT_EQ(presented().size(), 1u);
    EXPECT_FALSE(coordinator->showApproval().get());
}

TEST_F(ScorekeeperPreparationTest, ARehearsalIsBrandedByItsSchoolUnlessItIsThePrivateFixture) {
    prepareOver(deviceInfo());
    harness.model().rehearsals().choosePrivate(rehearsalOf(school));
    broadcast().selectScoringRehearsal();
    show();
    ASSERT_EQ(games().scorekeeperBrandings.pending(), 1u);
    EXPECT_EQ(games().scorekeeperBrandings.argument(), school.lowerText());
    // This reply has no logo and none is taken from elsewhere, so the presentation carries the
    // colour and a dash.
    games().scorekeeperBrandings.reply(ScorekeeperBranding{"#AA0000", std::nullopt});
    harness.main.runUntilIdle();
    EXPECT_EQ(presented(),
              (std::vector<std::string>{"present " + game.lowerText() + " #AA0000 -"}));

    harness.window.showScorekeeper.assign(false);
    browser.calls.clear();
    harness.model().rehearsals().choosePrivate(rehearsalOf(QuelvoScoringRehearsal::testSchoolID));
    // Both rehearsals have the same game id, so the browser's game is cleared to let the second
    // showing start from no game. With the private fixture there is no request, and colour and
    // logo are both dashes.
    browser.selectGame(std::nullopt);
    show();
    EXPECT_EQ(games().scorekeeperBrandings.pending(), 0u);
    EXPECT_EQ(presented(), (std::vector<std::string>{"present " + game.lowerText() + " - -"}));
    // A rehearsal never asks for this computer's own approval.
    EXPECT_FALSE(coordinator->showApproval().get());
}

// The page itself opens over the real store in the main window's tests.
TEST_F(ScorekeeperPreparationTest, ALocalGameLeavesTheCoordinatorAloneAndAStoreFailureIsANotice) {
    prepareOver(deviceInfo());
    broadcast().loadGame(schoolSession(game));
    // A game is loaded too, yet the local one takes precedence: showing causes no browser call, no
    // branding request and no approval sheet.
    harness.model().localScoring().scoreLocally(localGame);
    browser.calls.clear();
    show();
    EXPECT_TRUE(localOpened.empty());
    // The store cannot be had in this setup, so the opening callback is not reached and the reason
    // appears as a notice under the local scoring source.
    EXPECT_EQ(notices().of(NoticeSource::localScoring), std::string(LocalScoring::notInstalled));
    EXPECT_TRUE(browser.calls.empty());
    EXPECT_EQ(games().scorekeeperBrandings.pending(), 0u);
    EXPECT_FALSE(coordinator->showApproval().get());

    // Only another game closes the page of the one before.
    EXPECT_EQ(localClosed, 1);
    harness.model().localScoring().scoreLocally(localGame);
    EXPECT_EQ(localClosed, 1);
    harness.model().localScoring().stopScoringLocally();
    EXPECT_EQ(localClosed, 2);
}

TEST_F(ScorekeeperPreparationTest, AnotherGameClosesTheScorekeeperAndRetargetsTheCoordinator) {
    prepareOver(deviceInfo());
    broadcast().loadGame(schoolSession(game));
    EXPECT_EQ(browser.gameID().get(), game);
    // Assigned without running the queue: the new target and the closing are both expected by the
    // time loadGame() returns.
    harness.window.showScorekeeper.assign(true);
    broadcast().loadGame(schoolSession(secondGame));
    EXPECT_EQ(browser.gameID().get(), secondGame);
    EXPECT_FALSE(harness.window.showScorekeeper.get());

    // Turning a rehearsal off goes back to the loaded game.
    browser.selectGame(game);
    broadcast().selectScoringRehearsal();
    broadcast().leaveScoringRehearsal();
    EXPECT_EQ(browser.gameID().get(), secondGame);
}

TEST_F(ScorekeeperPreparationTest, TheBrowserActionOpensTheRehearsalsPageOrTheLoadedGames) {
    prepareOver(deviceInfo());
    harness.model().rehearsals().choosePrivate(rehearsalOf(school));
    broadcast().selectScoringRehearsal();
    // The action works without the scorekeeper being shown. While a rehearsal is selected its game
    // is used, and after leaving it the loaded one.
    preparation->openInBrowser();
    broadcast().leaveScoringRehearsal();
    broadcast().loadGame(schoolSession(secondGame));
    preparation->openInBrowser();
    // The rehearsal carries the first game and the loaded session the second, so the two ids in
    // this order show which source each call used. The rehearsal's own host does not appear.
    EXPECT_EQ(
        harness.urls->opened,
        (std::vector<std::string>{
            "https://live.zorvanta.invalid/game/" + game.lowerText() + "/scorekeeper",
            "https://live.zorvanta.invalid/game/" + secondGame.lowerText() + "/scorekeeper"}));
}

}  // namespace
}  // namespace quelvo
