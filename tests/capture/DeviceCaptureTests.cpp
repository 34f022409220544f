/*
 * Drives a whole DeviceCapture against scripted V4L2 devices, a fake audio input and fake phone
 * cameras, and checks what it reports to a recorder. Choosing inputs queues work on two manual
 * executors, media and control, which run when a helper pumps them, so assertions come after the
 * pumping. Frames pushed into the scripted devices pass through a driver thread and have to be
 * awaited in real time. Audio buffers and phone-camera callbacks start on the test's own thread,
 * and settling the executors is enough for them.
 */
#include "capture/DeviceCapture.hpp"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <cmath>
#include <limits>

#include "capture/CaptureFakes.hpp"
#include "capture/CaptureRecorder.hpp"
#include "peers/RecordedV4l2Io.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/V4l2VideoDirectory.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// A node joins the identifier a choice is stored under, the name shown in the status line, and the
// path that is opened.
const VideoDeviceNode webcam{{"v4l2:serial:Webcam_ABC123:0", "USB HD Webcam"}, "/dev/video0"};
const VideoDeviceNode card{{"v4l2:path:pci-0000:00:14.0-usb-0:2:1.0:0", "USB3 HDMI Capture"},
                           "/dev/video2"};
const VideoDeviceNode card3060{{"v4l2:serial:HDMI_3060:0", "HDMI Capture 30/60"}, "/dev/video4"};
const VideoDeviceNode sdiCard{{"v4l2:path:pci-0000:03:00.0:0", "SDI Capture"}, "/dev/video6"};
const VideoDeviceNode stepwiseCard{{"v4l2:path:pci-0000:04:00.0:0", "Stepwise Capture"},
                                   "/dev/video8"};

const StatusLine disconnected{"video", false, "Disconnected — waiting for selected device"};

// Packs samples in the format the capture accepts: 48 kHz, two channels, 32-bit float. 960 samples
// are 480 sample frames, or 10 ms.
CapturedAudioBuffer programAudio(std::vector<float> samples) {
    CapturedAudioBuffer buffer{48000, 2, 32, true, true, {}};
    buffer.bytes.resize(samples.size() * sizeof(float));
    std::memcpy(buffer.bytes.data(), samples.data(), buffer.bytes.size());
    return buffer;
}

std::vector<std::uint8_t> filledFrame(std::size_t size, std::uint8_t value) {
    return std::vector<std::uint8_t>(size, value);
}

// YUYV takes two bytes per pixel, so a row is 3840 bytes and a frame 4,147,200.
constexpr std::size_t yuyv1080 = 1920 * 1080 * 2;

class DeviceCaptureTest : public ::testing::Test {
  protected:
    DeviceCaptureTest() {
        io.addDevice(webcam.devnode, "uvc-webcam");
        io.addDevice(card.devnode, "hdmi-capture-card");
        io.addDevice(card3060.devnode, "hdmi-card-30-60");
        io.addDevice(sdiCard.devnode, "sdi-card-interlaced");
        io.addDevice(stepwiseCard.devnode, "stepwise-card");
        io.addDevice("/dev/video9", "uvc-webcam");  // present, but never enumerated
        // A device can be chosen only once it is plugged into the lister; adding it to io just
        // makes its path openable.
        for (const auto& node : {webcam, card, card3060, sdiCard, stepwiseCard}) lister.plug(node);
        capture =
            std::make_unique<DeviceCapture>(media, control, CapturePlatform{video, audio, cameras});
        recorder.attach(*capture);
    }

    ~DeviceCaptureTest() override {
        // The capture goes first, then the executors are drained, so that work it left queued runs
        // while the fakes and the recorder still exist.
        capture.reset();
        settle();
    }

    void settle() {
        // Work on one executor can post to the other, so both are pumped until a pass runs
        // nothing. C++ does not fix which operand of the sum runs first, and the repetition makes
        // that irrelevant.
        while (control.runUntilIdle() + media.runUntilIdle() > 0) {
        }
    }

    // With force set, an unchanged choice is configured again; without it a running session is
    // left alone.
    void select(const std::string& videoID, const std::string& audioID,
                VideoInputMode mode = VideoInputMode::automatic, bool force = false) {
        capture->select(videoID, audioID, mode, force);
        settle();
    }

    double now() const { return toSeconds(media.now()); }

