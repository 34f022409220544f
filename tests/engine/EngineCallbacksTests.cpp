/*
 * Plays the engine's captures and replay buffer by calling their callbacks, then checks the
 * composed pictures, the packets and the status reports. Video is stamped with times relative to a
 * tick, and the picture chosen for that tick is recognised by its pointer. The tests also cover
 * what outlives a fault: a frame past its age, a tick that fails to compose, a camera that can't
 * be opened and a replay clip kept across a stop.
 */
#include <cmath>

#include "EngineFixture.hpp"

namespace quelvo {
namespace {

class EngineCallbacksTest : public EngineFixture {
  protected:
    // The pixels don't matter; each call gives a separate object, so tests can tell frames apart
    // by pointer.
    FrameRef frame() { return std::make_shared<ProgramFrame>(4, 4); }
    // Points into the composer's list of calls, so use the result before rendering further ticks.
    const FakeComposer::Call& composed(std::int64_t tick) const {
        for (const auto& call : composer->calls) {
            if (call.tick == tick) return call;
        }
        // An uncomposed tick ends the test here instead of letting it compare against some other
        // tick's call.
        throw std::out_of_range("tick not composed");
    }
    // Goes by the composer's calls, whereas the audio tests' helper of this name waits for
    // packets.
    void renderThrough(std::int64_t tick) {
        while (composer->calls.empty() || composer->calls.back().tick < tick) nextEvents(1);
    }
};

TEST_F(EngineCallbacksTest, SlotOneShowsTheNewestFrameNotLaterThanTheTick) {
    start({.video = "cam"});
    const FrameRef early = frame(), onTime = frame(), late = frame();
    // Ticks are about 33 ms apart, so a frame 20 ms before tick 2 is still later than tick 1. At
    // tick 2 two frames qualify and the newer wins; the one 10 ms after it has to wait for tick 3.
    primary().callbacks_.onVideo(early, frameTime(2) - 0.02);
    primary().callbacks_.onVideo(onTime, frameTime(2));
    primary().callbacks_.onVideo(late, frameTime(2) + 0.01);
    renderThrough(3);
    EXPECT_EQ(composed(1).camera, nullptr) << "every frame is later than tick 1";
    EXPECT_EQ(composed(2).camera, onTime);
    EXPECT_EQ(composed(3).camera, late);
    EXPECT_FALSE(composed(2).testPattern);
    // The preview follows what the slot shows on the latest tick; slot two has no device and stays
    // empty.
    EXPECT_EQ(engine->cameraPreviews()[0].latest(), late);
    EXPECT_EQ(engine->cameraPreviews()[1].latest(), nullptr);
}

TEST_F(EngineCallbacksTest, SlotOneKeepsTwentyFrames) {
    for (const int count : {20, 21}) {
        build();
        start({.video = "cam"});
        const FrameRef oldest = frame();
        // The only frame that tick 2 may use. The others are stamped 1 to 20 ms after it, so if
        // this one is pushed out, tick 2 has no picture.
        primary().callbacks_.onVideo(oldest, frameTime(2) - 0.001);
        for (int i = 1; i < count; ++i) {
            primary().callbacks_.onVideo(frame(), frameTime(2) + 0.001 * i);
        }
        renderThrough(2);
        // Twenty frames fit. The twenty-first drops the oldest, even though it is the one the next
        // tick needs.
        EXPECT_EQ(composed(2).camera, count == 20 ? oldest : nullptr) << count;
    }
}

TEST_F(EngineCallbacksTest, SlotOneFramesAgeOutAndResetClearsThem) {
    start({.video = "cam"});
    primary().callbacks_.onVideo(frame(), hostNow());
    const double arrived = hostNow();
    nextEventAt(arrived + 0.99);
    EXPECT_NE(composer->calls.back().camera, nullptr);
    nextEventAt(arrived + 1.001);
    EXPECT_EQ(composer->calls.back().camera, nullptr) << "a USB camera's frame lives 1 s";

    build();
    // The "lan:" prefix marks a network camera and gives its frames the longer life.
    start({.video = "lan:phone"});
    primary().callbacks_.onVideo(frame(), hostNow());
    nextEventAt(hostNow() + 2.9);
    EXPECT_NE(composer->calls.back().camera, nullptr) << "a network camera's lives 3 s";
    // The frame is still within its 3 s, so its disappearance is due to the reset alone.
    primary().callbacks_.onVideoReset();
    nextEvents(1);
    EXPECT_EQ(composer->calls.back().camera, nullptr);
}

TEST_F(EngineCallbacksTest, MediaWithoutAUsableTimeIsIgnored) {
    start({.video = "cam", .audio = "mic", .ambient = "amb"});
    // Ambient starts muted; it has to be audible for the silence below to show that its samples
    // were turned away.
    engine->setAmbient(0.0f, false, 0);
    const FrameRef good = frame();
    primary().callbacks_.onVideo(good, frameTime(2));
    // Not a number and both infinities: such a time can't be placed on any tick, and must not
    // displace the good frame either.
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        primary().callbacks_.onVideo(frame(), bad);
        primary().callbacks_.onAudio(std::vector<float>(3200, 0.5f), bad);
        ambient().callbacks_.onAudio(std::vector<float>(3200, 0.5f), bad);
    }
    renderThrough(3);
    EXPECT_EQ(composed(2).camera, good);
    EXPECT_EQ(composed(3).camera, good);
    for (std::int64_t tick = 0; tick <= 3; ++tick) {
        EXPECT_EQ(packet(tick).samples, std::vector<float>(3200, 0.0f)) << tick;
    }
    EXPECT_EQ(lastStatus().audio, "Connecting…") << "no samples counted as arriving";
}

TEST_F(EngineCallbacksTest, TestPatternOnlyForSlotOneWithoutADevice) {
    start();
    renderThrough(1);
    EXPECT_TRUE(composed(1).testPattern);
    EXPECT_EQ(lastStatus().camera, "Camera 1 · Test slate");
    EXPECT_EQ(lastStatus().activeCamera, CameraSlot::one);
}

TEST_F(EngineCallbacksTest, CompositionFailureSkipsTheOutputsOfThatTickOnly) {
    start();
    startRecording();
    // The fake composer fails for these ticks only, which lets the test look at the ticks on
    // either side.
    composer->failingTicks = {3};
    renderThrough(2);
    const FrameRef before = engine->frames().latest();
    // 0.3 s are about nine ticks, which covers the failure, the recovery and a periodic report.
    nextEventAt(hostNow() + 0.3);  // renders tick 3 and beyond, and reports
    const auto ticks = packetTicks();
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 3), 0) << "no packet for the failed tick";
    EXPECT_EQ(std::count(replay->appended.begin(), replay->appended.end(), 3), 0);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 4), 1) << "the next tick composes again";
    EXPECT_NE(engine->frames().latest(), before);
    // One stop, carrying the composer's error as the reason: the recording ends while the program
    // runs on.
    EXPECT_EQ(recorder->stops,
              std::vector<std::optional<std::string>>{"Video buffer pool unavailable"});
    EXPECT_TRUE(lastStatus().running);

    build();
    start();
    composer->failingTicks = {1};
    // The first event renders tick 0 and the second meets the failure at tick 1, so only packet 0
    // exists and the reported elapsed time is still 0.
    nextEvents(1);
    nextEvents(1);
    EXPECT_EQ(packetTicks(), std::vector<std::int64_t>{0});
    EXPECT_NEAR(lastStatus().elapsed, 0.0, 1e-12);
    nextEvents(7);
    // The error reaches the status with the next periodic report, not at the moment of the
    // failure.
    EXPECT_EQ(lastStatus().lastError, "Video buffer pool unavailable");
    EXPECT_GT(lastStatus().elapsed, 1.0 / 30) << "elapsed advances through a failed tick";
}

