/*
 * Drives a scoring coordinator through game selection, device and organization approval, and loss
 * of access, and checks what the browser ends up holding. A test saves an approval if it needs
 * one, builds the coordinator with make from an info dictionary, then calls select, open or
 * openRehearsal and lets the executor run. Results are read from two sides: the coordinator's
 * values (message, approval, ready, showApproval) and the browser's game, broker and ordered call
 * log. Saved approvals and server replies are put in place before the step that uses them.
 */
#include "model/QuelvoScoringCoordinator.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/model/ScoringCoordinatorHarness.hpp"

namespace quelvo {
namespace {

using namespace coordinator_test;
using namespace std::chrono_literals;
using nlohmann::json;
using peers::StandInReply;
using Coordinator = QuelvoScoringCoordinator;
using DeviceKind = QuelvoDevicePairingModel::State::Kind;
using OrganizationState = QuelvoOrganizationModel::State;

TEST_F(QuelvoScoringCoordinatorTest, EachDeviceSelectionWithoutAUsableScopeSaysWhy) {
    struct Case {
        std::string label;
        InfoDictionary info;
        std::optional<GameSession> session;
        const char* message;
    };
    // Three ways to have no scope: no session at all, a session whose team has none, and a scopes
    // entry of the wrong type. The last keeps the enabled flag true and gives 7 as the scopes, so
    // its text comes from the unreadable entry and not from scoring being switched off.
    const std::vector<Case> cases = {
        {"no game", deviceInfo(), std::nullopt, Coordinator::noGameText},
        {"no scope of the game", deviceInfo(), sessionOf(game, otherTeam),
         Coordinator::notEnabledText},
        {"unreadable scopes",
         InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true}, {"QuelvoScoringScopes", 7}}),
         sessionOf(game, team), Coordinator::unavailableText},
    };
    // A new coordinator for each case keeps the message of one from satisfying the next.
    for (const Case& each : cases) {
        make(each.info);
        coordinator->select(each.session);
        EXPECT_EQ(coordinator->message().get(), std::string(each.message)) << each.label;
        EXPECT_EQ(coordinator->approval().get(), nullptr) << each.label;
        EXPECT_FALSE(coordinator->ready().get()) << each.label;
        EXPECT_EQ(browser.scoringBroker(), nullptr) << each.label;
    }
    // Missing scoring does not keep the game from the browser: the last case ended with the
    // unavailable text, yet its game is shown.
    EXPECT_EQ(browser.gameID().get(), game);
}

TEST_F(QuelvoScoringCoordinatorTest, ADeviceRouteOpensThePageOnceTheApprovalIsConfirmed) {
    saveDeviceApproval();
    make(deviceInfo());
    coordinator->open(sessionOf(game, team));
    executor.runUntilIdle();
    ASSERT_NE(coordinator->approval().get(), nullptr);
    // A saved approval is not yet a confirmed one. The scope is already known and there is no
    // message, but ready, the page and the broker all wait for the approved state.
    EXPECT_EQ(coordinator->approval().get()->state().kind, DeviceKind::saved);
    EXPECT_EQ(coordinator->scope().get()->scopeID, scopeID);
    EXPECT_EQ(coordinator->message().get(), std::nullopt);
    EXPECT_FALSE(coordinator->ready().get());
    EXPECT_EQ(pagesOpened, 0);
    EXPECT_EQ(browser.scoringBroker(), nullptr);

    // Cleared here so that the log, and the broker count at the end, cover only what the
    // confirmation causes.
    browser.calls.clear();
    ASSERT_TRUE(checked(DeviceKind::approved));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    EXPECT_EQ(pagesOpened, 1);
    // The page is torn down before the broker changes, then the game is given again.
    ASSERT_GE(browser.calls.size(), 3u);
    // The size check above keeps end() - 3 inside the vector. Earlier entries are not compared,
    // only the order of the last three.
    EXPECT_EQ(std::vector<std::string>(browser.calls.end() - 3, browser.calls.end()),
              (std::vector<std::string>{"game none", "broker", "game " + game.lowerText()}));
    // The broker handed over is the scope's own, served by the scoring service.
    EXPECT_EQ(runPageSession(), "ok");
    EXPECT_EQ(service.sent("/v2/scorekeeper/exchange"), 1u);

    // The same approval reported again hands nothing over again.
    ASSERT_TRUE(checked(DeviceKind::approved));
    executor.runUntilIdle();
    // The log was cleared before the first confirmation, so 1 is that handover alone. A second one
    // would make it 2 and tear down a page in use.
    EXPECT_EQ(std::count(browser.calls.begin(), browser.calls.end(), "broker"), 1);
    EXPECT_TRUE(coordinator->ready().get());
}