    // Waits on real time for the driver thread's frames to reach the media executor.
    bool awaitVideo(std::size_t count) {
        // The count covers the whole test, not the frames since the last call: after one frame,
        // wait for 2 to get the next. Assert the result before indexing the list.
        return media.runUntil([&] { return recorder.video.size() >= count; }, 5s);
    }

    bool awaitStatus(const StatusLine& line) {
        return media.runUntil(
            [&] {
                // media.runUntil pumps the media executor; the control executor has to be pumped
                // here, or a status that passes through it would not arrive.
                control.runUntilIdle();
                // Matches a status reported at any time so far, so this cannot wait for a second
                // report of the same line.
                return recorder.sawStatus(line);
            },
            5s);
    }

    // Searches from the newest entry. If nothing of that kind was reported, the empty line
    // returned has no kind and so fails a comparison with a real status.
    StatusLine lastStatus(const std::string& kind) const {
        for (auto it = recorder.statuses.rbegin(); it != recorder.statuses.rend(); ++it) {
            if (it->kind == kind) return *it;
        }
        return {};
    }

    ManualExecutor media;
    ManualExecutor control;
    // Declared before the lister and the video directory, which are built on it.
    RecordedV4l2Io io;
    FixtureLister lister{io};
    V4l2VideoDirectory video{io, lister};
    FakeAudioDirectory audio;
    FakeLocalCameras cameras;
    CaptureRecorder recorder;
    // Declared last because it uses the members above. The destructor resets it explicitly, before
    // the final pumping.
    std::unique_ptr<DeviceCapture> capture;
};

TEST_F(DeviceCaptureTest, StartsTheChosenDevicesAndReportsEmptyChoices) {
    select(webcam.device.id, "mic-1");

    EXPECT_TRUE(recorder.sawStatus({"video", true, "USB HD Webcam"}));
    EXPECT_TRUE(recorder.sawStatus({"audio", true, "Booth Mic"}));
    EXPECT_EQ(recorder.videoResets, 1);
    EXPECT_EQ(recorder.audioResets, 1);
    // Starting a session sends one empty format line, which clears the text until the first frame
    // arrives.
    EXPECT_EQ(recorder.formatLines, std::vector<std::string>{""});
    EXPECT_EQ(io.openHandles(webcam.devnode), 1);

    // An empty identifier is a choice of its own: it closes the device and reports a fixed text
    // with ok set to false, unlike a missing device, which is waited for.
    select("", "");

    EXPECT_EQ(lastStatus("video"), (StatusLine{"video", false, "Test slate"}));
    EXPECT_EQ(lastStatus("audio"), (StatusLine{"audio", false, "No input selected"}));
    EXPECT_EQ(io.openHandles(webcam.devnode), 0);
    EXPECT_FALSE(audio.hasRunningDevice());
}