TEST_F(EngineCallbacksTest, AFailedLocalInsetCameraLosesItsFramesAtOnce) {
    struct Case {
        CameraSlot slot;
        ProgramInputs inputs;
        bool keepsFrame;
    };
    // Only a local camera in slot two or three loses its picture. The same slot fed by a "lan:"
    // device keeps it, and so does slot one.
    const Case cases[] = {
        {CameraSlot::two, {.secondaryVideo = "cam2"}, false},
        {CameraSlot::three, {.thirdVideo = "cam3"}, false},
        {CameraSlot::three, {.thirdVideo = "lan:phone"}, true},
        {CameraSlot::one, {.video = "cam1"}, true},
    };
    for (const Case& c : cases) {
        build();
        start(c.inputs);
        // The cameras' captures sit at 0, 2 and 3 in the list, so the slot number can't serve as
        // the index.
        FakeCapture& capture = *captures.at(c.slot == CameraSlot::one   ? 0
                                            : c.slot == CameraSlot::two ? 2
                                                                        : 3);
        const ProgramFrameStore& preview = engine->cameraPreviews()[CameraSlots::index(c.slot)];
        const FrameRef picture = frame();
        capture.callbacks_.onVideo(picture, frameTime(1));
        renderThrough(1);
        // Without a picture in the preview beforehand, its absence after the failure would prove
        // nothing.
        ASSERT_EQ(preview.latest(), picture);
        capture.callbacks_.onStatus("video", false, "Device cannot be opened");
        nextEvents(1);
        EXPECT_EQ(preview.latest() == picture, c.keepsFrame) << CameraSlots::title(c.slot);
    }
}