TEST_F(QuelvoScoringCoordinatorTest, TheSameGameChangesNothingAndAnotherGameOfTheScopeKeepsAccess) {
    saveDeviceApproval();
    make(deviceInfo());
    coordinator->select(sessionOf(game, team));
    ASSERT_TRUE(checked(DeviceKind::approved));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    // Both are kept as pointers, so the comparisons below show that the same objects stay in use
    // and not equal new ones.
    const auto model = coordinator->approval().get();
    const auto broker = browser.scoringBroker();

    browser.calls.clear();
    coordinator->select(sessionOf(game, team));
    executor.runUntilIdle();
    EXPECT_TRUE(browser.calls.empty());
    EXPECT_EQ(coordinator->approval().get(), model);

    coordinator->select(sessionOf(secondGame, team));
    executor.runUntilIdle();
    // There is no "broker" entry between the two calls, unlike the three-call handover of a first
    // approval: a second game under the same scope changes only the game.
    EXPECT_EQ(browser.calls,
              (std::vector<std::string>{"game none", "game " + secondGame.lowerText()}));
    EXPECT_EQ(coordinator->approval().get(), model);
    EXPECT_EQ(browser.scoringBroker(), broker);
    EXPECT_TRUE(coordinator->ready().get());
    // Access became ready through select, which does not ask for the page; only open leads to a
    // page being opened.
    EXPECT_EQ(pagesOpened, 0);
    EXPECT_EQ(runPageSession(), "ok");
    // back() is the latest exchange. The broker is the old one, so this shows that it asks for the
    // new game and has not held on to the first.
    EXPECT_EQ(
        json::parse(service.http.requestsTo("/v2/scorekeeper/exchange").back().body)["gameId"],
        secondGame.lowerText());
}