// Runs the search for each device and mode, then reads back what was applied to the device. A mode
// without a match must fail with its title in the message, and not fall back to a near rate.
TEST_F(DeviceCaptureTest, ModeSearchPicksTheFirstProgressiveFormatWithTheRate) {
    struct Case {
        VideoDeviceNode node;
        VideoInputMode mode;
        const char* fourcc;  // "" when no format qualifies
        int width;
        // Seconds per frame, so 59.94 is 1001/60000. Empty means that no interval was set on the
        // device.
        std::optional<v4l2_fract> interval;
    };
    const Case cases[] = {
        // 1280x720 MJPEG at 30 beats YUYV at 10; the device keeps its own rate.
        {webcam, VideoInputMode::automatic, "MJPG", 1280, std::nullopt},
        {webcam, VideoInputMode::hd1080p30, "MJPG", 1920, v4l2_fract{1, 30}},
        {webcam, VideoInputMode::hd1080p60, "", 0, std::nullopt},
        {card, VideoInputMode::hd1080p60, "MJPG", 1920, v4l2_fract{1, 60}},
        {card, VideoInputMode::hd1080p5994, "NV12", 1920, v4l2_fract{1001, 60000}},
        {card, VideoInputMode::hd1080p50, "MJPG", 1920, v4l2_fract{1, 50}},
        {card, VideoInputMode::hd1080p2997, "NV12", 1920, v4l2_fract{1001, 30000}},
        {card3060, VideoInputMode::hd1080p5994, "", 0, std::nullopt},
        {card3060, VideoInputMode::hd1080p30, "YUYV", 1920, v4l2_fract{1, 30}},
        // The interlaced 1080 at 59.94 never matches.
        {sdiCard, VideoInputMode::hd1080p5994, "", 0, std::nullopt},
        {sdiCard, VideoInputMode::hd1080p2997, "NV12", 1920, v4l2_fract{1001, 30000}},
        // A continuous range of 59.9401 to 59.9401 holds 59.94006; a discrete 29.97 holds 29.97003.
        {stepwiseCard, VideoInputMode::hd1080p5994, "YUYV", 1920, v4l2_fract{1001, 60000}},
        {stepwiseCard, VideoInputMode::hd1080p2997, "NV12", 1920, v4l2_fract{1001, 30000}},
        {stepwiseCard, VideoInputMode::hd1080p60, "", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node.device.name + " " + std::string(rawValue(c.mode)));
        select(c.node.device.id, "", c.mode);
        if (std::string(c.fourcc).empty()) {
            EXPECT_EQ(lastStatus("video"),
                      (StatusLine{"video", false,
                                  "This device does not support " + std::string(title(c.mode)) +
                                      ". Match the source's HDMI format."}));
            // A refused mode must not leave the device open, or other applications would find it
            // busy.
            EXPECT_EQ(io.openHandles(c.node.devnode), 0);
        } else {
            EXPECT_EQ(lastStatus("video"), (StatusLine{"video", true, c.node.device.name}));
            const auto applied = io.applied(c.node.devnode);
            EXPECT_EQ(applied.fourcc, fourccOf(c.fourcc));
            EXPECT_EQ(applied.width, static_cast<std::uint32_t>(c.width));
            // Stops the test before an empty interval is dereferenced below.
            ASSERT_EQ(applied.interval.has_value(), c.interval.has_value());
            if (c.interval) {
                EXPECT_EQ(applied.interval->numerator, c.interval->numerator);
                EXPECT_EQ(applied.interval->denominator, c.interval->denominator);
            }
        }
        // Clears the choice, so the next row starts from a closed device and cannot pass on a
        // status left by this one.
        select("", "");
    }
}

// Ten frames through four buffers mean that buffers are filled more than once. A frame that still
// pointed into driver memory would then show the fill value of a later one.
TEST_F(DeviceCaptureTest, EachDriverBufferIsCopiedOutAndQueuedAgainAtOnce) {
    select(card3060.device.id, "", VideoInputMode::hd1080p30);
    for (std::uint8_t i = 0; i < 10; ++i)
        io.pushFrame(card3060.devnode, filledFrame(yuyv1080, i), now());

    ASSERT_TRUE(awaitVideo(10));

    // Ten frames through four driver buffers, each still holding its own bytes.
    for (std::uint8_t i = 0; i < 10; ++i) {
        const auto& frame = recorder.video[i].frame;
        EXPECT_EQ(frame.format, CapturePixelFormat::yuyv);
        EXPECT_EQ(frame.width, 1920);
        EXPECT_EQ(frame.stride, 3840);
        ASSERT_EQ(frame.bytes->size(), yuyv1080);
        EXPECT_EQ(frame.bytes->front(), i);
        EXPECT_EQ(frame.bytes->back(), i);
    }
    // All four buffers are back with the driver; one kept out per frame would soon stall the
    // stream.
    EXPECT_EQ(io.queuedBuffers(card3060.devnode), 4);
}

TEST_F(DeviceCaptureTest, FormatLineOnTheFirstFrameThenAtMostOncePerSecond) {
    select(card3060.device.id, "", VideoInputMode::hd1080p30);
    // The count is the total expected so far. Waiting after each push makes the frame arrive at
    // the current manual time, before the clock is advanced.
    auto frameAt = [&](double captureTime, std::size_t count) {
        io.pushFrame(card3060.devnode, filledFrame(yuyv1080, 0), captureTime);
        return awaitVideo(count);
    };

    ASSERT_TRUE(frameAt(now(), 1));
    // Frames 2 and 3 arrive 500 ms and 999 ms after the first line and print nothing. Frame 4
    // arrives at exactly 1000 ms and prints, and its count includes the two silent frames.
    media.advance(500ms);
    ASSERT_TRUE(frameAt(now(), 2));
    media.advance(499ms);
    ASSERT_TRUE(frameAt(now(), 3));
    media.advance(1ms);
    ASSERT_TRUE(frameAt(now(), 4));

    EXPECT_EQ(recorder.formatLines,
              (std::vector<std::string>{"", "1920×1080 · 1 frames", "1920×1080 · 4 frames"}));
    EXPECT_DOUBLE_EQ(recorder.video[3].time, now());

    // Timestamps of another clock are re-anchored to their arrival and the line says so.
    media.advance(1s);
    // A full second has passed since the line for frame 4, so this frame is due to print one.
    ASSERT_TRUE(frameAt(50.0, 5));
    EXPECT_DOUBLE_EQ(recorder.video[4].time, now());
    EXPECT_EQ(recorder.formatLines.back(), "1920×1080 · 5 frames · external clock aligned");
}

