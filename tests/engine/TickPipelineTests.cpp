/*
 * Runs the engine tick by tick on a controlled host clock and checks what each stage made of the
 * same tick. Frames and sound are pushed in through the capture callbacks, timer events then
 * render the ticks, and the results are read from the composer's recorded calls, the published
 * packets, the replay buffer and the recorder. Covered are ageing camera signals, the order of
 * picture layers, the sound mix, failures in single stages and the scoreboard trace. Figures in
 * the status are read through current(), which asks for a report first, as a tick need not produce
 * one.
 */
#include <algorithm>
#include <cmath>

#include "EngineFixture.hpp"

namespace quelvo {
namespace {

class TickPipelineTest : public EngineFixture {
  protected:
    // A new object for each call, so tests can tell frames apart by pointer.
    FrameRef frame() { return std::make_shared<ProgramFrame>(4, 4); }
    // Runs timer events until the host clock reaches `host`.
    void runUntil(double host) {
        while (hostNow() < host - 1e-9) nextEvents(1);
    }
    // The status as of the last rendered tick, through a control that reports at once (and
    // here changes nothing else).
    EngineStatus current() {
        engine->returnToLive();
        executor->runUntilIdle();
        // Later lastStatus() calls in a test read this same report until another one arrives,
        // which is why checks call current() once and lastStatus() after it.
        return lastStatus();
    }
    std::string programLabel() { return composer->label(engine->frames().latest()); }
};

TEST_F(TickPipelineTest, NetworkCameraTurnsWeakThenHoldsThenLosesItsFrame) {
    struct Case {
        double age;
        const char* message;
        bool healthy, weak, holding, hasFrame;
    };
    // Ages are seconds since the frame's stamp. At 0.40 the link is weak but healthy; at 0.55 the
    // old frame is held and the camera is no longer healthy; past 3 seconds the frame is dropped
    // and the weak and holding flags are cleared with it.
    const Case cases[] = {
        {0.30, "Network camera", true, false, false, true},
        {0.40, "Weak connection · video arriving unevenly", true, true, false, true},
        {0.55, "Weak connection · holding last frame (up to 3 seconds)", false, true, true, true},
        {2.90, "Weak connection · holding last frame (up to 3 seconds)", false, true, true, true},
        {3.05, "No signal · waiting for camera", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        build();
        // The "lan:" device gets these graded rules. The "usb" device in a later test loses its
        // frame after one second, with no holding stage.
        start({.video = "lan:phone"});
        const double stamped = hostNow();
        primary().callbacks_.onVideo(frame(), stamped);
        // The clock stops at the first timer event at or after the target, so the real age can be
        // slightly above the listed one.
        runUntil(stamped + c.age);
        const CameraSignal signal = current().signal(CameraSlot::one);
        EXPECT_EQ(signal.message, c.message);
        EXPECT_EQ(signal.healthy, c.healthy);
        EXPECT_EQ(signal.weakConnection, c.weak);
        EXPECT_EQ(signal.holdingFrame, c.holding);
        // A held frame is still passed to the composer; a lost one becomes null.
        EXPECT_EQ(composer->calls.back().camera != nullptr, c.hasFrame);
        EXPECT_EQ(lastStatus().camera, std::string("Camera 1 · ") + c.message);
        EXPECT_EQ(lastStatus().cameraHealthy, c.healthy);
    }
}

TEST_F(TickPipelineTest, NetworkCameraStaysWeakForThreeSecondsAfterALateFrame) {
    start({.video = "lan:phone"});
    double stamped = hostNow();
    primary().callbacks_.onVideo(frame(), stamped);
    runUntil(stamped + 0.36);
    // The three weak seconds are counted from the last tick that saw a late frame, not from the
    // frame's stamp.
    const double lastLate = hostNow();
    ASSERT_TRUE(current().signal(CameraSlot::one).weakConnection);
    // Fresh frames every tick from now on.
    auto feedUntil = [&](double host) {
        while (hostNow() < host - 1e-9) {
            // A stamp 0.2 s in the past is about 0.23 s old at the next tick, which is below the
            // age that counts as late. No new late moment is added, so the weak state can run out.
            primary().callbacks_.onVideo(frame(), hostNow() - 0.2);
            nextEvents(1);
        }
    };
    feedUntil(lastLate + 2.9);
    EXPECT_EQ(current().signal(CameraSlot::one).message,
              "Weak connection · video arriving unevenly");
    // Weak and healthy hold together here: the pictures are fresh again and only the warning
    // lingers.
    EXPECT_TRUE(lastStatus().signal(CameraSlot::one).healthy);
    feedUntil(lastLate + 3.05);
    EXPECT_EQ(current().signal(CameraSlot::one).message, "Network camera");
    EXPECT_FALSE(lastStatus().signal(CameraSlot::one).weakConnection);
}

TEST_F(TickPipelineTest, UsbCameraLosesItsFrameAfterOneSecondUnlessItsCaptureSpoke) {
    struct Case {
        std::optional<std::string> captureLine;
        const char* message;
    };
    // Without a line from the capture the general text is shown; with one, the capture's own words
    // take its place.
    const Case cases[] = {
        {std::nullopt, "No signal · waiting for camera"},
        {"Device cannot be opened", "Device cannot be opened"},
    };
    for (const Case& c : cases) {
        build();
        start({.video = "usb", .secondaryVideo = "usb2"});
        const double stamped = hostNow();
        primary().callbacks_.onVideo(frame(), stamped);
        secondary().callbacks_.onVideo(frame(), stamped);
        runUntil(stamped + 0.5);
        EXPECT_EQ(current().signal(CameraSlot::one).message, "Ready");
        EXPECT_EQ(lastStatus().signal(CameraSlot::two).message, "Ready");
        EXPECT_EQ(lastStatus().secondaryCamera, "Ready");
        EXPECT_TRUE(lastStatus().secondaryHealthy);
        runUntil(stamped + 1.05);
        // Sent after the frame has passed its one-second limit, and for slot one alone. Slot two
        // must keep the general text, which shows that the line is stored per slot.
        if (c.captureLine) primary().callbacks_.onStatus("video", false, *c.captureLine);
        runUntil(stamped + 1.5);
        EXPECT_EQ(current().signal(CameraSlot::one).message, c.message);
        EXPECT_FALSE(lastStatus().signal(CameraSlot::one).healthy);
        EXPECT_EQ(lastStatus().signal(CameraSlot::two).message, "No signal · waiting for camera");
        EXPECT_EQ(lastStatus().signal(CameraSlot::three).message, "Off");
        EXPECT_FALSE(lastStatus().signal(CameraSlot::three).configured);
    }
}

TEST_F(TickPipelineTest, TestPatternOnlyWhenSlotOneWithoutADeviceIsOnAir) {
    start({.secondaryVideo = "usb2"});
    // Slot one has no device here, so the slate stands in for its picture from the first tick.
    renderThroughTick(1);
    EXPECT_TRUE(composer->calls.back().testPattern);
    EXPECT_EQ(current().camera, "Camera 1 · Test slate");

    const double stamped = hostNow();
    secondary().callbacks_.onVideo(frame(), stamped);
    // Slot two's frame is still fresh at the cut. It is left to age past one second afterwards, so
    // the loss happens while that slot is on air.
    runUntil(stamped + 0.3);
    engine->cutCamera(CameraSlot::two);
    executor->runUntilIdle();
    ASSERT_EQ(lastStatus().activeCamera, CameraSlot::two);
    runUntil(stamped + 1.1);
    // A configured slot that lost its signal passes no camera frame and gets no slate, unlike slot
    // one without a device.
    EXPECT_FALSE(composer->calls.back().testPattern);
    EXPECT_EQ(composer->calls.back().camera, nullptr) << "slot two lost its frame";
    EXPECT_EQ(current().camera, "Camera 2 · No signal · waiting for camera");
}

TEST_F(TickPipelineTest, InsetOnlyWhenVisibleAndAnotherSlot) {
    start({.video = "usb", .secondaryVideo = "usb2"});
    const FrameRef second = frame();
    const double stamped = hostNow();
    primary().callbacks_.onVideo(frame(), stamped);
    secondary().callbacks_.onVideo(second, stamped);
    runUntil(stamped + 0.3);
    EXPECT_EQ(composer->calls.back().secondary, nullptr) << "the inset starts hidden";
    EXPECT_FALSE(current().pipOnAir);

    const PictureInPicture shown{true, PiPCorner::bottomLeft};
    engine->setPictureInPicture(shown, CameraSlot::two);
    nextEvents(1);
    // Pointer equality shows that the very frame pushed into slot two reaches the inset, and the
    // preview at index 1 below holds the same one.
    EXPECT_EQ(composer->calls.back().secondary, second);
    EXPECT_EQ(composer->calls.back().pip, shown);
    EXPECT_TRUE(current().pipOnAir);
    EXPECT_EQ(engine->cameraPreviews()[1].latest(), second);

    // Slot one is on air, so choosing it hides the inset although the setting still says visible.
    engine->setPictureInPicture(shown, CameraSlot::one);
    nextEvents(1);
    EXPECT_EQ(composer->calls.back().secondary, nullptr) << "the slot on air is never inset";
    EXPECT_FALSE(current().pipOnAir);
}

TEST_F(TickPipelineTest, OverlaysStackReplayClipAndBannerInOrder) {
    start();
    renderThroughTick(2);
    EXPECT_EQ(programLabel(), "banner over camera");
    // The replay buffer is fed in step with the packets.
    EXPECT_EQ(replay->appended.back(), packetTicks().back());

    engine->toggleClip({"/c.mov", "clip", BroadcastClip::Kind::video, 5}, 0);
    executor->runUntilIdle();
    clips->picture = composer->name("clip");
    nextEvents(1);
    EXPECT_EQ(programLabel(), "banner over clip") << "a clip replaces the whole picture";
    // The packet must carry the same layers as the frame shown locally.
    EXPECT_EQ(composer->label(publisher->packets.back().video), "banner over clip");
    // The clip picture is taken away so that the waiting screen can be seen on its own before the
    // clip covers it again.
    clips->picture = nullptr;

    engine->setPregame(true, nullptr, std::nullopt);
    nextEvents(1);
    EXPECT_EQ(programLabel(), "pregame") << "no banner on the waiting screen";
    clips->picture = composer->name("clip");
    nextEvents(1);
    EXPECT_EQ(programLabel(), "clip") << "a clip covers the waiting screen too";
}

TEST_F(TickPipelineTest, BannerFailureSkipsTheOutputsButNotTheBufferOrTheClock) {
    start();
    startRecording();
    renderThroughTick(2);
    // Kept as a pointer: after the failed tick the latest frame must be this same object, not
    // merely a similar picture.
    const FrameRef before = engine->frames().latest();
    const std::size_t packets = publisher->packets.size();
    const std::size_t appended = recorder->appended.size();
    // Tick 2 has been rendered, so the next event draws tick 3 and meets the failure.
    composer->failingBannerTicks = {3};
    nextEvents(1);
    // The buffer receives its frame without needing the banner, so a banner failure leaves no hole
    // in later replays.
    ASSERT_EQ(replay->appended.back(), 3) << "the buffer took the composed frame";
    EXPECT_EQ(engine->frames().latest(), before);
    EXPECT_EQ(publisher->packets.size(), packets);
    EXPECT_EQ(recorder->appended.size(), appended);
    // The recorder is stopped with the error's text as its reason, and the same text becomes
    // lastError.
    EXPECT_EQ(recorder->stops,
              std::vector<std::optional<std::string>>{"Video buffer pool unavailable"});
    EXPECT_EQ(current().lastError, "Video buffer pool unavailable");
    // The failed tick still counts as time: 3/30 = 0.1 s.
    EXPECT_NEAR(lastStatus().elapsed, 0.1, 1e-12);
    EXPECT_FALSE(lastStatus().recording);
    nextEvents(1);
    EXPECT_EQ(packetTicks().back(), 4) << "the next tick goes out again";
}

TEST_F(TickPipelineTest, RecorderFailureComesAfterThePacket) {
    start();
    startRecording();
    recorder->failingTicks = {3};
    renderThroughTick(4);
    const auto ticks = packetTicks();
    // The packet for tick 3 goes out exactly once even though the recorder fails on that tick, so
    // viewers do not depend on the recording.
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 3), 1);
    EXPECT_EQ(recorder->appended, (std::vector<std::int64_t>{1, 2}))
        << "the recording started at tick 1";
    EXPECT_EQ(recorder->stops, std::vector<std::optional<std::string>>{"Video write failed"});
    EXPECT_EQ(current().lastError, "Video write failed");
    EXPECT_FALSE(lastStatus().recording);
    // Two ticks were written before the failure, so the length stays at 2/30, about 0.067 s,
    // although tick 4 was rendered as well.
    EXPECT_NEAR(lastStatus().recordingSeconds, 2.0 / 30, 1e-12);
}

TEST_F(TickPipelineTest, RecordingCountsSecondsAndDropsFromItsFirstTick) {
    start();
    renderThroughTick(4);
    // Started after tick 4, so the first recorded tick is 5. The five ticks 5 to 9 give 5/30,
    // about 0.167 s, regardless of how long the engine had been running.
    startRecording();
    recorder->droppedVideoFrames = 2;
    renderThroughTick(9);
    EXPECT_EQ(recorder->appended, (std::vector<std::int64_t>{5, 6, 7, 8, 9}));
    EXPECT_NEAR(current().recordingSeconds, 5.0 / 30, 1e-12);
    // The number is taken over from the recorder's own counter.
    EXPECT_EQ(lastStatus().droppedFrames, 2);
}

TEST_F(TickPipelineTest, WaitingScreenWithPlaylistCarriesOnlyHighlightAndClipSound) {
    start({.audio = "mic", .ambient = "amb"});
    engine->setAmbient(0.0f, false, 0);
    HighlightPlaylist playlist;
    playlist.clips = {{"Goal", "/h/1.mov", 10.0}};
    engine->setPregame(true, nullptr, playlist);
    executor->runUntilIdle();
    ASSERT_EQ(highlightPlayers.size(), 1u);
    highlightPlayers[0]->completion(nullptr);
    executor->runUntilIdle();
    const std::int64_t ready = packetTicks().back();
    // Both inputs are fed at levels that would show up in the mix, so the exact sums below prove
    // that they are kept out.
    for (std::int64_t tick = ready + 1; tick <= ready + 12; ++tick) {
        primary().callbacks_.onAudio(std::vector<float>(3200, 0.5f), frameTime(tick));
        ambient().callbacks_.onAudio(std::vector<float>(3200, 0.4f), frameTime(tick));
    }
    renderThroughTick(ready + 1);
    // 0.25 is the highlight's sound alone; neither 0.5 nor 0.4 has been added.
    EXPECT_EQ(packet(ready + 1).samples, std::vector<float>(3200, 0.25f));
    EXPECT_EQ(composer->pregameSources.back(), highlightPlayers[0]->picture);

    clips->sound = 0.125f;
    renderThroughTick(ready + 12);
    // Highlight and clip are added: 0.25 + 0.125 = 0.375.
    EXPECT_EQ(packet(ready + 12).samples, std::vector<float>(3200, 0.375f));
    // Read without current(), so these levels come from a report made during the ticks after the
    // clip sound was switched on.
    EXPECT_EQ(lastStatus().mixLevel.inputPeak, 0.0f);
    EXPECT_FLOAT_EQ(lastStatus().mixLevel.outputPeak, 0.375f) << "commentary never reached the mix";
}

TEST_F(TickPipelineTest, ClipSoundJoinsTheMixAndClipPictureHidesTheInset) {
    start({.video = "usb", .audio = "mic", .secondaryVideo = "usb2"});
    engine->setPictureInPicture({true, PiPCorner::topRight}, CameraSlot::two);
    const double stamped = hostNow();
    primary().callbacks_.onVideo(frame(), stamped);
    secondary().callbacks_.onVideo(frame(), stamped);
    runUntil(stamped + 0.3);
    ASSERT_TRUE(current().pipOnAir);
    engine->toggleClip({"/c.mov", "clip", BroadcastClip::Kind::video, 5}, 1);
    executor->runUntilIdle();
    clips->picture = composer->name("clip");
    clips->sound = 0.75f;
    // The sound is stamped with the time of the coming tick so that it lands in that tick's
    // packet.
    const std::int64_t next = packetTicks().back() + 1;
    primary().callbacks_.onAudio(std::vector<float>(3200, 0.5f), frameTime(next));
    nextEvents(1);
    // The sum 0.5 + 0.75 = 1.25 is over the range and is cut to 1.0.
    EXPECT_EQ(packet(next).samples, std::vector<float>(3200, 1.0f)) << "clamped at full scale";
    // The inset setting is unchanged, but the clip covers the picture, so nothing of the inset is
    // on air.
    EXPECT_FALSE(current().pipOnAir);
    // The value is the 1 passed to toggleClip as its second argument.
    EXPECT_EQ(lastStatus().clips.preparingVisual, 1);
}

TEST_F(TickPipelineTest, ScoreboardTraceFollowsWhatWentOnAir) {
    start();
    Scoreboard board;
    board.homeScore = 3;
    board.awayScore = 12;
    engine->setScoreboard({board, ScoreboardPlacement::bottomLeft, {}, 41});
    renderThroughTick(3);
    EngineStatus status = current();
    ASSERT_TRUE(status.scoreboardComposited);
    // Revision 41 comes back unchanged from setScoreboard, which ties the trace to the board that
    // asked for it.
    EXPECT_EQ(status.scoreboardComposited->revision, 41u);
    EXPECT_EQ(status.scoreboardComposited->programTick, packetTicks().back());
    EXPECT_EQ(status.scoreboardComposited->values.summary(), "3–12");
    EXPECT_TRUE(status.scoreboardInProgram);
    // The board is drawn once and reused for the later ticks while it does not change.
    EXPECT_EQ(composer->scoreboards.size(), 1u);

    engine->setPregame(true, nullptr, std::nullopt);
    nextEvents(1);
    status = current();
    // The waiting screen has no banner, so the board is out of the program, while the last
    // composited trace is kept as a record.
    EXPECT_FALSE(status.scoreboardInProgram);
    const auto shown = status.scoreboardComposited;

    // A board without a revision has no trace to report: scoreboardRendered is empty and the
    // composited record stays with revision 41.
    engine->setScoreboard({board, ScoreboardPlacement::bottomLeft, {}, std::nullopt});
    engine->cutCamera(CameraSlot::one);
    nextEvents(2);
    status = current();
    EXPECT_FALSE(status.scoreboardRendered);
    EXPECT_FALSE(status.scoreboardInProgram) << "no trace: neither field changes";
    EXPECT_EQ(status.scoreboardComposited, shown);

    board.enabled = false;
    engine->setScoreboard({board, ScoreboardPlacement::bottomLeft, {}, 42});
    nextEvents(1);
    EXPECT_FALSE(current().scoreboardInProgram);
    // Had the disabled board been recorded, revision 42 would have replaced the one kept here.
    EXPECT_EQ(lastStatus().scoreboardComposited, shown) << "a hidden board is not composited";
}

TEST_F(TickPipelineTest, TicksOfOneEventShareItsNowAndItsReport) {
    start({.video = "usb"});
    nextEvents(7);
    const std::size_t reports = statuses.size();
    // The stamp lies 0.25 s ahead, so the next event comes 1.24 s later and has many ticks to
    // catch up on, while the frame is only 0.99 s old at that moment.
    const double stamped = hostNow() + 0.25;
    primary().callbacks_.onVideo(frame(), stamped);
    nextEventAt(stamped + 0.99);  // about 40 ticks due at once
    EXPECT_EQ(statuses.size(), reports + 1) << "only the first tick of the event reports";
    // The limit for this camera is one second, so an age measured even slightly later than the
    // event's own time would drop the frame.
    EXPECT_NE(composer->calls.back().camera, nullptr)
        << "judged against the event's now, the frame is not yet a second old";
}

}  // namespace
}  // namespace quelvo
