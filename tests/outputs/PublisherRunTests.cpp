/*
 * Drives a publisher through failed connections, stops and repeated starts, and checks what it
 * reports and how often it tries. The tests call start, stop or submit, let the manual executor
 * run, then compare the collected statuses or the relay double's call count. Calls made without
 * running the executor in between reach the publisher before its queued work goes on, and several
 * tests depend on that. Two tests use a real RTMP server address, so they wait with a time limit
 * instead of only moving the clock.
 */
#include "outputs/ProgramPublisher.hpp"

#include "FixtureEncoders.hpp"
#include "PublisherDoubles.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "platform/ManualExecutor.hpp"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// Dereferenced unchecked while the program loads, so the text must stay a valid UUID.
const Uuid session = *Uuid::parse("5C6B1D2E-3F40-4A5B-8C7D-9E0F1A2B3C4D");

// The run on virtual time: retries, stops and starts need no real waiting. Connections fail
// through the relay double or at a closed loopback port.
class PublisherRunTest : public ::testing::Test {
  protected:
    PublisherRunTest() { publisher.setOnStatus(statuses.callback()); }

    // Flattens each status to "state | message | attempts | last reconnect reason", so one
    // comparison covers all four fields and their order. Pass the number of statuses already
    // checked as `from` to look only at later ones.
    std::vector<std::string> reported(std::size_t from = 0) const {
        std::vector<std::string> lines;
        for (const PublisherStatus& s : statuses.since(from)) {
            lines.push_back(s.state + " | " + s.message + " | " + std::to_string(s.attempts) +
                            " | " + s.lastReconnectReason);
        }
        return lines;
    }

    ManualExecutor executor;
    FixtureVideoEncoders video;
    // Shares the video fixture's record, so it must be declared after `video`.
    FixtureAudioEncoders audio{video.record};
    StatusLog statuses;
    // Built from the members above, so it stays last: it is constructed after them and destroyed
    // before them. The one executor fills both executor slots, which puts all scheduled work on a
    // single virtual clock.
    ProgramPublisher publisher{{executor, executor, video, audio, {}}};
};

// The message of every attempt, first or later. Only the state differs: "connecting" for attempt
// 1, "reconnecting" from attempt 2 on.
const std::string connecting = "Connecting to assigned destination";
const std::string interrupted = "Output interrupted — local program and recording continue";

TEST_F(PublisherRunTest, AnUnavailableRelayIsFirstRetriedTwoSecondsLater) {
    RelayDouble relay({RelayDouble::failing(RelayContributionError::unavailable)});
    publisher.start(RelayPublishTargets(relay, "12345", session, "camera-1"));
    executor.runUntilIdle();
    EXPECT_EQ(reported(), (std::vector<std::string>{
                              "connecting | " + connecting + " | 1 | none",
                              "reconnecting | " + interrupted + " | 1 | transport_interrupted"}));
    executor.advance(1999ms);
    EXPECT_EQ(relay.calls(), 1);
    // Completes exactly 2000 ms. The double was given one outcome, and the second call fails with
    // it too.
    executor.advance(1ms);
    EXPECT_EQ(relay.calls(), 2);
    EXPECT_EQ(relay.lastCode(), "12345");
    EXPECT_EQ(reported(2), (std::vector<std::string>{
                               "reconnecting | " + connecting + " | 2 | transport_interrupted",
                               "reconnecting | " + interrupted + " | 2 | transport_interrupted"}));
}

TEST_F(PublisherRunTest, AttemptsThatKeepFailingWaitTwiceAsLongEachTimeUpToFiveSeconds) {
    RelayDouble relay({RelayDouble::failing(RelayContributionError::unavailable)});
    publisher.start(RelayPublishTargets(relay, "12345", session, "camera-1"));
    executor.runUntilIdle();
    std::chrono::seconds elapsed{0};
    // Start times counted from the first failure: waits of 2, 4, 5, 5 and 5 seconds add up to 2,
    // 6, 11, 16 and 21. The third wait would be 8 seconds without the cap.
    for (const std::chrono::seconds startsAt : {2s, 6s, 11s, 16s, 21s}) {
        const int before = relay.calls();
        // Stops one millisecond short of the attempt, so a retry that comes early fails here and a
        // late one fails below. For the 6 s entry this advances 6 s - 2 s - 1 ms = 3999 ms.
        executor.advance(startsAt - elapsed - 1ms);
        EXPECT_EQ(relay.calls(), before) << startsAt.count();
        executor.advance(1ms);
        EXPECT_EQ(relay.calls(), before + 1) << startsAt.count();
        elapsed = startsAt;
    }
}

// An invalid response is still retried, while a missing approval ends the run: the state goes to
// idle, and the attempt count and reason are reset.
TEST_F(PublisherRunTest, RelayRefusalEndsTheRunForGoodWithoutReconnecting) {
    RelayDouble relay({RelayDouble::failing(RelayContributionError::invalidResponse),
                       RelayDouble::failing(RelayContributionError::approvalRequired)});
    publisher.start(RelayPublishTargets(relay, "12345", session, "camera-1"));
    executor.runUntilIdle();
    executor.advance(2s);
    EXPECT_EQ(reported(2), (std::vector<std::string>{
                               "reconnecting | " + connecting + " | 2 | transport_interrupted",
                               "idle | Relay access denied — check device approval and game "
                               "access | 0 | none"}));
    // Far beyond the longest wait of five seconds, so a retry left scheduled would show up as a
    // third call.
    executor.advance(60s);
    EXPECT_EQ(relay.calls(), 2);
    EXPECT_FALSE(statuses.all().back().active());
}