TEST_F(DeviceCaptureTest, TimestampsThatRunBackAreReanchoredToTheirArrival) {
    select(card3060.device.id, "", VideoInputMode::hd1080p30);
    const double start = now();
    // The manual clock stands still, so every frame arrives at start. The second frame is 0.033 s
    // early, within the limit of 0.5 s, and keeps its time. The third moves the offset to 1.0 s
    // and the fourth, 1.5 s further back, to 2.5 s; both come out as start.
    const double times[] = {start, start + 0.033, start - 1.0, start - 2.5};
    for (double time : times) io.pushFrame(card3060.devnode, filledFrame(yuyv1080, 0), time);
    ASSERT_TRUE(awaitVideo(4));

    EXPECT_DOUBLE_EQ(recorder.video[1].time, start + 0.033);
    // Back by 1.033 s: a jump, so the frame takes its receive time.
    EXPECT_DOUBLE_EQ(recorder.video[2].time, start);
    // Then back by 1.5 s more from the new anchor.
    EXPECT_DOUBLE_EQ(recorder.video[3].time, start);
}

// Video and audio share one report of a bad clock: whichever fails first uses it up, and
// configuring video again allows another.
TEST_F(DeviceCaptureTest, ClockFailuresAreReportedOnceForBothSidesUntilVideoIsReconfigured) {
    select(card3060.device.id, "mic-1", VideoInputMode::hd1080p30);
    const StatusLine noClock{"video", false,
                             "Frames arrived, but the capture clock is unavailable"};
    const StatusLine badAudioTime{"audio", false, "Frames arrived with invalid capture timestamps"};

    // Two frames without a timestamp show that the second one stays silent.
    io.pushFrame(card3060.devnode, filledFrame(yuyv1080, 0), std::nullopt);
    io.pushFrame(card3060.devnode, filledFrame(yuyv1080, 0), std::nullopt);
    ASSERT_TRUE(awaitStatus(noClock));
    // awaitStatus returns on the first report, so this lets the driver side finish with its
    // buffers before the statuses are counted.
    media.runUntil([&] { return io.queuedBuffers(card3060.devnode) == 4; }, 2s);
    // The samples are valid, so the NaN time is the one reason to reject this block. It is dropped
    // without a report, because the video side has already made it.
    audio.deliver(programAudio(std::vector<float>(960, 0.1f)), std::nan(""));
    settle();

    EXPECT_TRUE(recorder.video.empty());
    EXPECT_TRUE(recorder.audio.empty());
    EXPECT_EQ(std::count(recorder.statuses.begin(), recorder.statuses.end(), noClock), 1);
    EXPECT_FALSE(recorder.sawStatus(badAudioTime));

    // The choice is the same, so force is needed to configure video again; the next bad audio time
    // is then reported.
    select(card3060.device.id, "mic-1", VideoInputMode::hd1080p30, true);
    audio.deliver(programAudio(std::vector<float>(960, 0.1f)),
                  std::numeric_limits<double>::infinity());
    settle();
    EXPECT_TRUE(recorder.sawStatus(badAudioTime));
}