TEST_F(EngineCallbacksTest, CaptureStatusLinesReachTheirSlots) {
    start({.video = "cam",
           .audio = "mic",
           .ambient = "amb",
           .secondaryVideo = "usb2",
           .thirdVideo = "lan:phone"});
    const std::size_t reports = statuses.size();

    // Formats come before the status lines because a format sends no report of its own; it is seen
    // in the report that the next line triggers.
    secondary().callbacks_.onVideoFormat("1920x1080 · 60 fps");
    secondary().callbacks_.onStatus("video", false, "Device cannot be opened");
    secondary().callbacks_.onStatus("audio", false, "ignored");
    third().callbacks_.onVideoFormat("1280x720");
    third().callbacks_.onStatus("video", false, "Camera disconnected — retrying");
    primary().callbacks_.onVideoFormat("640x480");
    primary().callbacks_.onStatus("video", false, "Disconnected — waiting for selected device");
    primary().callbacks_.onStatus("audio", true, "Microphone ready");
    ambient().callbacks_.onStatus("video", false, "ignored");
    ambient().callbacks_.onStatus("audio", false, "Unsupported PCM format — select another input");

    // Seven status lines were sent. The secondary's audio line and the ambient's video line are
    // ignored, which leaves five; the three format calls add none.
    EXPECT_EQ(statuses.size(), reports + 5) << "one report per line that was used";
    const EngineStatus& status = lastStatus();
    // Slot two's state is kept twice, in the fields named secondary and in its signal, and both
    // have to agree.
    EXPECT_EQ(status.secondaryCamera, "Device cannot be opened");
    EXPECT_EQ(status.signal(CameraSlot::two).message, "Device cannot be opened");
    EXPECT_EQ(status.secondaryFormat, "1920x1080 · 60 fps");
    EXPECT_EQ(status.signal(CameraSlot::two).format, "1920x1080 · 60 fps");
    EXPECT_FALSE(status.secondaryHealthy);
    EXPECT_FALSE(status.pipOnAir);
    EXPECT_EQ(status.signal(CameraSlot::three).message, "Camera disconnected — retrying");
    EXPECT_EQ(status.signal(CameraSlot::three).format, "1280x720");
    EXPECT_EQ(status.signal(CameraSlot::one).message, "Disconnected — waiting for selected device");
    EXPECT_EQ(status.signal(CameraSlot::one).format, "640x480");
    EXPECT_EQ(status.audio, "Microphone ready");
    EXPECT_TRUE(status.audioHealthy);
    EXPECT_EQ(status.ambient, "Unsupported PCM format — select another input");
    EXPECT_FALSE(status.ambientHealthy);
}

TEST_F(EngineCallbacksTest, ReplayBufferStatusHopsOntoTheMediaExecutor) {
    start();
    ReplayStatus buffer;
    buffer.bufferedSeconds = 4.5;
    buffer.capturing = true;
    buffer.clipURL = "/tmp/Replays/Replay-1.mov";
    buffer.clipDuration = 5.0;
    buffer.capturedOptions =
        ReplayOptions{ReplayOptions::Duration::five, ReplayOptions::Speed::full};
    // Counted before the callback, so the two checks below can separate the call itself from the
    // queued work that applies it.
    const std::size_t reports = statuses.size();
    replay->onStatus(buffer);
    EXPECT_EQ(statuses.size(), reports) << "nothing changes off the media executor";
    executor->runUntilIdle();
    ASSERT_EQ(statuses.size(), reports + 1);
    EXPECT_EQ(lastStatus().replay.bufferedSeconds, 4.5);
    EXPECT_TRUE(lastStatus().replay.capturing);
    EXPECT_EQ(lastStatus().replay.clipURL, buffer.clipURL);
    EXPECT_EQ(lastStatus().replay.clipDuration, 5.0);

    ReplayStatus errorOnly;
    // Names the same clip but leaves its duration unset; taking the clip over again would wipe out
    // the 5.0.
    errorOnly.error = "Replay is still warming up. Try Capture again in a moment.";
    errorOnly.clipURL = buffer.clipURL;
    replay->onStatus(errorOnly);
    executor->runUntilIdle();
    EXPECT_EQ(lastStatus().replay.error, errorOnly.error);
    EXPECT_EQ(lastStatus().replay.clipDuration, 5.0) << "the same clip is not taken over again";
    // An empty status carries neither an error nor a clip, and the engine has to read that as
    // nothing new, not as an order to clear them.
    replay->onStatus(ReplayStatus{});
    executor->runUntilIdle();
    EXPECT_EQ(lastStatus().replay.error, errorOnly.error) << "no error keeps the message";
    EXPECT_EQ(lastStatus().replay.clipURL, buffer.clipURL);

    stopAndWait();
    EXPECT_EQ(replay->suspends, 1);
    start();
    // One reset for each start, both with true.
    EXPECT_EQ(replay->resets, (std::vector<bool>{true, true}));
    EXPECT_EQ(lastStatus().replay.clipURL, buffer.clipURL) << "the loaded clip survives";
    EXPECT_EQ(lastStatus().replay.clipDuration, 5.0);
    EXPECT_EQ(lastStatus().replay.capturedOptions, buffer.capturedOptions);
    // The restart splits the replay state: the clip with its duration and options stays, while
    // buffered seconds, the capturing flag and the error begin afresh.
    EXPECT_EQ(lastStatus().replay.bufferedSeconds, 0.0) << "the buffer starts empty";
    EXPECT_FALSE(lastStatus().replay.capturing);
    EXPECT_FALSE(lastStatus().replay.error);
}

}  // namespace
}  // namespace quelvo