TEST_F(QuelvoScoringCoordinatorTest, LosingTheDeviceApprovalTakesTheBrokerFromThePage) {
    saveDeviceApproval();
    make(deviceInfo());
    coordinator->open(sessionOf(game, team));
    ASSERT_TRUE(checked(DeviceKind::approved));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    // Held here because the browser's own pointer is null once access is lost, and the old broker
    // is still to be tried after that.
    const auto broker = browser.scoringBroker();

    // The 503 takes the approval from approved back to saved. That ends ready and removes the
    // broker, while the game stays loaded.
    service.http.on("POST", "/v2/devices/status", StandInReply::json("{}", 503));
    ASSERT_TRUE(checked(DeviceKind::saved));
    ASSERT_TRUE(settles([&] { return !coordinator->ready().get(); }));
    EXPECT_EQ(browser.scoringBroker(), nullptr);
    EXPECT_EQ(browser.gameID().get(), game);
    // The operator had asked for the page, so the approval sheet is asked for.
    EXPECT_TRUE(coordinator->showApproval().get());
    // The broker it held is cut off too: it no longer serves the page.
    std::optional<Outcome<QuelvoScoringResult>> outcome;
    spawn(
        executor,
        broker->execute(QuelvoScoringCommand::read(testing::commandDocument(game, Uuid::random()))),
        [&](Outcome<QuelvoScoringResult> done) { outcome.emplace(std::move(done)); });
    ASSERT_TRUE(settles([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->error());
    // The error arose before anything was sent: no command request reached the service.
    EXPECT_EQ(service.sent("/v2/scorekeeper/command"), 0u);
}

TEST_F(QuelvoScoringCoordinatorTest, LosingAccessAsksForTheSheetOnlyWhenThePageWasWanted) {
    saveDeviceApproval();
    make(deviceInfo());
    // This half uses select, so the page was never asked for and the loss must stay silent. The
    // half below uses open, and there the same loss asks for the sheet.
    coordinator->select(sessionOf(game, team));
    ASSERT_TRUE(checked(DeviceKind::approved));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    service.http.on("POST", "/v2/devices/status", StandInReply::json("{}", 503));
    ASSERT_TRUE(checked(DeviceKind::saved));
    ASSERT_TRUE(settles([&] { return !coordinator->ready().get(); }));
    EXPECT_FALSE(coordinator->showApproval().get());

    saveOrganizationApproval(
        {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::scorekeeping});
    make(organizationInfo());
    coordinator->open(sessionOf(game, team));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    // Checked before the suspend as well, so the true value at the end can only come from losing
    // access.
    EXPECT_FALSE(coordinator->showApproval().get());
    coordinator->organizationApproval().get()->suspend();
    ASSERT_TRUE(settles([&] { return !coordinator->ready().get(); }));
    EXPECT_EQ(browser.scoringBroker(), nullptr);
    EXPECT_TRUE(coordinator->showApproval().get());
}

TEST_F(QuelvoScoringCoordinatorTest, AClientForAnotherOriginThanTheScopeLeavesTheRouteWithout) {
    pairingServer = *Url::parse("https://score.example.test");
    make(deviceInfo());
    coordinator->select(sessionOf(game, team));
    // A mismatch of origins gives the unavailable text, not the not enabled one, and no approval
    // model is made. The game is loaded all the same.
    EXPECT_EQ(coordinator->message().get(), std::string(Coordinator::unavailableText));
    EXPECT_EQ(coordinator->approval().get(), nullptr);
    EXPECT_EQ(browser.gameID().get(), game);
    EXPECT_EQ(browser.scoringBroker(), nullptr);

    organizationServer = *Url::parse("https://org.example.test");
    make(organizationInfo());
    // The second game lets the last check tell this selection from the one before.
    coordinator->select(sessionOf(secondGame, team));
    EXPECT_EQ(coordinator->message().get(), std::string(Coordinator::unavailableText));
    EXPECT_EQ(coordinator->organizationApproval().get(), nullptr);
    EXPECT_EQ(browser.gameID().get(), secondGame);
}

TEST_F(QuelvoScoringCoordinatorTest, AnOrganizationRouteConfirmsTheGameBeforeItIsReady) {
    saveOrganizationApproval(
        {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::scorekeeping});
    make(organizationInfo());
    coordinator->open(sessionOf(game, team));
    // Read straight after open, with no run of the executor between, so the text must be set
    // within the call and not by the later reply.
    EXPECT_EQ(coordinator->message().get(), std::string(Coordinator::checkingAccessText));
    ASSERT_TRUE(settles([&] { return coordinator->ready().get(); }));
    EXPECT_EQ(coordinator->organizationApproval().get()->state().get(),
              OrganizationState::connected("North High"));
    EXPECT_EQ(coordinator->message().get(), std::nullopt);
    EXPECT_EQ(pagesOpened, 1);
    // One request covers the whole route, and the check below finds the game in its body in lower
    // case, the form the browser log uses too.
    EXPECT_EQ(sessionRequests(), 1u);
    EXPECT_NE(browser.scoringBroker(), nullptr);
    EXPECT_NE(service.http.requestsTo(organizationPath + "scoring/session")
                  .back()
                  .body.find(game.lowerText()),
              std::string::npos);
}

TEST_F(QuelvoScoringCoordinatorTest, AnOrganizationApprovalWithoutScorekeepingGivesNoBroker) {
    saveOrganizationApproval({QuelvoOrganizationCapability::gamesRead});
    // The saved approval and the status reply agree on games.read alone, so neither source offers
    // scorekeeping.
    answerOrganizationStatus({"games.read"});
    make(organizationInfo());
    coordinator->open(sessionOf(game, team));
    ASSERT_TRUE(settles(
        [&] { return coordinator->message().get() == std::string(Coordinator::notIncludedText); }));
    // The text may appear while work is still queued. Running that first makes the zero counts
    // below cover it too.
    executor.runUntilIdle();
    EXPECT_FALSE(coordinator->ready().get());
    EXPECT_EQ(browser.scoringBroker(), nullptr);
    EXPECT_EQ(sessionRequests(), 0u);
    EXPECT_EQ(pagesOpened, 0);
}

TEST_F(QuelvoScoringCoordinatorTest, AFailedGameCheckCountsOnlyForTheGameItWasFor) {
    saveOrganizationApproval(
        {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::scorekeeping});
    service.http.on("POST", organizationPath + "scoring/session", StandInReply::json("{}", 401));
    make(organizationInfo());
    coordinator->select(sessionOf(game, team));
    ASSERT_TRUE(settles([&] {
        return coordinator->message().get() == std::string(Coordinator::notConfirmedText);
    }));
    EXPECT_FALSE(coordinator->ready().get());
    EXPECT_EQ(browser.scoringBroker(), nullptr);
    // A refused game check costs the broker but not the approval itself, which stays in place for
    // other games.
    EXPECT_NE(coordinator->organizationApproval().get(), nullptr);

    // A check still out when the operator loads a game of no scope leaves that game's text.
    // The stand-in's own gate, which it opens before it stops: a request that comes after the
    // test must not wait on a gate that is gone.
    testing::RequestGate& held = service.leases;
    // Closed before the selection, so that the request it causes is held in pass() until release.
    held.close();
    service.http.on("POST", organizationPath + "scoring/session",
                    [&held](const peers::StandInRequest&) {
                        held.pass();
                        return StandInReply::json("{}", 401);
                    });
    coordinator->select(sessionOf(secondGame, team));
    // Makes sure that the check for the second game is really out before the operator moves on;
    // without this the late reply might not be tested at all.
    ASSERT_TRUE(reachedGate(held));
    coordinator->select(sessionOf(game, otherTeam));
    executor.runUntilIdle();
    // Only now can the 401 for the second game come back. Were it applied to the current
    // selection, the text would turn from notEnabledText to notConfirmedText.
    held.release();
    executor.runUntilIdle();
    EXPECT_EQ(coordinator->message().get(), std::string(Coordinator::notEnabledText));
    EXPECT_EQ(browser.gameID().get(), game);
    EXPECT_EQ(browser.scoringBroker(), nullptr);
    EXPECT_EQ(coordinator->organizationApproval().get(), nullptr);
}

TEST_F(QuelvoScoringCoordinatorTest, ARehearsalOfAnUnconfiguredScopeDoesNothing) {
    make(organizationInfo());
    // The scope is bound to otherTeam, which the organization info does not configure. Neither
    // this rehearsal nor an empty one may touch the browser, not even with a "game none" call.
    QuelvoScoringRehearsal rehearsal{
        game,
        QuelvoOrganizationScope{
            "Elsewhere", {QuelvoOrganizationBinding::Kind::schools, otherTeam}, server()},
        "quelvo-score-a1.preview.zorvanta.invalid"};
    coordinator->openRehearsal(rehearsal);
    coordinator->openRehearsal(std::nullopt);
    executor.runUntilIdle();
    EXPECT_TRUE(browser.calls.empty());
    EXPECT_EQ(coordinator->message().get(), std::nullopt);
    EXPECT_EQ(pagesOpened, 0);
}

}  // namespace
}  // namespace quelvo