TEST_F(PublisherRunTest, StopDuringTheWaitEndsAtOnceAndAStartAfterItRunsNext) {
    RelayDouble first({RelayDouble::failing(RelayContributionError::unavailable)});
    RelayDouble second({RelayDouble::failing(RelayContributionError::unavailable)});
    publisher.start(RelayPublishTargets(first, "11111", session, "camera-1"));
    executor.runUntilIdle();
    const std::size_t before = statuses.size();
    // The old run has not yet wound down when the operator starts again.
    publisher.stop();
    publisher.start(RelayPublishTargets(second, "22222", session, "camera-1"));
    executor.runUntilIdle();
    // Exactly one idle status separates the runs, and the new run counts from attempt 1 with no
    // reason carried over.
    EXPECT_EQ(reported(before),
              (std::vector<std::string>{
                  "idle | Not sending | 0 | none", "connecting | " + connecting + " | 1 | none",
                  "reconnecting | " + interrupted + " | 1 | transport_interrupted"}));
    EXPECT_EQ(first.calls(), 1);
    EXPECT_EQ(second.calls(), 1);
    EXPECT_EQ(second.lastCode(), "22222");
}

TEST_F(PublisherRunTest, AStopAfterTheKeptStartCancelsIt) {
    RelayDouble first({RelayDouble::failing(RelayContributionError::unavailable)});
    RelayDouble second({RelayDouble::failing(RelayContributionError::unavailable)});
    publisher.start(RelayPublishTargets(first, "11111", session, "camera-1"));
    executor.runUntilIdle();
    publisher.stop();
    publisher.start(RelayPublishTargets(second, "22222", session, "camera-1"));
    publisher.stop();
    executor.runUntilIdle();
    // Long enough for a first attempt and its retries, had the kept start survived the second
    // stop.
    executor.advance(10s);
    EXPECT_EQ(second.calls(), 0);
    EXPECT_EQ(reported().back(), "idle | Not sending | 0 | none");
}

// Without a stop in between, the second start is dropped rather than kept for later. Both calls
// come before the executor runs, so the first start already counts as running at that point.
TEST_F(PublisherRunTest, ASecondStartWhileRunningIsIgnored) {
    RelayDouble first({RelayDouble::failing(RelayContributionError::unavailable)});
    RelayDouble second({RelayDouble::failing(RelayContributionError::unavailable)});
    publisher.start(RelayPublishTargets(first, "11111", session, "camera-1"));
    publisher.start(RelayPublishTargets(second, "22222", session, "camera-1"));
    executor.runUntilIdle();
    executor.advance(2s);
    EXPECT_EQ(first.calls(), 2);
    EXPECT_EQ(second.calls(), 0);
}

// Covers both idle cases: before any start, and during the wait after a failed attempt. Neither
// tick may raise the dropped count.
TEST_F(PublisherRunTest, TicksAreDiscardedUncountedWhileNotConnected) {
    publisher.submit(ProgramPacket{nullptr, {}, 1, nullptr});
    RelayDouble relay({RelayDouble::failing(RelayContributionError::unavailable)});
    publisher.start(RelayPublishTargets(relay, "12345", session, "camera-1"));
    executor.runUntilIdle();
    publisher.submit(ProgramPacket{nullptr, {}, 2, nullptr});
    EXPECT_EQ(publisher.dropped(), 0);
}

TEST_F(PublisherRunTest, ARefusedConnectionIsRetriedAndTheKeyStaysSecret) {
    peers::NginxRtmpServer server;
    const std::string url = server.rtmpURL();
    // The address was taken while the server ran; stopping it leaves a well-formed URL that
    // refuses the connection.
    server.stop();
    const std::string key = "live-key-do-not-log?user=publisher&pass=t0ken";
    publisher.start(PublishTarget{url, Secret(key)});
    // The second status is the failure; the first, "connecting", is skipped below.
    ASSERT_TRUE(executor.runUntil([&] { return statuses.size() >= 2; }, 10s));
    EXPECT_EQ(reported(1), (std::vector<std::string>{"reconnecting | " + interrupted +
                                                     " | 1 | transport_interrupted"}));
    publisher.stop();
    executor.runUntilIdle();
    EXPECT_EQ(reported().back(), "idle | Not sending | 0 | none");
    // Looks for a piece of the key's name and a piece of its query separately, so hiding just one
    // of them still fails.
    for (const std::string& line : publisher.transportLog().lines()) {
        EXPECT_EQ(line.find("t0ken"), std::string::npos) << line;
        EXPECT_EQ(line.find("do-not-log"), std::string::npos) << line;
    }
}

TEST_F(PublisherRunTest, AFourthWaitingTickEndsTheAttemptAsEncoderBacklog) {
    FixtureMedia::shared();
    peers::NginxRtmpServer server;
    publisher.start(PublishTarget{server.rtmpURL(), Secret("backlog")});
    // The size check must come first, because back() on an empty list is undefined.
    ASSERT_TRUE(executor.runUntil(
        [&] { return statuses.size() > 0 && statuses.all().back().state == "priming"; }, 10s))
        << server.errorLog();
    // The send loop runs only when the test runs the executor: these four arrive before it looks.
    const auto frame = std::make_shared<ProgramFrame>(1280, 720);
    // Ticks 1 to 3 may wait; tick 4 is one too many and ends the attempt. The run itself goes on,
    // as the "reconnecting" state shows.
    for (std::int64_t tick = 1; tick <= 4; ++tick) {
        publisher.submit(ProgramPacket{frame, std::vector<float>(3200), tick, nullptr});
    }
    executor.runUntilIdle();
    EXPECT_EQ(reported().back(), "reconnecting | " + interrupted + " | 1 | encoder_backlog");
    EXPECT_EQ(publisher.dropped(), 3);
    // Lets the run wind down while the local server still exists.
    publisher.stop();
    executor.runUntilIdle();
}

}  // namespace
}  // namespace quelvo
