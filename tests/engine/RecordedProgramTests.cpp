#include <future>
#include <thread>

#include "EngineFixture.hpp"
#include "engine/SegmentRecording.hpp"
#include "peers/MediaProbe.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The engine's recording with the real segment recorder and encoders behind it.
class RecordedProgramTest : public EngineFixture {
  protected:
    RecordedProgramTest() {
        customize = [this](QuelvoEngine::Dependencies& dependencies) {
            SegmentRecorderSettings settings;
            settings.writer.video.preset = "ultrafast";
            dependencies.makeRecording = SegmentRecording::factory(wallClock, settings);
        };
        buildAtProgramSize();
    }

    void buildAtProgramSize() {
        build();
        composer->frameWidth = 1280;
        composer->frameHeight = 720;
    }
};

TEST_F(RecordedProgramTest, EveryRecordedTickIsInTheFileOrCountedAsDropped) {
    start();
    engine->setAudio(0.0f, false, true, 0);
    engine->setRecordingGame(RecordingManifest::GameIdentity{
        *Uuid::parse("0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9"), "12345", "Lions at Bears", ""});
    startRecording();
    ASSERT_TRUE(lastStatus().recording) << lastStatus().lastError.value_or("");
    const fs::path folder = *lastStatus().recordingDirectory;
    const std::int64_t first = packetTicks().back() + 1;
    // One tick at a time, letting the encoder's answers arrive in between.
    for (int i = 0; i < 45; ++i) {
        nextEvents(1);
        executor->waitForWork(20ms);
        executor->runUntilIdle();
    }
    const std::int64_t last = packetTicks().back();
    bool finished = false;
    spawn(*executor, engine->stopRecording(), [&](Outcome<void>) { finished = true; });
    ASSERT_TRUE(executor->runUntil([&] { return finished; }, 30s));
    const EngineStatus status = lastStatus();
    EXPECT_FALSE(status.finalizing);
    EXPECT_FALSE(status.lastError) << *status.lastError;

    const auto manifest = RecordingManifest::decode(*AtomicFile::read(folder / "manifest.json"));
    EXPECT_EQ(manifest.state, "complete");
    ASSERT_EQ(manifest.segments.size(), 1u);
    EXPECT_TRUE(manifest.segments[0].completed);
    ASSERT_TRUE(manifest.game);
    EXPECT_EQ(manifest.game->title, "Lions at Bears");
    EXPECT_TRUE(fs::exists(folder / "game.json"));

    const auto probe = peers::MediaProbe::ofFile(folder / manifest.segments[0].file);
    const auto& video = probe.firstStream("video");
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_EQ(video.readFrames + status.droppedFrames, last - first + 1);
    EXPECT_GT(video.readFrames, 0);
    EXPECT_EQ(probe.firstStream("audio").sampleRate, 48000);
}

// The real segment recorder on a real media queue: the engine is destroyed on another thread
// while a segment finalizes. Run under ThreadSanitizer, this shows no race.
class EngineTeardownTest : public RecordedProgramTest {
  protected:
    EngineTeardownTest() {
        customize = [this, recorded = customize](QuelvoEngine::Dependencies& dependencies) {
            recorded(dependencies);
            dependencies.media = queue;
            dependencies.clock = nullptr;
        };
        buildAtProgramSize();
    }

    // Runs on the queue after everything posted to it so far.
    void drainQueue() {
        std::promise<void> drained;
        queue->post([&] { drained.set_value(); });
        ASSERT_EQ(drained.get_future().wait_for(30s), std::future_status::ready);
    }

    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>("quelvo.media");
};

TEST_F(EngineTeardownTest, DestroyingARecordingEngineFromAnotherThreadIsSafe) {
    std::promise<void> recorded;
    bool signalled = false;
    engine->setOnStatus([&](EngineStatus status) {
        if (signalled || status.recordingSeconds < 0.5) return;
        signalled = true;
        recorded.set_value();
    });
    engine->start({});
    engine->setAudio(0.0f, false, true, 0);
    engine->startRecording(root->path());
    ASSERT_EQ(recorded.get_future().wait_for(30s), std::future_status::ready);

    static_cast<void>(engine->stopRecording());
    std::thread([doomed = std::move(engine)]() mutable { doomed.reset(); }).join();
    // Work that ran as the engine went may have held its state to its end; the state then goes
    // on a later turn.
    drainQueue();
    drainQueue();
    EXPECT_EQ(log->destroyedOnMedia, std::vector<bool>(4, true));
}

}  // namespace
}  // namespace quelvo
