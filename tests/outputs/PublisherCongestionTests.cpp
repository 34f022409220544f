#include "outputs/ProgramPublisher.hpp"

#include "FixtureEncoders.hpp"
#include "PublisherDoubles.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/ThrottlingProxy.hpp"
#include "platform/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// The host clock, moved ahead by the test, so that the policy's 30 healthy seconds pass in a
// few real ones.
class JumpingHostClock final : public MonotonicClock {
  public:
    Nanoseconds now() const override { return system_.now() + Nanoseconds(offset_.load()); }
    void jump(Nanoseconds by) { offset_ += by.count(); }

  private:
    SystemMonotonicClock system_;
    std::atomic<std::int64_t> offset_{0};
};

std::string trace(const StatusLog& statuses) {
    std::string lines;
    for (const PublisherStatus& s : statuses.all()) {
        lines += s.state + " " + std::to_string(s.targetVideoBitrate) + " " +
                 s.lastReconnectReason + " " + std::to_string(s.frames) + " " +
                 std::to_string(s.kbps) + " kbps " + std::to_string(s.queueBytes) + " queued\n";
    }
    return lines;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(PublisherCongestion, ACongestedUplinkStepsTheRateDownAndAHealthyOneUpOneRungPer30s) {
    FixtureMedia::shared();
    peers::NginxRtmpServer server;
    peers::ThrottlingProxy proxy(RtmpEndpoint::parse(server.rtmpURL()).port);
    // About a third of what the fixture sends.
    proxy.setUpstreamRate(60'000);

    SerialQueue queue("quelvo.publish");
    queue.runAheadOfOrdinaryWork();  // as the application's
    JumpingHostClock healthClock;
    FixtureVideoEncoders video;
    FixtureAudioEncoders audio{video.record};
    // The program's own measuring interval: a loopback sender's kernel hands bytes on in bursts
    // up to a second apart, so a shorter interval often measures nothing sent.
    const RtmpClientConfiguration configuration;
    // Made before the publisher, so that it outlives every report.
    StatusLog statuses;
    ProgramPublisher publisher({queue, healthClock, video, audio, configuration});
    publisher.setOnStatus(statuses.callback());
    publisher.start(PublishTarget{"rtmp://127.0.0.1:" + std::to_string(proxy.port()) + "/live",
                                  Secret("congested")});
    const TickFeeder feeder(publisher, 0);

    const std::vector<std::int64_t> down{2'500'000, 1'800'000, 1'200'000};
    ASSERT_TRUE(waitUntil([&] { return video.record.liveBitrates().size() >= 3; }, 20s))
        << trace(statuses) << failedAttempts(publisher) << "\n"
        << server.errorLog();
    EXPECT_EQ(video.record.liveBitrates(), down) << trace(statuses) << failedAttempts(publisher);
    const auto reduced = statuses.waitFor(
        [](const PublisherStatus& s) {
            return s.state == "sending" && s.targetVideoBitrate < 3'500'000;
        },
        10s);
    ASSERT_TRUE(reduced) << trace(statuses) << failedAttempts(publisher);
    EXPECT_EQ(reduced->message, "Sending • reduced video bandwidth for connection stability");

    proxy.setUpstreamRate(0);
    // Let the queue drain; then walk the policy's clock through 30 healthy seconds, in steps
    // short of the no-progress limit, each followed by real measurements.
    ASSERT_TRUE(statuses.waitFor(
        [](const PublisherStatus& s) { return s.state == "sending" && s.queueBytes < 32'000; }, 10s,
        statuses.size()))
        << trace(statuses) << failedAttempts(publisher);
    const auto measuring = 2 * configuration.monitorInterval;
    const auto measured = [&] { std::this_thread::sleep_for(measuring); };
    measured();
    for (int step = 0; step < 5; ++step) {
        // Five seconds a step, the measurements' own time included.
        healthClock.jump(5s - measuring);
        measured();
    }
    EXPECT_EQ(video.record.liveBitrates(), down) << "25 healthy seconds are not enough";
    healthClock.jump(5s);
    ASSERT_TRUE(waitUntil([&] { return video.record.liveBitrates().size() >= 4; }, 5s));
    measured();
    EXPECT_EQ(video.record.liveBitrates().back(), 1'800'000) << "one rung at a time";
    EXPECT_EQ(video.record.liveBitrates().size(), 4u);

    const std::vector<PublisherStatus> all = statuses.all();
    EXPECT_TRUE(std::none_of(all.begin(), all.end(),
                             [](const PublisherStatus& s) { return s.state == "reconnecting"; }))
        << "an attempt failed:" << failedAttempts(publisher);
    publisher.stop();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A path that goes silent, as a gym's uplink does: the publisher gives the connection up, and
// once the path is back the ingest still holds the dead session until its own idle limit; the
// operator reads that, and the program returns to air once the ingest lets go.
TEST(PublisherCongestion, ASilentPathIsAnInterruptionAndTheProgramReturnsAfterTheIngestLetsGo) {
    FixtureMedia::shared();
    peers::NginxRtmpServer server({.dropIdlePublisher = 20s});
    peers::ThrottlingProxy path(RtmpEndpoint::parse(server.rtmpURL()).port);
    SerialQueue queue("quelvo.publish");
    queue.runAheadOfOrdinaryWork();  // as the application's
    SystemMonotonicClock healthClock;
    FixtureVideoEncoders video;
    FixtureAudioEncoders audio{video.record};
    StatusLog statuses;
    ProgramPublisher publisher({queue, healthClock, video, audio, {}});
    publisher.setOnStatus(statuses.callback());
    publisher.start(
        PublishTarget{"rtmp://127.0.0.1:" + std::to_string(path.port()) + "/live", Secret("gym")});
    const TickFeeder feeder(publisher, 0);
    ASSERT_TRUE(
        statuses.waitFor([](const PublisherStatus& s) { return s.state == "sending"; }, 20s))
        << server.errorLog();

    const auto silent = std::chrono::steady_clock::now();
    path.blackHole();
    const auto lost = statuses.waitFor(
        [](const PublisherStatus& s) { return s.state == "reconnecting"; }, 40s, statuses.size());
    ASSERT_TRUE(lost) << trace(statuses);
    RecordProperty("secondsToNotice", std::to_string(secondsSince(silent)));
    EXPECT_EQ(lost->message, "Output interrupted — local program and recording continue");
    EXPECT_EQ(lost->lastReconnectReason.rfind("network_", 0), 0u) << lost->lastReconnectReason;

    const auto back = std::chrono::steady_clock::now();
    path.restore();
    const std::size_t restored = statuses.size();
    const auto held = statuses.waitFor(
        [](const PublisherStatus& s) {
            return s.message == PublisherStatus::destinationHoldsStreamMessage;
        },
        40s, restored);
    ASSERT_TRUE(held) << trace(statuses);
    EXPECT_EQ(held->state, "reconnecting");
    const auto onAir = statuses.waitFor(
        [](const PublisherStatus& s) { return s.state == "sending"; }, 60s, restored);
    ASSERT_TRUE(onAir) << trace(statuses) << server.errorLog();
    RecordProperty("secondsBackOnAir", std::to_string(secondsSince(back)));
    RecordProperty("bitrateOnReturn", std::to_string(onAir->targetVideoBitrate));
    publisher.stop();
}

}  // namespace
}  // namespace quelvo
