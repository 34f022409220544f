#include <future>
#include <thread>

#include "EngineFixture.hpp"
#include "engine/SegmentRecording.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

using EngineLifetimeTest = EngineFixture;

TEST_F(EngineLifetimeTest, TheEngineIsTakenApartOnItsMediaExecutor) {
    start({.video = "cam", .audio = "mic", .ambient = "amb", .secondaryVideo = "cam2"});
    nextEvents(2);
    engine.reset();
    EXPECT_TRUE(log->destroyedOnMedia.empty()) << "nothing is destroyed on the caller's thread";
    executor->runUntilIdle();
    EXPECT_EQ(log->destroyedOnMedia, std::vector<bool>(4, true));
}

TEST_F(EngineLifetimeTest, AnEngineGoneDuringFinalizationLetsGoOfItsExecutor) {
    recorder->answerStopAtOnce = false;
    start();
    startRecording();
    nextEvents(3);
    engine->stopRecording(nullptr);
    executor->runUntilIdle();
    ASSERT_TRUE(lastStatus().finalizing);

    // The finalization deadline still waits in the executor's queue.
    destroyEngine();
    recorder->pendingStops.clear();
    const std::weak_ptr<ManualExecutor> media = executor;
    executor.reset();
    EXPECT_TRUE(media.expired());
}

// The real segment recorder on a real media queue: the engine is destroyed on another thread
// while a segment finalizes. Run under ThreadSanitizer, this shows no race.
class EngineTeardownTest : public EngineFixture {
  protected:
    EngineTeardownTest() {
        customize = [this](QuelvoEngine::Dependencies& dependencies) {
            dependencies.media = queue;
            dependencies.clock = nullptr;
            SegmentRecorderSettings settings;
            settings.writer.video.preset = "ultrafast";
            dependencies.makeRecording = SegmentRecording::factory(wallClock, settings);
        };
        build();
        composer->frameWidth = 1280;
        composer->frameHeight = 720;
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

    engine->stopRecording(nullptr);
    std::thread([doomed = std::move(engine)]() mutable { doomed.reset(); }).join();
    drainQueue();
    EXPECT_EQ(log->destroyedOnMedia, std::vector<bool>(4, true));
}

}  // namespace
}  // namespace quelvo