TEST_F(DeviceCaptureTest, AudioInAnotherFormatIsReportedOnceUntilAReadableBlockArrives) {
    select("", "mic-1");
    const StatusLine unsupported{"audio", false, "Unsupported PCM format — select another input"};
    auto countUnsupported = [&] {
        return std::count(recorder.statuses.begin(), recorder.statuses.end(), unsupported);
    };
    // The first four rows hold 10 ms of data in the size their own format needs, such as 441
    // frames of 8 bytes for 44.1 kHz, so it is the declared format that rejects them. In the
    // fifth, 12 bytes are one and a half frames of 8 bytes, and the last is empty.
    const CapturedAudioBuffer foreign[] = {
        {44100, 2, 32, true, true, std::vector<std::uint8_t>(3528)},
        {48000, 1, 32, true, true, std::vector<std::uint8_t>(1920)},
        {48000, 2, 16, false, true, std::vector<std::uint8_t>(1920)},
        {48000, 2, 32, true, false, std::vector<std::uint8_t>(3840)},
        // Declared as the program's format, but not a whole number of sample frames.
        {48000, 2, 32, true, true, std::vector<std::uint8_t>(12)},
        {48000, 2, 32, true, true, {}},
    };
    for (const auto& buffer : foreign) audio.deliver(buffer, now());
    settle();
    EXPECT_EQ(countUnsupported(), 1);
    EXPECT_TRUE(recorder.audio.empty());

    // Two sample frames in the right format get through and allow the next unsupported block to be
    // reported again.
    audio.deliver(programAudio({0.25f, -0.25f, 0.5f, -0.5f}), now() - 0.02);
    settle();
    ASSERT_EQ(recorder.audio.size(), 1u);
    EXPECT_EQ(recorder.audio[0].samples, (std::vector<float>{0.25f, -0.25f, 0.5f, -0.5f}));
    // A time 20 ms before arrival is within the limits and is kept.
    EXPECT_DOUBLE_EQ(recorder.audio[0].time, now() - 0.02);

    audio.deliver(foreign[0], now());
    settle();
    EXPECT_EQ(countUnsupported(), 2);
}

