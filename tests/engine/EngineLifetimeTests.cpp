/*
 * Checks that an engine's state is taken apart on the media executor and not on the thread that
 * lets go of it. Two tests drop the engine, look before any queued work has run, then run the
 * executor and look again. A build that lacks a part must throw before anything is queued, and a
 * deadline left over from a recording must not keep the executor alive.
 */
#include "EngineFixture.hpp"

namespace quelvo {
namespace {

using EngineLifetimeTest = EngineFixture;

TEST_F(EngineLifetimeTest, TheEngineIsTakenApartOnItsMediaExecutor) {
    start({.video = "cam", .audio = "mic", .ambient = "amb", .secondaryVideo = "cam2"});
    nextEvents(2);
    engine.reset();
    EXPECT_TRUE(log->destroyedOnMedia.empty()) << "nothing is destroyed on the caller's thread";
    executor->runUntilIdle();
    EXPECT_EQ(log->destroyedOnMedia, std::vector<bool>(4, true));
}

TEST_F(EngineLifetimeTest, ItSaysWhenItsStateIsGoneFromTheMediaExecutor) {
    start({.video = "cam"});
    nextEvents(2);
    // Taken before the reset, because the engine pointer is null afterwards; the shared future
    // outlives the engine.
    const std::shared_future<void> gone = engine->stateGone();
    engine.reset();
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    executor->runUntilIdle();
    ASSERT_EQ(gone.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_NO_THROW(gone.get());
}

TEST_F(EngineLifetimeTest, AnEngineWithoutItsPartsIsRefusedOnTheCallersThread) {
    customize = [](QuelvoEngine::Dependencies& dependencies) { dependencies.composer = nullptr; };
    EXPECT_THROW(build(), std::invalid_argument);
    EXPECT_EQ(executor->pendingCount(), 0u) << "no state was queued for making";
}

TEST_F(EngineLifetimeTest, AnEngineGoneDuringFinalizationLetsGoOfItsExecutor) {
    recorder->answerStopAtOnce = false;
    start();
    startRecording();
    nextEvents(3);
    static_cast<void>(engine->stopRecording());
    executor->runUntilIdle();
    ASSERT_TRUE(lastStatus().finalizing);

    // The finalization deadline still waits in the executor's queue.
    destroyEngine();
    // A weak pointer expires only when its last owner is gone, so the recorder's pending stop and
    // the test's own reference are dropped first.
    recorder->pendingStops.clear();
    const std::weak_ptr<ManualExecutor> media = executor;
    executor.reset();
    EXPECT_TRUE(media.expired());
}

}  // namespace
}  // namespace quelvo
