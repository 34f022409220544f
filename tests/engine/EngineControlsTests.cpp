/*
 * Drives a running engine through its public controls, such as device selection, camera cuts,
 * audio settings and overlays, and reads the effect from doubles that record what the engine asked
 * of them. Calls are queued on a manual executor, so a test drains it before looking, and steps to
 * new ticks with nextEvents or renderThroughTick. Many checks compare the number of statuses
 * before and after a call, because a refusal or a cut reports by itself while an accepted
 * selection does not.
 */
#include "EngineFixture.hpp"

namespace quelvo {
namespace {

constexpr const char* distinctText = "Choose a different device for each camera slot.";
constexpr const char* swapText =
    "Stop the program before moving devices between camera slots. Use camera buttons for live "
    "cuts.";
constexpr const char* ambientText = "Choose different devices for Ambient and Commentator 1.";

class EngineControlsTest : public EngineFixture {
  protected:
    FrameRef frame() { return std::make_shared<ProgramFrame>(4, 4); }
    void select(ProgramInputs inputs, bool force = false) {
        engine->select(std::move(inputs), force);
        executor->runUntilIdle();
    }
    void cut(CameraSlot slot) {
        engine->cutCamera(slot);
        executor->runUntilIdle();
    }
    // Feeds every slot with a device one frame and renders until the frames are usable.
    void feedAndRender(const ProgramInputs& inputs) {
        // The same stamp goes to each fed slot, and the loop below runs until the host clock is
        // 0.3 s past it. Slots without a device get no callback, so they stay without frames.
        const double stamped = hostNow();
        if (!inputs.video.empty()) primary().callbacks_.onVideo(frame(), stamped);
        if (!inputs.secondaryVideo.empty()) secondary().callbacks_.onVideo(frame(), stamped);
        if (!inputs.thirdVideo.empty()) third().callbacks_.onVideo(frame(), stamped);
        while (hostNow() < stamped + 0.3) nextEvents(1);
    }
};

TEST_F(EngineControlsTest, SelectRefusalsChangeNothing) {
    struct Case {
        const char* name;
        ProgramInputs next;
        const char* error;
    };
    const ProgramInputs running{.video = "A", .audio = "mic", .secondaryVideo = "B"};
    // Every case starts from A in slot one, B in slot two and mic as commentary. The third moves B
    // to slot three while slot two becomes empty, which counts as a move just like a swap. The
    // last breaks all three rules at once (B twice, x twice, B moved to slot one) and pins down
    // that the duplicate camera is the one reported.
    const Case cases[] = {
        {"same device twice",
         {.video = "A", .secondaryVideo = "C", .thirdVideo = "C"},
         distinctText},
        {"slots swap", {.video = "B", .secondaryVideo = "A"}, swapText},
        {"one device moves to slot three", {.video = "A", .thirdVideo = "B"}, swapText},
        {"ambient equals commentary",
         {.video = "A", .audio = "mic", .ambient = "mic"},
         ambientText},
        {"distinctness first",
         {.video = "B", .audio = "x", .ambient = "x", .secondaryVideo = "B"},
         distinctText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        start(running);
        const std::size_t reports = statuses.size();
        const std::size_t selections = primary().selections.size();
        select(c.next);
        ASSERT_EQ(statuses.size(), reports + 1) << "a refusal reports";
        EXPECT_EQ(lastStatus().lastError, c.error);
        EXPECT_EQ(primary().selections.size(), selections) << "no capture is asked";
        // The earlier choice is still in force: slot two's device is not given to anyone else.
        select({.video = "A", .audio = "mic", .secondaryVideo = "B", .thirdVideo = "D"});
        EXPECT_EQ(lastStatus().lastError, c.error) << "a valid select does not report";
        // Shows that the follow-up was accepted. Had the refused swap {B, A} been stored, asking
        // for {A, B} would be a swap again and D would not reach the third capture.
        EXPECT_EQ(third().selections.back().video, "D");
    }
}

TEST_F(EngineControlsTest, SelectAcceptsANewDeviceForAnotherSlot) {
    start({.video = "A", .secondaryVideo = "B"});
    const std::size_t reports = statuses.size();
    select({.video = "A", .secondaryVideo = "C", .thirdMode = VideoInputMode::hd1080p30});
    EXPECT_EQ(statuses.size(), reports) << "an accepted select reports nothing itself";
    // Four captures asked once by start and once more by this select make 2 x 4 = 8 events, so
    // unchanged slots are asked again too.
    EXPECT_EQ(log->events.size(), 8u);
    EXPECT_EQ(primary().selections.back().video, "A");
    EXPECT_FALSE(primary().selections.back().forceVideo);
    EXPECT_EQ(secondary().selections.back().video, "C");
    EXPECT_EQ(secondary().selections.back().audio, "");
    // thirdMode is set although slot three has no device: it still reaches the third capture,
    // while the ambient one keeps automatic.
    EXPECT_EQ(ambient().selections.back().mode, VideoInputMode::automatic);
    EXPECT_EQ(third().selections.back().mode, VideoInputMode::hd1080p30);
    nextEvents(7);
    EXPECT_EQ(lastStatus().signal(CameraSlot::two).message, "Off")
        << "a capture that has not spoken keeps the default line";
}

TEST_F(EngineControlsTest, ForcedVideoEmptiesSlotOneUntilNewFrames) {
    const ProgramInputs inputs{.video = "A"};
    start(inputs);
    feedAndRender(inputs);
    ASSERT_NE(composer->calls.back().camera, nullptr);
    select(inputs, true);
    EXPECT_TRUE(primary().selections.back().forceVideo);
    // One tick has to be rendered, since composer->calls.back() would otherwise still be the call
    // from before the select.
    nextEvents(1);
    EXPECT_EQ(composer->calls.back().camera, nullptr);
    EXPECT_EQ(engine->cameraPreviews()[0].latest(), nullptr);
    feedAndRender(inputs);
    EXPECT_NE(composer->calls.back().camera, nullptr);

    select(inputs, false);
    nextEvents(1);
    EXPECT_NE(composer->calls.back().camera, nullptr) << "an unchanged choice keeps the frames";
}

TEST_F(EngineControlsTest, ChangedSlotsStartOverAndTheRoutingStays) {
    const ProgramInputs inputs{.video = "A", .secondaryVideo = "B", .thirdVideo = "lan:C"};
    start(inputs);
    feedAndRender(inputs);
    third().callbacks_.onVideoFormat("1920x1080");
    cut(CameraSlot::two);
    nextEvents(7);
    ASSERT_TRUE(lastStatus().signal(CameraSlot::three).healthy);

    select({.video = "A", .secondaryVideo = "B", .thirdVideo = "lan:D"});
    nextEvents(1);
    EXPECT_EQ(engine->cameraPreviews()[2].latest(), nullptr) << "slot three's frames are gone";
    nextEvents(7);
    const CameraSignal& third = lastStatus().signal(CameraSlot::three);
    EXPECT_EQ(third.message, "Off");
    EXPECT_TRUE(third.format.empty());
    EXPECT_TRUE(third.configured);
    EXPECT_EQ(lastStatus().activeCamera, CameraSlot::two) << "select never changes the routing";

    engine->setPictureInPicture({true, PiPCorner::topLeft}, CameraSlot::one);
    nextEvents(1);
    // Replaces B with E in slot two. The report requested next must already show its line, health,
    // format and the picture-in-picture starting over.
    select({.video = "A", .secondaryVideo = "E", .thirdVideo = "lan:D"});
    engine->returnToLive();  // reports without a tick in between
    executor->runUntilIdle();
    EXPECT_EQ(lastStatus().secondaryCamera, "Connecting…");
    EXPECT_FALSE(lastStatus().secondaryHealthy);
    EXPECT_FALSE(lastStatus().pipOnAir);
    EXPECT_TRUE(lastStatus().secondaryFormat.empty());
}

TEST_F(EngineControlsTest, CutNeedsAFrameExceptForTheTestPattern) {
    struct Case {
        const char* name;
        ProgramInputs inputs;
        bool feed;
        CameraSlot slot;
        bool cuts;
    };
    // Slot one without a device shows the test pattern and needs no frame. Once it has a device, a
    // silent one makes the cut fail, just as for the other slots. Slot three fails because feeding
    // A gives it nothing.
    const Case cases[] = {
        {"slot one without a device", {.secondaryVideo = "B"}, true, CameraSlot::one, true},
        {"slot two with a frame", {.secondaryVideo = "B"}, true, CameraSlot::two, true},
        {"slot two without a frame", {.secondaryVideo = "B"}, false, CameraSlot::two, false},
        {"slot one with a silent device", {.video = "A"}, false, CameraSlot::one, false},
        {"slot three unconfigured", {.video = "A"}, true, CameraSlot::three, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        start(c.inputs);
        if (c.feed) feedAndRender(c.inputs);
        if (c.slot == CameraSlot::one) {
            // Put another slot on air first, so that the cut is visible.
            engine->setPregame(true, nullptr, std::nullopt);
            executor->runUntilIdle();
        }
        // Read after the pregame switch, whose own report must not be counted as the cut's.
        const std::size_t reports = statuses.size();
        // build() sets clips to null and the engine's factory call fills it, so there may be no
        // player yet; zero then means no stops so far.
        const int visualStops = clips ? clips->visualStops : 0;
        cut(c.slot);
        EXPECT_EQ(statuses.size(), reports + (c.cuts ? 1 : 0));
        if (c.cuts) {
            EXPECT_EQ(lastStatus().activeCamera, c.slot);
            EXPECT_FALSE(lastStatus().pregame) << "a cut takes the waiting screen off";
            EXPECT_EQ(clips->visualStops, visualStops + 1) << "and stops a visual clip";
        }
    }
}

TEST_F(EngineControlsTest, CutIsIgnoredWhileStoppedOrDuringAReplay) {
    const ProgramInputs inputs{.secondaryVideo = "B"};
    engine->cutCamera(CameraSlot::one);
    executor->runUntilIdle();
    EXPECT_TRUE(statuses.empty()) << "a stopped engine does nothing";

    start(inputs);
    feedAndRender(inputs);
    ReplayStatus buffer;
    buffer.clipURL = "/r/Replay-1.mov";
    replay->onStatus(buffer);
    engine->playReplay();
    executor->runUntilIdle();
    ASSERT_TRUE(lastStatus().replay.preparing);
    const std::size_t reports = statuses.size();
    cut(CameraSlot::two);
    EXPECT_EQ(statuses.size(), reports) << "preparing";
    replayPlayers.back()->completion(nullptr);
    executor->runUntilIdle();
    ASSERT_TRUE(lastStatus().replay.playing);
    cut(CameraSlot::two);
    // A tick may report on its own, so here the routing is compared instead of the number of
    // statuses.
    nextEvents(1);
    EXPECT_EQ(lastStatus().activeCamera, CameraSlot::one) << "playing";
}

TEST_F(EngineControlsTest, AudioSettingsClampTheDelayAndKeepAnUnchangedLine) {
    start({.audio = "mic"});
    // At 30 ticks a second 2500 ms would be 75 ticks, and the block stamped for tick 3 would come
    // out at 78. The limit of 2000 ms makes it 60 ticks and tick 63. Rendering stops at 63, so a
    // longer delay would leave first at -1.
    engine->setAudio(0.0f, false, false, 2500);
    std::vector<float> block(3200, 0.5f);
    primary().callbacks_.onAudio(block, frameTime(3));
    renderThroughTick(3 + 60);
    std::int64_t first = -1;
    for (const ProgramPacket& p : publisher->packets) {
        if (p.samples[0] != 0.0f || p.samples.back() != 0.0f) {
            first = p.tick;
            break;
        }
    }
    EXPECT_EQ(first, 3 + 60) << "2500 ms acts as 2000 ms: 60 ticks later";

    build();
    start({.audio = "mic"});
    engine->setAudio(0.0f, false, false, 100);
    primary().callbacks_.onAudio(block, frameTime(3));
    // The block must be in the line before the second setAudio, or an emptied line would go
    // unnoticed. 100 ms are 3 ticks, so it is due at tick 6.
    renderThroughTick(3);
    engine->setAudio(-6.0f, false, false, 100);  // same delay: the line keeps what it holds
    renderThroughTick(6);
    // -6 dB is a factor of about 0.501, so 0.5 becomes about 0.2506, inside the tolerance of
    // 0.001. The new gain thus applies to sound that was already waiting.
    EXPECT_NEAR(packet(6).samples[0], 0.25f, 1e-3) << "the delayed block comes out after all";
}

TEST_F(EngineControlsTest, OverlayControlsReachTheRenderer) {
    BroadcastBanner banner;
    banner.line1 = "Senior night";
    engine->setBanner(banner);
    engine->setScoreboardPlacement(ScoreboardPlacement::topRight);
    engine->setBreakMessage(BreakMessage::intermission);
    BreakScreenDetails details;
    details.title = "Final";
    engine->setBreakDetails(details);
    const std::size_t reports = statuses.size();
    executor->runUntilIdle();
    EXPECT_EQ(statuses.size(), reports) << "overlay changes go out with the next tick";
    ASSERT_EQ(composer->banners.size(), 1u);
    EXPECT_EQ(composer->banners[0].line1, "Senior night");
    EXPECT_EQ(composer->placements,
              std::vector<ScoreboardPlacement>{ScoreboardPlacement::topRight});
    EXPECT_EQ(composer->breakMessages, std::vector<BreakMessage>{BreakMessage::intermission});
    ASSERT_EQ(composer->breakDetails.size(), 1u);
    EXPECT_EQ(composer->breakDetails[0].title, "Final");
}

TEST_F(EngineControlsTest, AScoreboardUpdateRedrawsCornerBoardAndBreakScreenInOneTask) {
    ScoreboardUpdate update;
    update.board.homeScore = 21;
    update.placement = ScoreboardPlacement::topRight;
    update.breakDetails.title = "Semifinal";
    update.traceRevision = 7;
    engine->setScoreboard(update);
    // runUntilIdle returns the number of tasks it ran. With a single task no tick can run between
    // the three updates and show the new score beside the old break screen.
    EXPECT_EQ(executor->runUntilIdle(), 1u);
    EXPECT_EQ(composer->placements,
              std::vector<ScoreboardPlacement>{ScoreboardPlacement::topRight});
    ASSERT_EQ(composer->scoreboards.size(), 1u);
    EXPECT_EQ(composer->scoreboards[0].homeScore, 21);
    ASSERT_EQ(composer->breakDetails.size(), 1u);
    EXPECT_EQ(composer->breakDetails[0].title, "Semifinal");
}

}  // namespace
}  // namespace quelvo
