/*
 * Checks how measurements of a publishing connection become bit-rate changes and failure reasons.
 * The congestion policy is tested first with explicit times: it moves along the rungs 3.5, 2.5,
 * 1.8 and 1.2 Mb/s, quickly down and slowly up. NetworkHealth is then driven by a settable clock,
 * where update() feeds a measurement and snapshot() judges the state at the current time. Finally
 * MonitorStrategy passes monitor events to a shared NetworkHealth and writes each new rate to a
 * target that can be told to refuse it.
 */
#include "base/QuelvoError.hpp"
#include "outputs/MonitorStrategy.hpp"
#include "outputs/NetworkHealth.hpp"
#include "outputs/PublishCongestionPolicy.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t flowing = 100'000;  // bytes per second

// Time moves only through advance(). NetworkHealth reads this same object later on, so each test
// declares the clock before the health object and keeps it alive for as long.
class SettableClock final : public MonotonicClock {
  public:
    Nanoseconds now() const override { return now_; }
    void advance(double seconds) { now_ += fromSeconds(seconds); }

  private:
    Nanoseconds now_ = 5000s;
};

TEST(PublishCongestionPolicy, StepsDownAtOnceThenAtMostEveryTwoSeconds) {
    auto policy = PublishCongestionPolicy::startingAt(3'500'000, 100.0);
    // 600,000 bytes is about 1.32 s of media at 3.5 Mb/s plus audio.
    EXPECT_EQ(policy.observe(100.0, flowing, 600'000, false), 2'500'000);
    // Still congested, but only 1.9 s have passed since the step at 100.0. At exactly 2.0 s, on
    // the next line, the reduction is allowed.
    EXPECT_EQ(policy.observe(101.9, flowing, 600'000, false), std::nullopt);
    EXPECT_EQ(policy.observe(102.0, flowing, 600'000, false), 1'800'000);
    EXPECT_EQ(policy.observe(104.0, flowing, 600'000, false), 1'200'000);
    // The two seconds have passed again, yet 1.2 Mb/s is the lowest rung, so there is nothing to
    // report.
    EXPECT_EQ(policy.observe(106.0, flowing, 600'000, false), std::nullopt);
    EXPECT_EQ(policy.videoBitrate, 1'200'000);
}

TEST(PublishCongestionPolicy, InsufficientBandwidthWithAnEmptyQueueIsCongestion) {
    auto policy = PublishCongestionPolicy::startingAt(1'800'000, 0.0);
    EXPECT_EQ(policy.observe(0.0, flowing, 0, true), 1'200'000);
    // The queue is empty and bytes are flowing, but the bandwidth flag alone is enough to prevent
    // a healthy run from starting.
    EXPECT_FALSE(policy.healthySince);
}

TEST(PublishCongestionPolicy, OffLadderRatesMoveToTheNearestRungInTheChangesDirection) {
    auto down = PublishCongestionPolicy::startingAt(3'000'000, 0.0);
    EXPECT_EQ(down.observe(0.0, flowing, 0, true), 2'500'000);
    auto up = PublishCongestionPolicy::startingAt(2'000'000, 0.0);
    up.observe(0.0, flowing, 0, false);
    // 1.8 Mb/s is closer to 2.0 than 2.5 is, but a step up must never lower the rate, so the next
    // higher rung is taken.
    EXPECT_EQ(up.observe(30.0, flowing, 0, false), 2'500'000);
}

TEST(PublishCongestionPolicy, StepsUpOneRungPerThirtyHealthySeconds) {
    auto policy = PublishCongestionPolicy::startingAt(1'200'000, 0.0);
    for (int second = 0; second < 30; ++second) {
        EXPECT_EQ(policy.observe(second, flowing, 31'999, false), std::nullopt) << second;
    }
    EXPECT_EQ(policy.observe(30.0, flowing, 31'999, false), 1'800'000);
    // The step at 30 started a new count, so 59 is only 29 s into it and the next rung comes at
    // 60.
    EXPECT_EQ(policy.observe(59.0, flowing, 0, false), std::nullopt);
    EXPECT_EQ(policy.observe(60.0, flowing, 0, false), 2'500'000);
}

TEST(PublishCongestionPolicy, UnhealthyMeasurementsRestartTheHealthyCount) {
    struct Case {
        const char* name;
        std::int64_t bytesPerSecond;
        std::int64_t queue;
    };
    // Healthy means a queue below 32,000 bytes and some output: 31,999 passes in the test above,
    // while 32,000 or zero bytes per second ends the run.
    for (const Case& unhealthy :
         {Case{"queue of 32,000", flowing, 32'000}, Case{"nothing sent", 0, 0}}) {
        auto policy = PublishCongestionPolicy::startingAt(1'200'000, 0.0);
        policy.observe(0.0, flowing, 0, false);
        policy.observe(20.0, unhealthy.bytesPerSecond, unhealthy.queue, false);
        EXPECT_FALSE(policy.healthySince) << unhealthy.name;
        policy.observe(21.0, flowing, 0, false);
        // Counted from 0 this would be 50 s and would step up. The count began again at 21, so 50
        // is 29 s and 51 is the full 30.
        EXPECT_EQ(policy.observe(50.0, flowing, 0, false), std::nullopt) << unhealthy.name;
        EXPECT_EQ(policy.observe(51.0, flowing, 0, false), 1'800'000) << unhealthy.name;
    }
}

TEST(PublishCongestionPolicy, TopAndBottomRungsStay) {
    auto top = PublishCongestionPolicy::startingAt(3'500'000, 0.0);
    top.observe(0.0, flowing, 0, false);
    EXPECT_EQ(top.observe(30.0, flowing, 0, false), std::nullopt);
    auto bottom = PublishCongestionPolicy::startingAt(1'200'000, 0.0);
    EXPECT_EQ(bottom.observe(0.0, flowing, 10'000'000, true), std::nullopt);
    EXPECT_EQ(bottom.videoBitrate, 1'200'000);
}

TEST(NetworkHealth, ReasonsInTheirOrder) {
    SettableClock clock;
    NetworkHealth health(clock, 3'500'000);
    EXPECT_EQ(health.snapshot().reason, std::nullopt);

    health.update({flowing, 4'000'000}, false);
    EXPECT_EQ(health.snapshot().reason, std::nullopt) << "4,000,000 bytes is still allowed";
    health.update({flowing, 4'000'001}, false);
    EXPECT_EQ(health.snapshot().reason, "network_backlog_limit");
    // Nine seconds without a new measurement also exceed the eight-second progress limit, so two
    // reasons now apply at once and their order decides.
    clock.advance(9);
    EXPECT_EQ(health.snapshot().reason, "network_backlog_limit")
        << "the backlog limit comes before no progress";
    health.markBitrateUpdateFailed();
    EXPECT_EQ(health.snapshot().reason, "encoder_bitrate_update_failed");
}

TEST(NetworkHealth, NoProgressAfterMoreThanEightSecondsWithoutOutput) {
    SettableClock clock;
    NetworkHealth health(clock, 3'500'000);
    health.update({flowing, 0}, false);
    clock.advance(4);
    health.update({0, 0}, false);  // clears the healthy run, not the progress time
    clock.advance(4);
    EXPECT_EQ(health.snapshot().reason, std::nullopt);
    // The last output was at the start, so the time without progress was exactly 8 s above and
    // becomes 8.001 s here. The limit itself is still allowed.
    clock.advance(0.001);
    EXPECT_EQ(health.snapshot().reason, "network_no_progress");
    health.restart();
    EXPECT_EQ(health.snapshot().reason, std::nullopt);
}

TEST(NetworkHealth, PersistentBacklogNeedsThreeSecondsAboveSix) {
    SettableClock clock;
    // Starting on the lowest rung keeps the rate fixed; a step down would change how many seconds
    // the same queue stands for.
    NetworkHealth health(clock, 1'200'000);
    // 1,000,000 bytes at 1.2 Mb/s plus audio is about 6.02 s of media; 990,000 about 5.96 s.
    health.update({flowing, 1'000'000}, false);
    clock.advance(2);
    health.update({flowing, 990'000}, false);  // at or under 6 s: the timer starts over
    health.update({flowing, 1'000'000}, false);
    clock.advance(2.5);
    health.update({flowing, 1'000'000}, false);
    EXPECT_EQ(health.snapshot().reason, std::nullopt);
    // The timer restarted at 2 s, so the check at 4.5 s saw 2.5 s of backlog and this one sees
    // exactly 3. No new update is needed, as snapshot() works from the clock.
    clock.advance(0.5);
    EXPECT_EQ(health.snapshot().reason, "network_backlog_persistent");
}

TEST(NetworkHealth, ReportsKilobitsAndKeepsRateAcrossRestart) {
    SettableClock clock;
    NetworkHealth health(clock, 3'500'000);
    EXPECT_EQ(health.update({125'999, 600'000}, false), 2'500'000);
    // The clock does not move in this test, so without the restart the two-second spacing would
    // hold back the second reduction.
    health.restart();
    const NetworkHealth::Snapshot snapshot = health.snapshot();
    EXPECT_EQ(snapshot.kbps, 1007);  // 125,999 x 8 / 1000, truncated
    EXPECT_EQ(snapshot.queue, 600'000);
    EXPECT_EQ(snapshot.bitrate, 2'500'000);
    // The restart lets the next reduction through at once.
    EXPECT_EQ(health.update({flowing, 600'000}, false), 1'800'000);
}

class SettingsTarget final : public VideoSettingsTarget {
  public:
    VideoEncoderSettings videoSettings() const override { return settings; }
    void setVideoSettings(VideoEncoderSettings written) override {
        // Throwing before the assignment leaves both the settings and the write count as they
        // were.
        if (refuse) throw QuelvoError("Could not encode program video.");
        settings = std::move(written);
        ++writes;
    }
    VideoEncoderSettings settings;
    bool refuse = false;
    int writes = 0;
};

TEST(MonitorStrategy, WritesNewRatesKeepingOtherFieldsAndMarksRefusedWrites) {
    SettableClock clock;
    SettingsTarget stream;
    stream.settings.videoSize = {1280, 720};
    stream.settings.bitRate = 3'500'000;
    const MonitorStrategy strategy{3'500'000, 128'000,
                                   std::make_shared<NetworkHealth>(clock, 3'500'000)};

    strategy.adjustBitrate(MonitorEvent::reset, {0, 10'000'000}, stream);
    strategy.adjustBitrate(MonitorEvent::status, {flowing, 0}, stream);
    EXPECT_EQ(stream.writes, 0);
    EXPECT_EQ(strategy.health->snapshot().queue, 0) << "a reset is not a measurement";

    strategy.adjustBitrate(MonitorEvent::insufficientBandwidth, {flowing, 0}, stream);
    EXPECT_EQ(stream.writes, 1);
    EXPECT_EQ(stream.settings.bitRate, 2'500'000);
    EXPECT_EQ(stream.settings.videoSize, (VideoSize{1280, 720}));

    stream.refuse = true;
    // Two seconds satisfy the spacing since the last reduction. 600,000 bytes at 2.5 Mb/s plus
    // audio is about 1.83 s of media, so the policy steps to 1.8 Mb/s, and the write of that rate
    // is what fails.
    clock.advance(2);
    strategy.adjustBitrate(MonitorEvent::status, {flowing, 600'000}, stream);
    const NetworkHealth::Snapshot snapshot = strategy.health->snapshot();
    EXPECT_EQ(snapshot.reason, "encoder_bitrate_update_failed");
    EXPECT_EQ(snapshot.bitrate, 1'800'000) << "the next connection starts at the new rate";
}

}  // namespace
}  // namespace quelvo
