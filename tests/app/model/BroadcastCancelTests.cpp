/*
 * Checks how a broadcast is cancelled: the web source, the publisher and the engine are told to
 * stop, and the engine's completion then decides whether the setup is cleared or kept with a
 * notice. The tests play the engine's part by reporting a status and calling the completion the
 * double has stored. Until that call the model stays busy and ignores another cancel. Further
 * tests cover the YouTube Studio address opened for a broadcast and the recording list, which is
 * read again after the stop.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "RelayDoubles.hpp"
#include "ScriptedEngine.hpp"
#include "ScriptedPublisher.hpp"
#include "model/BroadcastCancel.hpp"
#include "model/BroadcastState.hpp"
#include "model/DesktopOpening.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingList.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

// Compared word for word by two tests, so a change of wording in the model has to be made here
// too.
const char* const keptForYouTube =
    "Local output and recording stopped. Complete the event in YouTube Studio, then use Finish "
    "broadcast to confirm it and clear the setup.";

// The watch address has to be one that Url::parse accepts, because the result is dereferenced at
// once.
GameSession youtubeGame(const char* watch = "https://www.youtube.com/watch?v=dQw4w9WgXcQ") {
    return {
        LiveGame{}, std::nullopt,
        PublishDestination::validated("rtmp://a.rtmp.youtube.com/live2", Secret("abcd-efgh-ijkl"),
                                      false, BroadcastProvider::youtube),
        *Url::parse(watch), std::nullopt};
}

GameSession nfhsGame() {
    return sentToNFHS(youtubeGame());
}

// These helpers rebuild the call log of the engine double, so their format has to match it
// exactly. Gains are narrowed to float first, as the logged values are compared as text.
std::string audio(double gain, bool muted, bool tone, int delay) {
    return fmt::format("setAudio {} {} {} {}", float(gain), muted, tone, delay);
}

// Four decimals are fixed here: a gain of -10, not muted, with a delay of 40 reads "setAmbient
// -10.0000 false 40".
std::string ambient(double gain, bool muted, int delay) {
    return fmt::format("setAmbient {:.4f} {} {}", float(gain), muted, delay);
}

// The inset is hidden and in the top right corner in each expected call; only its camera varies.
std::string pip(CameraSlot camera) {
    return fmt::format("setPictureInPicture false {} {}", rawValue(PiPCorner::topRight),
                       CameraSlots::rawValue(camera));
}

// A model whose broadcast is cancelled, and the engine's end of its stop.
struct CancelScene {
    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    ProgramControl& program() { return model().program(); }
    OutputControl& output() { return model().output(); }
    PreflightChecks& checks() { return model().checks(); }
    InputSettings& inputs() { return model().inputs(); }
    std::optional<std::string> notice() { return notices().of(NoticeSource::reset); }
    void run() { harness.main.runUntilIdle(); }
    // The engine finishes its stop, from its own queue.
    void engineStops(const EngineStatus& status = EngineStatus()) {
        // The status goes first, so an error in it is known to the model when the completion
        // decides about the setup. The completion exists only if the cancel reached the engine,
        // which the assertion checks; on failure it leaves this helper, not the calling test.
        harness.report(status);
        ASSERT_TRUE(harness.engine->stopCompletion);
        harness.engine->stopCompletion(Outcome<void>());
        run();
    }
    // A whole cancel, from the request to the engine's end. Tests that look at the time between
    // the two call the halves themselves.
    void cancelAndStop() {
        model().cancel().cancelBroadcast();
        engineStops();
    }

    ModelHarness harness;
};

// Inherits the scene so that tests can use its helpers directly; tests with a table create a
// separate scene for each case.
class BroadcastCancelTest : public ::testing::Test, protected CancelScene {};

TEST_F(BroadcastCancelTest, NothingHappensWhileAnOperationRunsOrARecordingIsFinished) {
    struct Case {
        const char* name;
        std::function<void(CancelScene&)> arrange;
    };
    const Case cases[] = {
        {"busy", [](CancelScene& t) { setForTest(t.program().busy(), true); }},
        {"YouTube busy",
         [](CancelScene& t) { setForTest(t.model().youtube().youtubeBusy(), true); }},
        {"loading", [](CancelScene& t) { t.model().loading().setGameLoading(true); }},
        {"checking", [](CancelScene& t) { setForTest(t.checks().checksRunning(), true); }},
        {"output starting", [](CancelScene& t) { setForTest(t.output().outputStarting(), true); }},
        {"finalizing",
         [](CancelScene& t) {
             // Finalizing is part of the engine's status, so it is reported rather than set on the
             // model.
             EngineStatus status;
             status.finalizing = true;
             t.harness.report(status);
         }},
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps one blocking condition from hiding the next.
        CancelScene t;
        t.broadcast().loadGame(youtubeGame());
        // With the publisher sending, a cancel that wrongly went ahead would show up as a stop in
        // its calls.
        t.harness.reportPublisher(publisherIn("sending"));
        c.arrange(t);
        t.model().cancel().cancelBroadcast();
        t.run();
        EXPECT_TRUE(t.harness.web->calls.empty()) << c.name;
        EXPECT_TRUE(t.harness.publisher->calls.empty()) << c.name;
        EXPECT_TRUE(t.harness.engine->callsStartingWith("stop").empty()) << c.name;
        EXPECT_EQ(t.notice(), std::nullopt) << c.name;
    }
}

TEST_F(BroadcastCancelTest, TheWebSourceAndSendingStopBeforeTheEngineAndBusyHoldsUntilItsEnd) {
    broadcast().loadGame(youtubeGame());
    harness.reportPublisher(publisherIn("sending"));
    model().cancel().cancelBroadcast();
    // Read straight after the cancel, before the engine has completed, so none of the three stops
    // waits for that end.
    EXPECT_EQ(harness.web->calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(harness.publisher->calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(harness.engine->callsStartingWith("stop"), std::vector<std::string>{"stop"});
    EXPECT_TRUE(program().busy().get());
    // Busy is still set, so a second cancel must not stop the engine again.
    model().cancel().cancelBroadcast();
    EXPECT_EQ(harness.engine->callsStartingWith("stop").size(), 1u);

    // The publisher has not reported idle yet: the setup stays.
    engineStops();
    // Busy ends even though the setup stays, so that the operator can follow the notice and cancel
    // again. The publisher double has logged its stop but still counts as sending, as no idle
    // status was reported.
    EXPECT_FALSE(program().busy().get());
    EXPECT_EQ(notice(), "Waiting for output to stop. Try Cancel Broadcast again when it is idle.");
    EXPECT_TRUE(broadcast().gameSession()->has_value());
}

TEST_F(BroadcastCancelTest, AnIdlePublisherIsNotStoppedAgain) {
    broadcast().loadGame(youtubeGame());
    model().cancel().cancelBroadcast();
    // The publisher is skipped because it was never reported as sending; the web source is stopped
    // regardless.
    EXPECT_TRUE(harness.publisher->calls.empty());
    EXPECT_EQ(harness.web->calls, std::vector<std::string>{"stop"});
}

TEST_F(BroadcastCancelTest, TheEngineStopDecidesWhetherTheSetupStaysAndWhatTheOperatorReads) {
    struct Case {
        const char* name;
        bool relay;
        std::function<void(CancelScene&)> arrange;
        std::optional<std::string> notice;
        bool cleared;
    };
    // Returns an arrange step for a broadcast that was started. The session is captured by value
    // because the step runs long after the argument is gone.
    const auto published = [](GameSession session) {
        return [session](CancelScene& t) {
            t.broadcast().loadGame(session);
            t.output().noteBroadcastStarted();
        };
    };
    const Case cases[] = {
        {"never published YouTube", false,
         [](CancelScene& t) { t.broadcast().loadGame(youtubeGame()); }, std::nullopt, true},
        {"never published NFHS", false, [](CancelScene& t) { t.broadcast().loadGame(nfhsGame()); },
         std::nullopt, true},
        {"published YouTube", false, published(youtubeGame()), keptForYouTube, false},
        {"published NFHS", false, published(nfhsGame()),
         "Local output and recording stopped. Complete the event in NFHS Console, then use "
         "Finish broadcast to confirm it and clear the setup.",
         false},
        {"published and ended", false,
         [published](CancelScene& t) {
             // Runs the published arrangement first and then confirms the end, which is the one
             // difference from the case that is kept.
             published(youtubeGame())(t);
             t.model().youtube().confirmEnded();
         },
         std::nullopt, true},
        {"published relay test", true,
         [](CancelScene& t) {
             t.broadcast().loadRelayTest(relayTestSession());
             t.output().noteBroadcastStarted();
         },
         "Local output and recording stopped. End the cloud broadcast separately before "
         "clearing this session.",
         false},
    };
    for (const Case& c : cases) {
        CancelScene t;
        // Set before the arrange step first reaches the model.
        t.harness.relayTestMode = c.relay;
        c.arrange(t);
        t.cancelAndStop();
        EXPECT_EQ(t.notice(), c.notice) << c.name;
        // The last two checks belong together: a cleared setup leaves feedback that it was
        // cleared, a kept one leaves none and explains itself in the notice.
        EXPECT_EQ(t.broadcast().hasLoadedSession(), !c.cleared) << c.name;
        EXPECT_EQ(t.checks().checkFeedback().get().has_value(), c.cleared) << c.name;
    }
}

TEST_F(BroadcastCancelTest, AnEngineErrorKeepsASetupThatWouldOtherwiseBeCleared) {
    broadcast().loadGame(youtubeGame());
    model().cancel().cancelBroadcast();
    // This game was never published, so without the error it would be cleared. Keeping it lets the
    // operator look at the recording first.
    EngineStatus failed;
    failed.lastError = "Recording failed: disk full";
    engineStops(failed);
    EXPECT_EQ(notice(),
              "Program stopped. Check the recording error and saved files before clearing this "
              "broadcast.");
    EXPECT_TRUE(broadcast().gameSession()->has_value());
    EXPECT_EQ(checks().checkFeedback().get(), std::nullopt);
}

TEST_F(BroadcastCancelTest, ClearingPutsEveryInputAndMixBackInItsOwnOrderOfEffects) {
    // Stored delays that take effect in the middle of clearing. In the expected calls commentary
    // goes to 300 and ambient to 40 when camera one's device is cleared, and each returns to 0
    // when its own device is cleared.
    harness.defaults->setInteger("audioDelay.v1.commentary..hd1080p50.mic-2", 300);
    harness.defaults->setInteger("audioDelay.v1.ambient..hd1080p50.amb-3", 40);
    // Moves the inputs and the mix away from the values they are cleared to, so a reset that was
    // left out would show at the end.
    inputs().setVideoID("cam-1");
    inputs().setVideoMode(VideoInputMode::hd1080p50);
    inputs().setAudioID("mic-2");
    inputs().setAmbientID("amb-3");
    inputs().setAmbientMuted(false);
    inputs().setSecondaryVideoID("cam-4");
    inputs().setSecondaryVideoMode(VideoInputMode::hd1080p60);
    inputs().setThirdVideoID("cam-5");
    inputs().setThirdVideoMode(VideoInputMode::hd1080p30);
    inputs().setPipCamera(CameraSlot::three);
    inputs().setGain(6);
    inputs().setMuted(true);
    inputs().setTestTone(true);
    inputs().setAmbientGain(-10);
    // Fills the applied inputs, and the next line the dismissed messages, so that finding both
    // empty later proves they were cleared.
    inputs().noteApplied(inputs().inputSelection());
    setForTest(model().messages().dismissedOperatorMessages(), {OperatorMessage{"Old", {}, false}});
    broadcast().loadGame(youtubeGame());
    model().cancel().cancelBroadcast();
    engineStops();

    // Cleanup ends by clearing the recording's game; the clearing's own effects follow it.
    const std::vector<std::string>& calls = harness.engine->calls;
    // Searches from the end for the last such call. The base() of a reverse iterator points one
    // past the element found, so the list below starts with the first call after it.
    const auto last = std::find(calls.rbegin(), calls.rend(), "setRecordingGame none");
    ASSERT_NE(last, calls.rend());
    const std::vector<std::string> clearing(last.base(), calls.end());
    // The order is part of the check: each audio setting sends commentary and ambient as a pair,
    // even when nothing changes. The first two pairs show one restore, with commentary at 300
    // while ambient is still 0, then ambient at 40. In the mix, the gain goes from 6 to 0, then
    // mute and tone go off, then the ambient gain changes. The last pair repeats the one before
    // it, because ambient was already muted when its device was cleared.
    const std::vector<std::string> expected = {
        // camera one's device, then commentary, then ambient, each restoring their delays
        audio(6, true, true, 300),
        ambient(-10, false, 0),  //
        audio(6, true, true, 300),
        ambient(-10, false, 40),  //
        audio(6, true, true, 0),
        ambient(-10, false, 40),  //
        audio(6, true, true, 0),
        ambient(-10, false, 40),  //
        audio(6, true, true, 0),
        ambient(-10, true, 40),  //
        audio(6, true, true, 0),
        ambient(-10, true, 40),  //
        audio(6, true, true, 0),
        ambient(-10, true, 0),  //
        // cameras two and three and three's mode hide the inset; it goes back to camera two
        pip(CameraSlot::three),
        pip(CameraSlot::three),
        pip(CameraSlot::three),
        pip(CameraSlot::two),
        // camera one's mode restores the delays again; camera two's mode hides the inset
        audio(6, true, true, 0),
        ambient(-10, true, 0),  //
        audio(6, true, true, 0),
        ambient(-10, true, 0),  //
        pip(CameraSlot::two),
        // the mix: gain, mute, tone, ambient gain, ambient mute
        audio(0, true, true, 0),
        ambient(-10, true, 0),  //
        audio(0, false, true, 0),
        ambient(-10, true, 0),  //
        audio(0, false, false, 0),
        ambient(-10, true, 0),  //
        audio(0, false, false, 0),
        ambient(-26.0206, true, 0),  //
        audio(0, false, false, 0),
        ambient(-26.0206, true, 0),
    };
    EXPECT_EQ(clearing, expected);

    // Compared as the model's own value, not as the rounded text in the engine's log.
    EXPECT_EQ(inputs().ambientGain().get(), -26.0206);
    EXPECT_EQ(inputs().pipCamera().get(), CameraSlot::two);
    EXPECT_FALSE(inputs().pipVisible().get());
    for (CameraSlot slot : CameraSlots::allCases) {
        EXPECT_EQ(inputs().cameraID(slot), "");
        EXPECT_EQ(inputs().cameraMode(slot), VideoInputMode::automatic);
    }
    EXPECT_TRUE(inputs().appliedInputs().empty());
    EXPECT_TRUE(model().messages().dismissedOperatorMessages()->empty());
    EXPECT_EQ(
        checks().checkFeedback().get(),
        (OperatorMessage{BroadcastCancel::setupCleared, OperatorMessage::Severity::info, false}));
    EXPECT_FALSE(broadcast().gameSession()->has_value());
}

TEST_F(BroadcastCancelTest, AKeptBroadcastIsClearedByTheNextCancelOnceItsEndIsConfirmed) {
    broadcast().loadGame(youtubeGame());
    output().noteBroadcastStarted();
    cancelAndStop();
    EXPECT_EQ(notice(), keptForYouTube);
    // The end is confirmed only after the first cancel has kept the setup, so the second cancel is
    // the one that clears it.
    model().youtube().confirmEnded();
    // Dropping the used completion makes the assertion in engineStops() prove that the second
    // cancel stopped the engine again; the old one would satisfy it otherwise.
    harness.engine->stopCompletion = nullptr;
    cancelAndStop();
    EXPECT_FALSE(broadcast().hasLoadedSession());
}

TEST_F(BroadcastCancelTest, TheEnginesLateCompletionTouchesNothingOfAGoneModel) {
    broadcast().loadGame(youtubeGame());
    model().cancel().cancelBroadcast();
    // Copied before the restart, so the callback outlives the model that handed it over.
    auto completion = harness.engine->stopCompletion;
    harness.restart();
    // A callback holding a bare pointer to the old model would use it after its end here.
    completion(Outcome<void>());
    run();
    EXPECT_FALSE(model().program().busy().get());
}

TEST_F(BroadcastCancelTest, TheStudioOpensOnlyForAPlainVideoIdentifierOrAnAdHocBroadcast) {
    struct Case {
        const char* name;
        std::optional<std::string> watch;
        bool adHoc;
        std::vector<std::string> opened;
    };
    // A usable identifier wins even for an ad-hoc broadcast; without one, an ad-hoc broadcast
    // opens the Studio's front page and a game opens nothing. In the case beyond ASCII, %C3%A9
    // decodes to one accented letter, which with the ten after it makes eleven characters, the
    // length of the accepted identifiers, yet it is refused.
    const Case cases[] = {
        {"watch page",
         "https://www.youtube.com/watch?v=dQw4w9WgXcQ",
         false,
         {"https://studio.youtube.com/video/dQw4w9WgXcQ/livestreaming"}},
        {"short link",
         "https://youtu.be/a1_B-2c3D4e",
         false,
         {"https://studio.youtube.com/video/a1_B-2c3D4e/livestreaming"}},
        {"no identifier, no ad-hoc", "https://www.youtube.com/channel/UCabc", false, {}},
        {"no address, ad-hoc", std::nullopt, true, {"https://studio.youtube.com"}},
        {"letters beyond ASCII", "https://www.youtube.com/watch?v=%C3%A9Qw4w9WgXcQ", false, {}},
        {"ad-hoc whose watch link names a video",
         "https://youtu.be/a1_B-2c3D4e",
         true,
         {"https://studio.youtube.com/video/a1_B-2c3D4e/livestreaming"}},
    };
    for (const Case& c : cases) {
        // A new harness for each case, so the list of opened addresses starts empty.
        ModelHarness h;
        if (c.adHoc) {
            AdHocBroadcast::Setup setup = scrimmage();
            if (c.watch) setup.watchLink = *c.watch;
            setup.server = "rtmp://a.rtmp.youtube.com/live2";
            setup.streamKey = Secret("abcd-efgh-ijkl-mnop");
            h.model().broadcast().loadAdHoc(AdHocBroadcast(setup));
        } else if (c.watch) {
            h.model().broadcast().loadGame(youtubeGame(c.watch->c_str()));
        }
        h.model().desktop().openYouTubeStudio();
        EXPECT_EQ(h.urls->opened, c.opened) << c.name;
    }
}

TEST_F(BroadcastCancelTest, TheStudioAddressComesFromTheBuildsSettings) {
    // Replaced before the model is first reached. Only the base address comes from the settings;
    // the video path is still added to it.
    harness.info = InfoDictionary(nlohmann::json{
        {"QuelvoStreamingEndpoints", {{"youtubeStudioURL", "https://studio.example.test"}}}});
    broadcast().loadGame(youtubeGame());
    model().desktop().openYouTubeStudio();
    EXPECT_EQ(
        harness.urls->opened,
        std::vector<std::string>{"https://studio.example.test/video/dQw4w9WgXcQ/livestreaming"});
}

}  // namespace
// The stop finishes the broadcast's recording: its folder is listed without waiting for anything
// else to refresh the list.
TEST(BroadcastCancelRecordingsTest, TheEnginesEndListsTheSavedBroadcastsAgain) {
    // Declared before the scene, so the scene is destroyed first and the folder outlasts
    // everything that reads it.
    peers::TemporaryFolder root;
    CancelScene scene;
    scene.harness.recordingRoot = root.path();
    scene.model();
    // The first listing runs on a worker. Waiting for it gives an empty baseline, so the folder
    // found later cannot come from this first read.
    ASSERT_TRUE(scene.harness.settleWorkers());
    ASSERT_EQ(scene.model().recordings().recordings().get(), std::vector<std::filesystem::path>{});

    const std::filesystem::path session = root.path() / "Quelvo-2026-12-31T18-00-00Z";
    // Created behind the model's back, so only a new listing can find it.
    std::filesystem::create_directory(session);
    // No broadcast is loaded here: the engine's end is enough to list the folders again.
    scene.cancelAndStop();
    ASSERT_TRUE(scene.harness.settleWorkers());
    EXPECT_EQ(scene.model().recordings().recordings().get(),
              std::vector<std::filesystem::path>{session});
}

}  // namespace quelvo::model_test
