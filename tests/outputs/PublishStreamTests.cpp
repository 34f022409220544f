#include <gtest/gtest.h>

#include <future>

#include "FixtureEncoders.hpp"
#include "PublisherDoubles.hpp"
#include "media/FramePool.hpp"
#include "outputs/ProgramPublisher.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// Ticks the engine converted for the encoders wait for the publisher's encoder with that
// conversion alone: their program frames go back to the frame pool at once, so that a slow
// encoder costs no new program frame.
TEST(PublishStreamTest, ATickWaitingForTheEncoderGivesItsProgramFrameBack) {
    FixtureMedia::shared();
    peers::NginxRtmpServer server;
    ManualExecutor executor;
    FixtureVideoEncoders video;
    std::promise<void> release;
    video.beforeEncode = [held = release.get_future().share()] { held.wait(); };
    FixtureAudioEncoders audio{video.record};
    StatusLog statuses;
    ProgramPublisher publisher{{executor, executor, video, audio, {}}};
    publisher.setOnStatus(statuses.callback());
    publisher.start(PublishTarget{server.rtmpURL(), Secret("waiting")});
    ASSERT_TRUE(executor.runUntil(
        [&] { return statuses.size() > 0 && statuses.all().back().state == "priming"; }, 10s))
        << server.errorLog();

    FramePool frames;
    const I420FrameRef conversion = I420Frame::fromBGRA(*frames.make());
    // The first tick holds the encoder; the other five wait behind it.
    for (std::int64_t tick = 1; tick <= 6; ++tick) {
        publisher.submit(ProgramPacket{frames.make(), std::vector<float>(3200), tick, conversion});
        executor.runUntilIdle();
    }
    EXPECT_EQ(frames.createdCount(), 1u);
    EXPECT_EQ(frames.idleCount(), 1u);
    EXPECT_EQ(publisher.dropped(), 0);

    release.set_value();
    publisher.stop();
    ASSERT_TRUE(executor.runUntil([&] { return statuses.all().back().state == "idle"; }, 10s));
}

}  // namespace
}  // namespace quelvo
