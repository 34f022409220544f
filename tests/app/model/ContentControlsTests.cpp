/*
 * Drives the content controls through a model built by a harness and checks what reaches a
 * scripted engine, a web page double, the stored defaults and the operator notices. Stored values
 * are written before a test first asks for the model, or are followed by restart(), so that the
 * model reads them as it starts. Engine calls are compared as text, in order where order matters,
 * and the last board, placement and details are compared as values. The waiting-screen tests
 * report a running program first, and their time is moved by hand, so the moment before a deadline
 * can be checked as well as the deadline itself.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ModelHarness.hpp"
#include "ScriptedEngine.hpp"
#include "base/PregameURL.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/OperatorNotices.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;

// The tests compare the whole notice, so any change to its wording has to be made here too.
const std::string waitingFailed =
    "Waiting screen could not load. Check its URL in Settings. The current picture is "
    "unchanged.";

class ContentControlsTest : public ::testing::Test {
  protected:
    ContentControls& content() { return harness.model().content(); }
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    OperatorNotices& notices() { return harness.model().notices(); }
    // Returns the engine calls made by the action, which keeps calls from a test's set-up out of
    // the comparison.
    std::vector<std::string> callsOf(const std::function<void()>& action) {
        return harness.engineCallsOf(action);
    }
    // Starts from the current board so that only the sport differs; visibility, names and logos
    // already set survive the change.
    Scoreboard boardFor(std::optional<std::string> sport) {
        Scoreboard board = content().scoreboard().get();
        board.sport = std::move(sport);
        return board;
    }
    // The waiting screen goes on only while a program runs, so tests of it begin with this report.
    void runProgram() { harness.report(harness.healthyStatus()); }
    // Both settings are needed: with the web page chosen but no address, a press opens the
    // settings instead of loading.
    void chooseWebPage() {
        content().setPregameScreen(PregameScreen::webpage);
        content().setPregameURL("https://example.org/break");
    }

    ModelHarness harness;
};

// The first read empties the stored address and sets the flag. Once the flag is set, the same
// address stored again is taken as the operator's own and survives a restart.
TEST_F(ContentControlsTest, TheFormerSeededWaitingPageIsRemovedOnce) {
    harness.defaults->setString("quelvo.pregameURL", std::string(PregameURL::formerKiosk));
    EXPECT_EQ(content().pregameURL().get(), "");
    EXPECT_EQ(harness.defaults->stringValue("quelvo.pregameURL"), "");
    EXPECT_EQ(harness.defaults->boolValue("quelvo.breakURLSeedRemoved"), true);

    harness.defaults->setString("quelvo.pregameURL", std::string(PregameURL::formerKiosk));
    EXPECT_EQ(harness.restart().content().pregameURL().get(), PregameURL::formerKiosk);
}

// The match is exact: one trailing slash or a change of case is enough for the address to be kept.
// The flag is set although nothing was removed, so the check counts as done.
TEST_F(ContentControlsTest, AnAddressThatOnlyResemblesTheSeedStays) {
    std::string withSlash(PregameURL::formerKiosk);
    withSlash += '/';
    for (const std::string& stored :
         {withSlash, std::string("HTTPS://KIOSK.ZORVANTA.TV/quelvo/break")}) {
        // Each address gets its own harness, because the flag left by the first case would keep
        // the second from being examined at all.
        ModelHarness h;
        h.defaults->setString("quelvo.pregameURL", stored);
        EXPECT_EQ(h.model().content().pregameURL().get(), stored);
        EXPECT_EQ(h.defaults->boolValue("quelvo.breakURLSeedRemoved"), true);
    }
}

// Names are matched with their case, so "Intermission" falls back to startingSoon while
// "intermission" is read. Colours are more lenient: surrounding white space is dropped and the
// digits are put in capitals, as " #a1b2c3\n" becoming "#A1B2C3" shows.
TEST_F(ContentControlsTest, StoredSettingsThatAreNotRecognisedReadAsTheirDefaults) {
    struct Case {
        const char* kind;
        const char* message;
        const char* color;
        PregameScreen screen;
        BreakMessage breakMessage;
        const char* shownColor;
    };
    // "#+12345" has the right length and would pass a number parser that accepts a sign, so it
    // checks that each of the six places holds a hex digit.
    const Case cases[] = {
        {"playlist", "Intermission", "blue", PregameScreen::quelvo, BreakMessage::startingSoon,
         "#091626"},
        {"webpage", "intermission", "#+12345", PregameScreen::webpage, BreakMessage::intermission,
         "#091626"},
        {"WEBPAGE", "", " #a1b2c3\n", PregameScreen::quelvo, BreakMessage::startingSoon, "#A1B2C3"},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        h.defaults->setString("quelvo.pregameScreen", c.kind);
        h.defaults->setString("quelvo.breakMessage", c.message);
        h.defaults->setString("quelvo.scoreboardColor", c.color);
        ContentControls& read = h.model().content();
        EXPECT_EQ(read.pregameScreen().get(), c.screen) << c.kind;
        EXPECT_EQ(read.breakMessage().get(), c.breakMessage) << c.message;
        EXPECT_EQ(read.quelvoScoreboardColor().get(), c.shownColor) << c.color;
    }
}

// "#12345G" has the right length but a last character that is no hex digit. The setter drops it
// entirely: no engine call, nothing stored, and the default colour still shown.
TEST_F(ContentControlsTest, AnInvalidProductColourIsNeitherStoredNorApplied) {
    EXPECT_TRUE(callsOf([&] { content().setQuelvoScoreboardColor("#12345G"); }).empty());
    EXPECT_EQ(harness.defaults->stringValue("quelvo.scoreboardColor"), std::nullopt);
    EXPECT_EQ(content().quelvoScoreboardColor().get(), "#091626");

    // The trimmed, capitalised form is what gets stored and sent, so the defaults and the renderer
    // hold the same text.
    content().setQuelvoScoreboardColor(" #a0b1c2 ");
    EXPECT_EQ(harness.defaults->stringValue("quelvo.scoreboardColor"), "#A0B1C2");
    EXPECT_EQ(harness.engine->lastBoard->backgroundHex, "#A0B1C2");
}

TEST_F(ContentControlsTest, SendingHandsPlacementBoardAndBreakDetailsInOneUpdate) {
    content().setUppercaseScoreboardNames(true);
    const auto calls = callsOf([&] { content().sendScoreboard(); });
    // Placement and break details travel inside the single setScoreboard call; separate calls for
    // them would make this list longer.
    EXPECT_EQ(calls, std::vector<std::string>{"setScoreboard"});
    EXPECT_EQ(harness.engine->lastPlacement, ScoreboardPlacement::bottomLeft);
    EXPECT_EQ(harness.engine->lastBoard, content().styledScoreboard());
    EXPECT_EQ(harness.engine->lastDetails, content().breakScreenDetails());
    // A board is numbered only when scoreboard diagnostics are on, and this harness leaves them
    // off.
    EXPECT_EQ(harness.engine->lastTraceRevision, std::nullopt);
    EXPECT_EQ(harness.defaults->boolValue("quelvo.uppercaseScoreboardNames"), true);
}

// The styled board is the plain one with the operator's display choices applied. Capitals have to
// work beyond ASCII, as the É of "Élite" shows, and the clock text keeps its leading space.
TEST_F(ContentControlsTest, TheStyledBoardCarriesNamesColoursStyleAndClock) {
    Scoreboard board = boardFor("basketball");
    board.home = "Tigres Élite";
    content().setScoreboard(board);
    content().setUppercaseScoreboardNames(true);
    content().showControllerClockText(" 8:00");
    // Loading team colours also selects team one, which is why the background below equals the
    // first colour without a choice being made.
    content().loadScoreboardColors(ScoreboardColors("#112233", "#445566"));
    const Scoreboard styled = content().styledScoreboard();
    EXPECT_EQ(styled.home, "TIGRES ÉLITE");
    EXPECT_EQ(styled.controllerClock, " 8:00");
    EXPECT_EQ(styled.backgroundHex, "#112233");
    EXPECT_EQ(styled.homePrimaryHex, "#112233");
    EXPECT_EQ(styled.style, ScoreboardStyle::sportsTV);
    // Changing the choice sends the board again, so the engine's last board already has the second
    // team's colour.
    content().setScoreboardColorChoice(ScoreboardColorChoice::teamTwo);
    EXPECT_EQ(harness.engine->lastBoard->backgroundHex, "#445566");
}

// Choices are filed under a normalised sport name: "Water Polo" and "WATER_POLO" both lead to
// "water_polo", so the second spelling finds what was chosen under the first.
TEST_F(ContentControlsTest, StyleAndPlacementAreKeptPerSport) {
    content().setScoreboard(boardFor("Water Polo"));
    EXPECT_EQ(content().scoreboardStyle(), ScoreboardStyle::sportsTV);
    content().setScoreboardStyle(ScoreboardStyle::compact);
    const auto placementCalls =
        callsOf([&] { content().setScoreboardPlacement(ScoreboardPlacement::topRight); });
    // A placement change alone goes out as its own call, without resending the board.
    EXPECT_EQ(placementCalls, std::vector<std::string>{"setScoreboardPlacement topRight"});

    content().setScoreboard(boardFor("soccer"));
    // Soccer has no choice of its own yet, so it shows its defaults rather than the values just
    // picked for water polo.
    EXPECT_EQ(content().scoreboardStyle(), ScoreboardStyle::classic);
    EXPECT_EQ(content().scoreboardPlacement(), ScoreboardPlacement::topLeft);

    content().setScoreboard(boardFor("WATER_POLO"));
    EXPECT_EQ(content().scoreboardStyle(), ScoreboardStyle::compact);
    EXPECT_EQ(content().scoreboardPlacement(), ScoreboardPlacement::topRight);
    EXPECT_EQ(harness.engine->lastPlacement, ScoreboardPlacement::topRight)
        << "sent with the board";
    // Only the explicit choice is stored. Soccer was shown in its default style and leaves no
    // entry.
    EXPECT_EQ(harness.defaults->dictionaryValue("quelvo.scoreboardStylesBySport"),
              (StringDictionary{{"water_polo", "compact"}}));
}

// Choosing a style is never skipped as unchanged: two identical choices send the board twice, and
// a shortcut for equal values would fail the count.
TEST_F(ContentControlsTest, ReChoosingTheCurrentStyleStoresAndResendsTheBoard) {
    const auto calls = callsOf([&] {
        content().setScoreboardStyle(ScoreboardStyle::classic);
        content().setScoreboardStyle(ScoreboardStyle::classic);
    });
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setScoreboard"), 2);
}

// A stored name that matches no style or placement is treated as if nothing had been chosen, so
// basketball gets sportsTV and bottomCenter instead of failing on "Fancy" and "middle".
TEST_F(ContentControlsTest, UnknownStoredNamesGiveWayToTheSportsDefaultAndTheLegacyPlacement) {
    harness.defaults->setDictionary("quelvo.scoreboardStylesBySport", {{"basketball", "Fancy"}});
    harness.defaults->setDictionary("quelvo.scoreboardPlacementsBySport",
                                    {{"basketball", "middle"}});
    content().setScoreboard(boardFor("basketball"));
    EXPECT_EQ(content().scoreboardStyle(), ScoreboardStyle::sportsTV);
    EXPECT_EQ(content().scoreboardPlacement(), ScoreboardPlacement::bottomCenter);

    // With no placements stored per sport, the older single setting still decides.
    ModelHarness legacy;
    legacy.defaults->setString("quelvo.scoreboardPlacement", "topRight");
    ContentControls& read = legacy.model().content();
    EXPECT_EQ(read.scoreboardPlacement(), ScoreboardPlacement::topRight);
}

// The defaults cover visibility as well as style: track falls back to classic and its board is
// switched off, though no call here hides it directly.
TEST_F(ContentControlsTest, UsingTheSportDefaultsForgetsTheChoiceAndAppliesItsVisibility) {
    content().setScoreboard(boardFor("track"));
    content().setScoreboardStyle(ScoreboardStyle::compact);
    content().useSportScoreboardDefaults();
    EXPECT_EQ(content().scoreboardStyle(), ScoreboardStyle::classic);
    EXPECT_FALSE(content().scoreboard()->enabled);
}

// The request for a score belongs to the change from hidden to shown. The second call finds the
// board already on, so the count stays at 1.
TEST_F(ContentControlsTest, TurningTheBoardOnAsksForAScoreOnceAndNonSportsEventsStartHidden) {
    int refreshes = 0;
    content().scoreRefreshRequested.connect([&] { ++refreshes; });
    Scoreboard hidden = boardFor("volleyball");
    hidden.enabled = false;
    content().setScoreboard(hidden);
    content().applyInitialScoreboardVisibility();
    content().applyInitialScoreboardVisibility();
    EXPECT_TRUE(content().scoreboard()->enabled);
    EXPECT_EQ(refreshes, 1);

    AdHocBroadcast::Setup concert;
    concert.title = "Spring Concert";
    concert.sport = "Concert";
    concert.home = "Choir";
    concert.away = "Band";
    // This flag marks the event as no sport, and the board that was on for volleyball is then
    // hidden by the same call that had shown it.
    concert.isSportsEvent = false;
    concert.localOnly = true;
    broadcast().loadAdHoc(AdHocBroadcast(concert));
    content().applyInitialScoreboardVisibility();
    EXPECT_FALSE(content().scoreboard()->enabled);
}

// The list follows the team colours at hand. With none it offers the product colour and two
// neutrals; with both teams' colours it offers those first, then the product colour.
TEST_F(ContentControlsTest, TeamColoursDecideTheChoicesOffered) {
    using C = ScoreboardColorChoice;
    EXPECT_EQ(content().scoreboardColorChoices(),
              (std::vector<C>{C::quelvo, C::neutralOne, C::neutralTwo}));
    // One colour is enough for team one to be selected, while team two stays unavailable because
    // its colour is missing.
    content().loadScoreboardColors(ScoreboardColors("#112233", std::nullopt));
    EXPECT_EQ(content().scoreboardColorChoice().get(), C::teamOne);
    EXPECT_FALSE(content().scoreboardColorAvailable(C::teamTwo));
    broadcast().loadAdHoc(AdHocBroadcast::demo());
    EXPECT_EQ(content().scoreboardColorChoices(),
              (std::vector<C>{C::teamOne, C::teamTwo, C::quelvo}));
    // Without team colours a team choice has nothing to show, so the selection returns to the
    // product colour.
    content().loadScoreboardColors(ScoreboardColors());
    EXPECT_EQ(content().scoreboardColorChoice().get(), C::quelvo);
    EXPECT_EQ(content().scoreboardColorChoices(),
              (std::vector<C>{C::quelvo, C::neutralOne, C::neutralTwo}));
}

// Before a broadcast is loaded the details equal an empty value. Afterwards the title and subtitle
// come from the broadcast, while the logo is taken from the home side of the current board.
TEST_F(ContentControlsTest, BreakDetailsDescribeTheLoadedBroadcast) {
    EXPECT_EQ(content().breakScreenDetails(), BreakScreenDetails());
    broadcast().loadAdHoc(AdHocBroadcast::demo());
    Scoreboard board = content().scoreboard().get();
    board.homeLogo = LogoFile({1, 2, 3});
    content().setScoreboard(board);
    const BreakScreenDetails details = content().breakScreenDetails();
    EXPECT_EQ(details.title, "Sample Volleyball · Tigers vs Bulldogs");
    EXPECT_EQ(details.subtitle, "Girls Varsity · Volleyball · Demo Gym");
    EXPECT_EQ(details.logo, LogoFile({1, 2, 3}));
}

// Changing the kind takes the screen off even when it was not on, and stops the page. The restart
// then shows that the choice was stored as well as held in memory.
TEST_F(ContentControlsTest, ChangingTheWaitingScreenKindTakesItOffAndStopsThePage) {
    const auto calls = callsOf([&] { content().setPregameScreen(PregameScreen::webpage); });
    EXPECT_EQ(calls, std::vector<std::string>{"setPregame off"});
    EXPECT_EQ(harness.web->calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(harness.defaults->stringValue("quelvo.pregameScreen"), "webpage");
    EXPECT_EQ(harness.restart().content().pregameScreen().get(), PregameScreen::webpage);
}

// Without a running program the press does nothing. With one, the message and the details are sent
// before the screen goes on, so it does not appear with old contents.
TEST_F(ContentControlsTest, AReadyWaitingScreenGoesOnWithMessageAndDetails) {
    content().setBreakMessage(BreakMessage::intermission);
    EXPECT_TRUE(callsOf([&] { content().togglePregame(); }).empty());
    runProgram();
    const auto calls = callsOf([&] { content().togglePregame(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"setBreakMessage intermission", "setBreakDetails",
                                               "setPregame on"}));
}

// The engine still reports the waiting screen as on, but a clip covers it, so the press means
// "show it" rather than "take it off". Once the visual slot is empty, the same press turns the
// screen off.
TEST_F(ContentControlsTest, WithAClipOnThePictureThePressPutsTheWaitingScreenOnAgain) {
    EngineStatus status = harness.healthyStatus();
    status.pregame = true;
    status.clips.visualSlot = 2;
    harness.report(status);
    EXPECT_EQ(callsOf([&] { content().togglePregame(); }).back(), "setPregame on");
    status.clips.visualSlot.reset();
    harness.report(status);
    EXPECT_EQ(callsOf([&] { content().togglePregame(); }),
              std::vector<std::string>{"setPregame off"});
}

// A press that cannot succeed opens the settings, where the operator can supply what is missing,
// and the engine is never told to go on.
TEST_F(ContentControlsTest, AMissingPlaylistOrAddressOpensTheSettings) {
    runProgram();
    content().setPregameScreen(PregameScreen::playlist);
    content().togglePregame();
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
    // Cleared by hand so that the second check proves the second press, not the first.
    harness.window.showBroadcastSettings.assign(false);
    content().setPregameScreen(PregameScreen::webpage);
    content().togglePregame();
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
    EXPECT_TRUE(harness.engine->callsStartingWith("setPregame on").empty());
}

// The press only starts the load and keeps the request open. The engine is told to go on when the
// page reports ready, and it then receives the page's store as its source.
TEST_F(ContentControlsTest, AWebPageGoesOnAsItBecomesReady) {
    runProgram();
    chooseWebPage();
    content().togglePregame();
    EXPECT_EQ(harness.web->calls.back(), "load https://example.org/break");
    EXPECT_TRUE(content().waitingRequested().get());
    harness.main.advance(1s);
    harness.web->readyFlag.assign(true);
    // Readiness is handled on the main executor, not inside assign(), so nothing has happened
    // until the executor runs.
    EXPECT_TRUE(harness.engine->callsStartingWith("setPregame on").empty());
    harness.main.runUntilIdle();
    EXPECT_EQ(harness.engine->callsStartingWith("setPregame on"),
              std::vector<std::string>{"setPregame on page"});
    EXPECT_EQ(harness.engine->lastPregameSource, harness.web->store);
    EXPECT_FALSE(content().waitingRequested().get());
}

// The limit is checked from both sides: at 19.9 s the request is open and no notice shows, and 100
// ms later, at 20 s, it is closed, reported and the page stopped.
TEST_F(ContentControlsTest, APageStillLoadingAfterTwentySecondsIsStoppedAndReported) {
    runProgram();
    chooseWebPage();
    content().togglePregame();
    harness.main.advance(19'900ms);
    EXPECT_TRUE(content().waitingRequested().get());
    EXPECT_EQ(notices().of(NoticeSource::waitingScreen), std::nullopt);
    harness.main.advance(100ms);
    EXPECT_FALSE(content().waitingRequested().get());
    EXPECT_EQ(notices().of(NoticeSource::waitingScreen), waitingFailed);
    EXPECT_EQ(harness.web->calls.back(), "stop");
    // A page that becomes ready after the wait ended must not take over the picture.
    harness.web->readyFlag.assign(true);
    harness.main.advance(10s);
    EXPECT_TRUE(harness.engine->callsStartingWith("setPregame on").empty());
}

TEST_F(ContentControlsTest, PressingAgainWhileThePageLoadsCancelsTheRequest) {
    harness.discoverDevices = false;  // no diagnostic timer: nothing else stays pending
    runProgram();
    chooseWebPage();
    content().togglePregame();
    content().togglePregame();
    EXPECT_FALSE(content().waitingRequested().get());
    // Well past the twenty-second limit, so a wait that had survived the second press would have
    // posted its notice by now.
    harness.main.advance(30s);
    EXPECT_EQ(notices().of(NoticeSource::waitingScreen), std::nullopt);
    EXPECT_EQ(harness.main.pendingCount(), 0u);
}

// The wait does not have to run its full twenty seconds. A page that ends its loading without
// becoming ready has failed, and the notice appears as soon as the executor has run.
TEST_F(ContentControlsTest, APageThatStopsLoadingWithoutAFrameIsReportedAsItStops) {
    runProgram();
    chooseWebPage();
    content().togglePregame();
    harness.main.advance(250ms);
    EXPECT_EQ(notices().of(NoticeSource::waitingScreen), std::nullopt);
    EXPECT_TRUE(content().waitingRequested().get());
    harness.web->loadingFlag.assign(false);
    harness.main.runUntilIdle();
    EXPECT_EQ(notices().of(NoticeSource::waitingScreen), waitingFailed);
    EXPECT_FALSE(content().waitingRequested().get());
}

// A machine that slept through the deadline ends the wait on waking.
TEST_F(ContentControlsTest, TheWaitCountsTimeTheMachineSlept) {
    runProgram();
    chooseWebPage();
    content().togglePregame();
    harness.main.advance(1s);
    // Only 1.25 s pass on the executor in all, but the 25 s asleep carry the wait beyond its
    // twenty seconds. The advance that follows lets the wait look at the clock again.
    harness.continuousClock->slept = 25s;
    harness.main.advance(250ms);
    EXPECT_FALSE(content().waitingRequested().get());
    EXPECT_EQ(notices().of(NoticeSource::waitingScreen), waitingFailed);
    EXPECT_EQ(harness.web->calls.back(), "stop");
}

// A default status reports no running program. The request ends without a notice, because the page
// did not fail.
TEST_F(ContentControlsTest, AStoppedProgramEndsTheWait) {
    runProgram();
    chooseWebPage();
    content().togglePregame();
    harness.report(EngineStatus());
    harness.main.advance(200ms);
    EXPECT_FALSE(content().waitingRequested().get());
    EXPECT_EQ(notices().of(NoticeSource::waitingScreen), std::nullopt);
}

// The playlist belongs to the address it came from: setting the same address again keeps it, while
// another address drops it and brings back the prompt.
TEST_F(ContentControlsTest, ADifferentHighlightAddressDropsThePlaylistAndItsMessage) {
    HighlightPlaylist playlist;
    playlist.clips.resize(3);
    setForTest(content().highlightPlaylist(), playlist);
    content().setHighlightURL("https://example.org/a.json");
    // The first address was itself a change and cleared the playlist, so it is put back before the
    // unchanged address is tried.
    setForTest(content().highlightPlaylist(), playlist);
    setForTest(content().highlightLoadMessage(), "3 clips ready");
    content().setHighlightURL("https://example.org/a.json");
    EXPECT_TRUE(content().highlightPlaylist().get().has_value());
    content().setHighlightURL("https://example.org/b.json");
    EXPECT_FALSE(content().highlightPlaylist().get().has_value());
    EXPECT_EQ(content().highlightLoadMessage().get(),
              "Choose local clips or a Zorvanta playlist URL.");
}

// The new revision lets work begun under the old one be told apart from a later load. The message
// is rebuilt from the playlist still held, here four clips.
TEST_F(ContentControlsTest, CancellingAHighlightLoadKeepsThePlaylistsCount) {
    HighlightPlaylist playlist;
    playlist.clips.resize(4);
    setForTest(content().highlightPlaylist(), playlist);
    setForTest(content().highlightLoading(), true);
    const Uuid revision = content().highlightLoadRevision();
    content().cancelHighlightLoad();
    EXPECT_FALSE(content().highlightLoading().get());
    EXPECT_NE(content().highlightLoadRevision(), revision);
    EXPECT_EQ(content().highlightLoadMessage().get(), "4 clips ready");
}

// The first number is not assumed, only that the next board gets one more and that the submitted
// trace carries the number the engine received.
TEST_F(ContentControlsTest, DiagnosticsNumberEveryBoardHandedToTheRenderer) {
    harness.info = InfoDictionary(nlohmann::json{{"QuelvoReleaseChannel", "private-next-pilot"},
                                                 {"QuelvoScoreboardDiagnosticsEnabled", true}});
    content().sendScoreboard();
    const auto first = harness.engine->lastTraceRevision;
    content().sendScoreboard();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(harness.engine->lastTraceRevision, *first + 1);
    EXPECT_EQ(content().submittedTrace()->revision, *first + 1);
}

}  // namespace
}  // namespace quelvo::model_test
