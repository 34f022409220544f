#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "engine/EngineAssembly.hpp"
#include "outputs/RecordingManifest.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program without cameras or microphones: the test pattern and the test tone.
template <typename Device>
class NoDevices final : public CaptureDirectory<Device> {
  public:
    std::vector<CaptureDevice> devices() override { return {}; }
    std::unique_ptr<Device> open(const std::string&) override { return nullptr; }
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler) override { return nullptr; }
};

// One camera whose frames the test hands in.
class HandheldCamera final : public VideoCaptureDevice {
  public:
    explicit HandheldCamera(std::function<void(VideoFrameHandler)> started)
        : started_(std::move(started)) {}
    const std::string& name() const override { return name_; }
    const std::vector<VideoCaptureFormat>& formats() const override { return formats_; }
    void configure(const VideoCaptureFormat&, std::optional<FrameDuration>) override {}
    bool start(VideoFrameHandler onFrame, InterruptionHandler) override {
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

class NoLocalCameras final : public LocalCameraConnector {
  public:
    std::unique_ptr<LocalCameraLink> connect(const std::string&, LocalCameraFrameHandler,
                                             LocalCameraStatusHandler) override {
        return nullptr;
    }
};

// Replays, clips and highlights are not part of this run: a buffer that keeps nothing and
// players that never become ready.
class IdleReplayBuffer final : public ReplayCapture {
  public:
    void setOnStatus(StatusCallback) override {}
    void reset(bool) override {}
    void suspend() override {}
    void append(FrameRef, std::int64_t) override {}
    void capture(std::int64_t, const std::filesystem::path&, ReplayOptions) override {}
};

class NoImports final : public ReplayImport, public BroadcastClipPreparer {
  public:
    void prepare(const fs::path&, const fs::path&, bool, ReplayImport::Completion) override {}
    void prepare(const fs::path&, const fs::path&, BroadcastClipPreparer::Completion) override {}
};

class NoClips final : public ClipPlayout {
  public:
    void toggle(const BroadcastClip&, int) override {}
    void stopVisual() override {}
    void stopAudio() override {}
    void clearIssue() override {}
    Rendered render(std::int64_t) override { return {nullptr, std::vector<float>(3200, 0.0f)}; }
    ClipPlayoutStatus status() const override { return {}; }
};

class CountingPublisher final : public ProgramPublishing {
  public:
    void stop() override {}
    void submit(ProgramPacket) override { ++packets; }
    std::atomic<std::int64_t> packets = 0;
};

// The newest status, reported on the media queue.
class StatusWatch {
  public:
    void set(EngineStatus status) {
        std::lock_guard lock(mutex_);
        latest_ = std::move(status);
        changed_.notify_all();
    }
    EngineStatus latest() {
        std::lock_guard lock(mutex_);
        return latest_;
    }
    bool waitFor(const std::function<bool(const EngineStatus&)>& condition,
                 std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return condition(latest_); });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    EngineStatus latest_;
};

class ProgramEndToEndTest : public ::testing::Test {
  protected:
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
        parts.makeClipPlayout = [](Executor&) { return std::make_unique<NoClips>(); };
        parts.clipPreparer = imports;
        parts.makeHighlightPlayback = [] { return std::shared_ptr<HighlightPlayback>(); };
        auto engine = EngineAssembly::make(std::move(parts));
        engine->setOnStatus([this](EngineStatus status) { watch.set(std::move(status)); });
        return engine;
    }
    static void wait(std::function<void(std::function<void()>)> operation) {
        auto done = std::make_shared<std::promise<void>>();
        operation([done] { done->set_value(); });
        ASSERT_EQ(done->get_future().wait_for(90s), std::future_status::ready);
    }

    NoDevices<VideoCaptureDevice> video;
    NoDevices<AudioCaptureDevice> audio;
    NoLocalCameras localCameras;
    std::shared_ptr<NoImports> imports = std::make_shared<NoImports>();
    StatusWatch watch;
    peers::TemporaryFolder root;
};

TEST_F(ProgramEndToEndTest, ThirtySecondsOfTestPatternAndToneAreRecordedWhole) {
    auto publisher = std::make_shared<CountingPublisher>();
    auto engine = assemble(publisher);
    engine->setAudio(0.0f, false, true, 0);
    engine->start({});
    engine->startRecording(root.path());
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return s.recording; }, 10s))
        << watch.latest().lastError.value_or("");
    ASSERT_TRUE(
        watch.waitFor([](const EngineStatus& s) { return s.recordingSeconds >= 30.0; }, 60s));
    wait([&](std::function<void()> done) { engine->stopRecording(std::move(done)); });
    wait([&](std::function<void()> done) { engine->stop(std::move(done)); });

    const EngineStatus status = watch.latest();
    EXPECT_FALSE(status.lastError) << *status.lastError;
    EXPECT_EQ(status.recoveredTicks, 0);
    EXPECT_EQ(status.droppedFrames, 0);
    EXPECT_EQ(status.droppedAudioBuffers, 0);
    const fs::path folder = *status.recordingDirectory;
    const auto manifest = RecordingManifest::decode(*AtomicFile::read(folder / "manifest.json"));
    EXPECT_EQ(manifest.state, "complete");
    ASSERT_EQ(manifest.segments.size(), 1u);
    const std::int64_t ticks = std::llround(status.recordingSeconds * 30);
    EXPECT_NEAR(double(ticks), 900, 6);
    EXPECT_GE(publisher->packets.load(), ticks);

    const auto probe = peers::MediaProbe::ofFile(folder / manifest.segments[0].file);
    const auto& picture = probe.firstStream("video");
    const auto& sound = probe.firstStream("audio");
    EXPECT_EQ(picture.readFrames, ticks);
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 720);
    EXPECT_NEAR(picture.frameRate, 30.0, 1e-6);
    EXPECT_EQ(sound.sampleRate, 48000);
    ASSERT_TRUE(picture.duration && sound.duration);
    EXPECT_NEAR(*sound.duration, *picture.duration, 1.0 / 30) << "sound and picture aligned";
}

TEST_F(ProgramEndToEndTest, ACapturedCameraReachesItsPreviewAndTheInset) {
    HandheldCameras cameras;
    auto engine = assemble(std::make_shared<CountingPublisher>(), &cameras);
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
        ASSERT_TRUE(cameras.started.wait_for(lock, 10s, [&] { return bool(cameras.onFrame); }));
        deliver = cameras.onFrame;
    }
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(1920 * 1080 * 4, 0x40);
    const auto arrivedOnAir = [&] {
        const EngineStatus status = watch.latest();
        return status.pipOnAir && status.secondaryHealthy;
    };
    for (int i = 0; i < 200 && !arrivedOnAir(); ++i) {
        deliver(CapturedVideoFrame{CapturePixelFormat::bgra, 1920, 1080, 1920 * 4, bytes},
                toSeconds(SystemMonotonicClock().now()));
        std::this_thread::sleep_for(33ms);
    }
    EXPECT_TRUE(arrivedOnAir());
    const FrameRef preview = engine->cameraPreviews()[1].latest();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width(), 1280) << "converted to the size it is drawn at";
    EXPECT_EQ(watch.latest().signal(CameraSlot::two).message, "Ready");
    wait([&](std::function<void()> done) { engine->stop(std::move(done)); });
}

}  // namespace
}  // namespace quelvo