TEST_F(DeviceCaptureTest, ABusyOrRefusedDeviceIsReportedAndTheSameChoiceRetries) {
    struct Case {
        unsigned long request;  // 0: the open itself
        int error;
        const char* message;
    };
    // The failing step matters as well as the error: EBUSY from the open or from setting the
    // format means another application has the device, while EBUSY from starting the stream gives
    // the general start message.
    const Case cases[] = {
        {VIDIOC_S_FMT, EBUSY, "Device is in use by another application"},
        {0, EBUSY, "Device is in use by another application"},
        {0, EACCES, "Permission to use this device was denied"},
        {VIDIOC_S_PARM, EIO, "Device cannot be opened (Input/output error)"},
        {VIDIOC_STREAMON, EBUSY, "Could not start device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        io.failNext(card.devnode, c.request, c.error);
        select(card.device.id, "", VideoInputMode::hd1080p60);
        EXPECT_EQ(lastStatus("video"), (StatusLine{"video", false, c.message}));

        // The choice is unchanged and not forced. It is tried again because the failed start left
        // no session running, and the injected error was used up by the first attempt.
        select(card.device.id, "", VideoInputMode::hd1080p60);
        EXPECT_EQ(lastStatus("video"), (StatusLine{"video", true, "USB3 HDMI Capture"}));
        // Ends the running session, so that the next row opens the device again and meets its own
        // error.
        select("", "");
    }
}

// The device opens, but offers no pixel format that can be converted. The message differs from the
// one for an unsupported mode, and the handle must be closed again.
TEST_F(DeviceCaptureTest, ACameraWithoutAFormatTheProgramConvertsIsRefused) {
    const VideoDeviceNode h264Camera{{"v4l2:serial:Conference_1:0", "H.264 Conference Camera"},
                                     "/dev/video10"};
    io.addDevice(h264Camera.devnode, "h264-only-camera");
    lister.plug(h264Camera);
    select(h264Camera.device.id, "");
    EXPECT_EQ(lastStatus("video"), (StatusLine{"video", false, "Capture output unavailable"}));
    EXPECT_EQ(io.openHandles(h264Camera.devnode), 0);
}

TEST_F(DeviceCaptureTest, AnUnplugMidStreamIsReportedAndAReplugStartsAgain) {
    select(webcam.device.id, "");
    // In automatic mode this webcam delivers MJPG, a compressed format without a fixed frame size,
    // so 1000 bytes will do.
    io.pushFrame(webcam.devnode, filledFrame(1000, 1), now());
    ASSERT_TRUE(awaitVideo(1));

    // The driver fails the stream at once; udev's notification follows.
    io.unplug(webcam.devnode);
    // Waiting here before udev's notice is sent fixes the order: the stream error is reported
    // first, then the waiting text replaces it.
    ASSERT_TRUE(awaitStatus({"video", false, "Capture interrupted — reconnect source"}));
    lister.unplug(webcam.device.id);
    ASSERT_TRUE(awaitStatus(disconnected));
    EXPECT_EQ(io.openHandles(webcam.devnode), 0);

    // No new choice is made. The capture keeps the chosen identifier and starts by itself when a
    // device with that identifier returns.
    lister.plug(webcam);
    settle();
    EXPECT_EQ(lastStatus("video"), (StatusLine{"video", true, "USB HD Webcam"}));
    io.pushFrame(webcam.devnode, filledFrame(1000, 2), now());
    ASSERT_TRUE(awaitVideo(2));
    // The fill value 2 shows that this frame came from the stream after the replug.
    EXPECT_EQ(recorder.video[1].frame.bytes->front(), 2);
}

TEST_F(DeviceCaptureTest, IdentifiersAreResolvedOnlyAgainstEnumeratedDevices) {
    // The first entry is a path that io can open, but the lister does not know it. Using a stored
    // choice as a path would open it, so the handle count below must stay 0.
    for (const char* stale : {"/dev/video9", "v4l2:serial:Webcam_GONE:0", "../../dev/video9"}) {
        SCOPED_TRACE(stale);
        select(stale, "usb-mic-gone");
        EXPECT_EQ(lastStatus("video"), disconnected);
        EXPECT_EQ(lastStatus("audio"),
                  (StatusLine{"audio", false, "Disconnected — waiting for selected device"}));
    }
    EXPECT_EQ(io.openHandles("/dev/video9"), 0);
}

TEST_F(DeviceCaptureTest, AMissingDeviceStartsByItselfWhenPluggedIn) {
    lister.unplug(webcam.device.id);
    // The choice is kept although the device is absent; that is what lets the later plug start it.
    select(webcam.device.id, "");
    EXPECT_EQ(lastStatus("video"), disconnected);

    lister.plug(webcam);
    settle();
    EXPECT_EQ(lastStatus("video"), (StatusLine{"video", true, "USB HD Webcam"}));
}

TEST_F(DeviceCaptureTest, AnUnchangedChoiceLeavesARunningSessionAloneAndRestartsAStoppedOne) {
    select(webcam.device.id, "mic-1");
    const auto statusCount = recorder.statuses.size();
    select(webcam.device.id, "mic-1");
    // Not even a status is repeated, so choosing the same inputs again causes no visible
    // interruption.
    EXPECT_EQ(recorder.statuses.size(), statusCount);
    EXPECT_EQ(recorder.videoResets, 1);
    EXPECT_EQ(recorder.audioResets, 1);

    // A runtime error ends the stream; the session is not restarted by it.
    io.failNext(webcam.devnode, VIDIOC_DQBUF, EIO);
    // The pushed frame gives the stream something to dequeue, and that is the call set to fail.
    io.pushFrame(webcam.devnode, filledFrame(1000, 1), now());
    ASSERT_TRUE(awaitStatus({"video", false, "Capture device failed (Input/output error)"}));
    EXPECT_EQ(recorder.videoResets, 1);

    select(webcam.device.id, "mic-1");
    // Video and audio are judged separately: the stopped video session starts again, while the
    // audio session that is still running is not reset.
    EXPECT_EQ(recorder.videoResets, 2);
    EXPECT_EQ(recorder.audioResets, 1);
    EXPECT_EQ(lastStatus("video"), (StatusLine{"video", true, "USB HD Webcam"}));
}

TEST_F(DeviceCaptureTest, QuickSuccessiveChoicesStartOnlyTheLatest) {
    // Both choices are made before any executor runs, so the first is already out of date when its
    // work comes up and its device must not be started.
    capture->select(webcam.device.id, "", VideoInputMode::automatic, false);
    capture->select(card.device.id, "", VideoInputMode::hd1080p60, false);
    settle();

    EXPECT_FALSE(recorder.sawStatus({"video", true, "USB HD Webcam"}));
    EXPECT_TRUE(recorder.sawStatus({"video", true, "USB3 HDMI Capture"}));
    EXPECT_EQ(io.openHandles(webcam.devnode), 0);
}

TEST_F(DeviceCaptureTest, PhoneCamerasGoToTheReceiverAndLateCallbacksOfAnOldOneAreDropped) {
    // Identifiers with the "lan:" prefix go to the phone-camera registry, and an unknown one asks
    // for pairing instead of waiting for a plug.
    select("lan:unknown", "");
    EXPECT_EQ(lastStatus("video"),
              (StatusLine{"video", false, "Pair this local camera again in Nearby Cameras"}));

    select("lan:bleachers", "");
    ASSERT_EQ(cameras.connections.size(), 1u);
    // A copy, because the second connection below can move the elements of the list, and these
    // handlers are called after that.
    auto first = cameras.connections[0];
    first.onStatus(true, "Connected — waiting for camera video");
    // BGRA takes four bytes per pixel, so a row of 1280 pixels is 5120 bytes.
    CapturedVideoFrame picture{CapturePixelFormat::bgra, 1280, 720, 5120,
                               std::make_shared<const std::vector<std::uint8_t>>(1280 * 720 * 4)};
    first.onFrame(picture, 1234.5);
    settle();
    EXPECT_EQ(lastStatus("video"),
              (StatusLine{"video", true, "Connected — waiting for camera video"}));
    ASSERT_EQ(recorder.video.size(), 1u);
    // The receiver's time reaches the recorder unchanged.
    EXPECT_DOUBLE_EQ(recorder.video[0].time, 1234.5);
    EXPECT_EQ(recorder.formatLines.back(), "1280×720 · Local network");

    // The receiver reconnects by itself: an unchanged choice does not rebuild it.
    select("lan:bleachers", "");
    EXPECT_EQ(cameras.connections.size(), 1u);

    select("lan:bleachers", "", VideoInputMode::automatic, true);
    ASSERT_EQ(cameras.connections.size(), 2u);
    EXPECT_TRUE(*first.stopped);
    // The old receiver has been stopped, but its handlers can still be called, as a thread that
    // was already running would do. The frame and the status must both be dropped, or they would
    // mix with the new connection.
    first.onFrame(picture, 1235.0);
    first.onStatus(false, "Camera disconnected — retrying");
    settle();
    EXPECT_EQ(recorder.video.size(), 1u);
    EXPECT_NE(lastStatus("video").message, "Camera disconnected — retrying");
}

TEST_F(DeviceCaptureTest, StopReleasesEverythingAndCompletesOnTheMediaExecutor) {
    select("lan:bleachers", "mic-1");
    bool completed = false;
    capture->stop([&] {
        // Runs when the completion is called, so it checks the executor at that moment and not the
        // one that called stop.
        EXPECT_TRUE(media.isCurrent());
        completed = true;
    });
    settle();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(*cameras.connections[0].stopped);
    EXPECT_FALSE(audio.hasRunningDevice());

    select(card.device.id, "", VideoInputMode::hd1080p60);
    // A stop without a completion is allowed.
    capture->stop(nullptr);
    settle();
    EXPECT_EQ(io.openHandles(card.devnode), 0);
    // The connection from the first half of the test is still held by the fake, so this is a frame
    // that arrives after a stop, and it must not be recorded.
    cameras.connections[0].onFrame({}, 1.0);
    settle();
    EXPECT_TRUE(recorder.video.empty());
}

TEST_F(DeviceCaptureTest, ADestroyedCaptureDropsItsQueuedWorkAndStillCompletesAStop) {
    capture->select(card.device.id, "mic-1", VideoInputMode::hd1080p60, false);
    bool completed = false;
    capture->stop([&] { completed = true; });
    // Nothing has been pumped yet, so both the choice and the stop are still queued. The queued
    // choice must then do nothing, not even open the device, while the completion of the stop must
    // still run for a caller that waits on it.
    capture.reset();
    settle();
    EXPECT_TRUE(recorder.statuses.empty());
    EXPECT_TRUE(completed);
    EXPECT_EQ(io.openHandles(card.devnode), 0);
}

TEST_F(DeviceCaptureTest, ListsDevicesInTheOrderThePlatformEnumeratesThem) {
    CapturePlatform platform{video, audio, cameras};
    const auto videoDevices = DeviceCapture::devices(platform, CaptureMediaType::video);
    // The five plugged nodes; "/dev/video9" can be opened but is not enumerated, so it is not
    // listed.
    ASSERT_EQ(videoDevices.size(), 5u);
    EXPECT_EQ(videoDevices[0], webcam.device);
    EXPECT_EQ(videoDevices[1], card.device);
    EXPECT_EQ(DeviceCapture::devices(platform, CaptureMediaType::audio),
              (std::vector<CaptureDevice>{{"mic-1", "Booth Mic"}}));
}

}  // namespace
}  // namespace quelvo
