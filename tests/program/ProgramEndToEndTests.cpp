#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>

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
    std::unique_ptr<QuelvoEngine> assemble(std::shared_ptr<ProgramPublishing> publisher) {
        EngineAssembly parts{CapturePlatform{video, audio, localCameras},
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

}  // namespace
}  // namespace quelvo
