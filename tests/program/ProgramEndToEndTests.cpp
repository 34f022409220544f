/*
 * Runs the assembled engine from its inputs to its outputs. One test records and publishes thirty
 * seconds at once, with real encoders and a local RTMP server, then compares the engine's own
 * counts with what the media files hold. The other feeds frames from a camera made by hand and
 * waits for them to reach the air and the preview. Engine and publisher report their state through
 * callbacks, and the tests wait on the stored states with time limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/EngineAssembly.hpp"
#include "outputs/AacEncoderFactory.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/ProgramPublisher.hpp"
#include "outputs/RecordingManifest.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/EngineStatusWatch.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/QuietMachine.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo {
namespace {

using peers::IdlePublisher;
using peers::IdleReplayBuffer;
using peers::NoClips;
using peers::NoDevices;
using peers::NoImports;
using peers::NoLocalCameras;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One camera whose frames the test hands in.
class HandheldCamera final : public VideoCaptureDevice {
  public:
    explicit HandheldCamera(std::function<void(VideoFrameHandler)> started)
        : started_(std::move(started)) {}
    const std::string& name() const override { return name_; }
    const std::vector<VideoCaptureFormat>& formats() const override { return formats_; }
    void configure(const VideoCaptureFormat&, std::optional<FrameDuration>) override {}
    bool start(VideoFrameHandler onFrame, InterruptionHandler) override {
        // Starting only hands the engine's frame handler to the test; no frame flows until the
        // test calls it.
        started_(std::move(onFrame));
        return true;
    }
    bool running() const override { return true; }

  private:
    std::string name_ = "Handheld";
    std::vector<VideoCaptureFormat> formats_{
        {CapturePixelFormat::bgra, 1920, 1080, false, {{30, 30}}}};
    std::function<void(VideoFrameHandler)> started_;
};

// Offers the one handheld camera and keeps the handler the engine gave it. The camera's callback
// refers back to this object, so it has to outlive the engine; the test declares it first for that
// reason. The mutex guards onFrame, which is set from whichever thread starts the camera.
class HandheldCameras final : public VideoCaptureDirectory {
  public:
    std::vector<CaptureDevice> devices() override { return {{"handheld", "Handheld"}}; }
    std::unique_ptr<VideoCaptureDevice> open(const std::string& id) override {
        if (id != "handheld") return nullptr;
        return std::make_unique<HandheldCamera>([this](VideoFrameHandler handler) {
            std::lock_guard lock(mutex);
            onFrame = std::move(handler);
            started.notify_all();
        });
    }
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler) override { return nullptr; }

    std::mutex mutex;
    std::condition_variable started;
    VideoFrameHandler onFrame;
};

class ProgramEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests count ticks exactly, and a busy machine would lose some. A skip in SetUp keeps
        // the test body from running.
        if (const auto reason = peers::tickCountingNeedsAQuietMachine()) GTEST_SKIP() << *reason;
    }
    std::unique_ptr<QuelvoEngine> assemble(std::shared_ptr<ProgramPublishing> publisher,
                                           VideoCaptureDirectory* cameras = nullptr) {
        EngineAssembly parts{CapturePlatform{cameras ? *cameras : video, audio, localCameras},
                             std::move(publisher),
                             std::make_unique<IdleReplayBuffer>(),
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr};
        parts.replayCapture = std::make_unique<IdleReplayBuffer>();
        parts.makeReplayPlayback = [] { return std::shared_ptr<ReplayPlayback>(); };
        parts.replayImport = imports;
        parts.makeClipPlayout = [](std::weak_ptr<Executor>) { return std::make_unique<NoClips>(); };
        parts.clipPreparer = imports;
        parts.makeHighlightPlayback = [] { return std::shared_ptr<HighlightPlayback>(); };
        auto engine = EngineAssembly::make(std::move(parts));
        // Set before the engine is returned, so no status is missed. The callback writes to the
        // fixture, which outlives an engine held in the test body.
        engine->setOnStatus([this](EngineStatus status) { watch.set(std::move(status)); });
        return engine;
    }
    // Blocks until the engine answers the call.
    static void wait(Task<void> call) {
        // The calling thread serves as the executor the call returns to, so it is run here until
        // the task ends or 90 seconds pass. A failed assertion leaves only this function; the test
        // goes on.
        ManualExecutor caller;
        ASSERT_TRUE(peers::runToEnd(caller, std::move(call), {}, 90s));
    }

    NoDevices<VideoCaptureDevice> video;
    NoDevices<AudioCaptureDevice> audio;
    NoLocalCameras localCameras;
    std::shared_ptr<NoImports> imports = std::make_shared<NoImports>();
    peers::EngineStatusWatch watch;
    peers::TemporaryFolder root;
};

// The presentation times of the first packets of a file's first video and audio stream.
struct FirstPackets {
    double video = 0;
    double audio = 0;

    static FirstPackets of(const fs::path& file) {
        const auto first = [&](const char* stream) {
            // Asks ffprobe for the first packet of one stream, printed as a bare number: an output
            // of 0.033333 becomes 0.033333 seconds. With no such stream there is no number, and
            // stod throws.
            const auto probe = peers::ChildProcess::run(
                {"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                 "packet=pts_time", "-of", "csv=p=0", "-read_intervals", "%+#1", file.string()},
                30s);
            return std::stod(probe.standardOutput);
        };
        return {first("v:0"), first("a:0")};
    }
};

// The publisher as the application runs it: its own queue and the real encoders, with the
// states it reports.
class PublishingRun {
  public:
    PublishingRun() {
        publisher->setOnStatus([this](const PublisherStatus& status) {
            std::lock_guard lock(mutex_);
            states_.push_back(status.state);
            latest_ = status;
            changed_.notify_all();
        });
    }
    // Looks at the latest state only, so a state that passed quickly can be missed; states() keeps
    // the whole history for that.
    bool waitForState(const std::string& state, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return latest_.state == state; });
    }
    // Returns a copy, so the caller can search it without the lock while new states arrive.
    std::vector<std::string> states() {
        std::lock_guard lock(mutex_);
        return states_;
    }
    PublisherStatus latest() {
        std::lock_guard lock(mutex_);
        return latest_;
    }

    // The queue, clock and factories must stay declared above publisher, whose initializer calls
    // makePublisher and uses them all.
    SerialQueue queue{"quelvo.publish"};
    SystemMonotonicClock clock;
    H264EncoderFactory video;
    AacEncoderFactory audio;
    std::shared_ptr<ProgramPublisher> publisher = makePublisher();

  private:
    std::shared_ptr<ProgramPublisher> makePublisher() {
        // The priority is set before the publisher exists, hence before it can post any work.
        queue.runAheadOfOrdinaryWork();
        return std::make_shared<ProgramPublisher>(
            ProgramPublisher::Dependencies{queue, clock, video, audio, {}});
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> states_;
    PublisherStatus latest_;
};

TEST_F(ProgramEndToEndTest, ThirtySecondsOfTestPatternAndToneAreRecordedAndPublishedAtOnce) {
    peers::NginxRtmpServer server;
    PublishingRun publishing;
    publishing.publisher->start(PublishTarget{server.rtmpURL(), Secret("program")});
    // The publisher is waiting for pictures before the engine is even assembled, so the first
    // ticks already find it ready.
    ASSERT_TRUE(publishing.waitForState("priming", 20s)) << server.errorLog();

    auto engine = assemble(publishing.publisher);
    engine->setAudio(0.0f, false, true, 0);
    engine->start({});
    engine->startRecording(root.path());
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return s.recording; }, 10s))
        << watch.latest().lastError.value_or("");
    ASSERT_TRUE(
        watch.waitFor([](const EngineStatus& s) { return s.recordingSeconds >= 30.0; }, 60s));
    // The recording is finished while the program still runs, so the published stream is longer
    // than the file.
    wait(engine->stopRecording());
    // The encoder holds back some frames; the program runs on until they are out.
    std::this_thread::sleep_for(2s);
    wait(engine->stop());
    // Elapsed time runs from the first tick, so there is one more tick than intervals: 33.0
    // seconds gives 990 + 1 = 991 frames. Rounding absorbs the error of the floating-point
    // seconds.
    const std::int64_t published = std::llround(watch.latest().elapsed * 30) + 1;

    const EngineStatus status = watch.latest();
    EXPECT_FALSE(status.lastError) << *status.lastError;
    EXPECT_EQ(status.recoveredTicks, 0);
    EXPECT_EQ(status.droppedFrames, 0);
    EXPECT_EQ(status.droppedAudioBuffers, 0);
    EXPECT_EQ(publishing.publisher->dropped(), 0) << "the mailbox never overflowed";
    EXPECT_EQ(publishing.latest().skippedFrames, 0);
    const auto states = publishing.states();
    // Checked in the history, as the latest state would not show a connection that was lost and
    // restored.
    EXPECT_NE(std::find(states.begin(), states.end(), "sending"), states.end());
    EXPECT_EQ(std::find(states.begin(), states.end(), "reconnecting"), states.end());

    // The recording: about 900 frames, sound as long as picture.
    const fs::path folder = *status.recordingDirectory;
    const auto manifest = RecordingManifest::decode(*AtomicFile::read(folder / "manifest.json"));
    EXPECT_EQ(manifest.state, "complete");
    ASSERT_EQ(manifest.segments.size(), 1u);
    const std::int64_t recorded = std::llround(status.recordingSeconds * 30);
    // Stopping takes a moment after the thirtieth second, so the count may differ from 900 by six
    // frames, or 0.2 seconds.
    EXPECT_NEAR(double(recorded), 900, 6);
    const auto file = peers::MediaProbe::ofFile(folder / manifest.segments[0].file);
    const auto& picture = file.firstStream("video");
    const auto& sound = file.firstStream("audio");
    // No tolerance here: the file must hold exactly the frames the engine says it recorded.
    EXPECT_EQ(picture.readFrames, recorded);
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 720);
    EXPECT_NEAR(picture.frameRate, 30.0, 1e-6);
    EXPECT_EQ(sound.sampleRate, 48000);
    const FirstPackets recordedStart = FirstPackets::of(folder / manifest.segments[0].file);
    EXPECT_NEAR(recordedStart.audio, recordedStart.video, 1.0 / 30) << "sound and picture aligned";
    // Both durations are optional and are dereferenced below. The tolerance there is one picture
    // frame plus one sound frame, 33.3 + 21.3 ms, about 54.7 ms.
    ASSERT_TRUE(picture.duration && sound.duration);
    // Sound ends on a whole AAC frame of 1024 samples.
    EXPECT_NEAR(*sound.duration, *picture.duration, 1.0 / 30 + 1024.0 / 48000);

    // The server: the ticks the engine rendered while publishing, up to the frames still in
    // the encoder when it stopped, and sound starting with the picture.
    const std::string serverFile = server.waitForRecording("program", 20s);
    const auto received = peers::MediaProbe::ofFile(serverFile);
    const auto& sent = received.firstStream("video");
    EXPECT_EQ(sent.width, 1280);
    // Publishing began before the recording and ended after it, so the recorded count is the lower
    // bound and the ticks rendered are the upper one.
    EXPECT_GE(sent.readFrames, recorded);
    EXPECT_LE(sent.readFrames, published);
    const FirstPackets sentStart = FirstPackets::of(serverFile);
    EXPECT_NEAR(sentStart.audio, sentStart.video, 1.0 / 30)
        << "sound and picture aligned on the server";
}

TEST_F(ProgramEndToEndTest, ACapturedCameraReachesItsPreviewAndTheInset) {
    HandheldCameras cameras;
    auto engine = assemble(std::make_shared<IdlePublisher>(), &cameras);
    // Only slot two is used: the inset is switched on for it here, and the handheld camera is
    // chosen as the secondary video below.
    engine->setPictureInPicture({true, PiPCorner::bottomRight}, CameraSlot::two);
    engine->start({.video = "",
                   .audio = "",
                   .videoMode = VideoInputMode::automatic,
                   .ambient = "",
                   .secondaryVideo = "handheld",
                   .secondaryMode = VideoInputMode::automatic,
                   .thirdVideo = "",
                   .thirdMode = VideoInputMode::automatic});
    VideoFrameHandler deliver;
    {
        std::unique_lock lock(cameras.mutex);
        // The predicate tests the handler itself, so a camera that started before this wait began
        // is still noticed.
        ASSERT_TRUE(cameras.started.wait_for(lock, 10s, [&] { return bool(cameras.onFrame); }));
        // The handler is copied under the lock and called without it.
        deliver = cameras.onFrame;
    }
    // One full frame, 1920 * 1080 * 4 = 8,294,400 bytes, shared unchanged by every delivery.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(1920 * 1080 * 4, 0x40);
    const auto arrivedOnAir = [&] {
        const EngineStatus status = watch.latest();
        return status.pipOnAir && status.secondaryHealthy;
    };
    // Frames go on at about 30 a second while the status catches up, because a camera has to keep
    // delivering to count as healthy. 200 rounds of 33 ms set a limit of about 6.6 seconds.
    for (int i = 0; i < 200 && !arrivedOnAir(); ++i) {
        deliver(CapturedVideoFrame{CapturePixelFormat::bgra, 1920, 1080, 1920 * 4, bytes},
                toSeconds(SystemMonotonicClock().now()));
        std::this_thread::sleep_for(33ms);
    }
    EXPECT_TRUE(arrivedOnAir());
    // The previews are indexed from zero, so slot two is at 1.
    const FrameRef preview = engine->cameraPreviews()[1].latest();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width(), 1280) << "converted to the size it is drawn at";
    EXPECT_EQ(watch.latest().signal(CameraSlot::two).message, "Ready");
    wait(engine->stop());
}

}  // namespace
}  // namespace quelvo
