/*
 * Drives an RtmpClient against a real nginx RTMP server, with a throttling or TLS proxy in between
 * where a test needs one, and checks what the server recorded. The client's calls complete through
 * callbacks, so the helpers below block on a Waiter and return the error, null meaning success. A
 * successful publication runs in a fixed order: connect, publish, sendFixture, finish, and only
 * then a look at the recording. Failure tests stop at the step that should fail and compare its
 * RtmpError code.
 */
#include "outputs/PrivateTransportLog.hpp"
#include "outputs/rtmp/FlvTags.hpp"
#include "outputs/rtmp/RtmpClient.hpp"
#include "platform/Outcome.hpp"

#include "FixtureEncoders.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/ProgramStreamCheck.hpp"
#include "peers/TestCertificateAuthority.hpp"
#include "peers/ThrottlingProxy.hpp"

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) for an operation's completion; its error, or none.
class Waiter {
  public:
    // The callback keeps a pointer to this Waiter, which therefore has to live until the operation
    // completes. It may run once: a second set_value on the same promise would throw.
    RtmpClient::Done done() {
        return [this](Outcome<void> outcome) { promise_.set_value(outcome.error()); };
    }
    // Callable once per Waiter, because a promise hands out its future a single time; each helper
    // below makes a fresh one. The 30 seconds turn a lost completion into a test failure instead
    // of a hang.
    std::exception_ptr wait() {
        auto future = promise_.get_future();
        if (future.wait_for(30s) != std::future_status::ready) {
            throw std::runtime_error("no completion");
        }
        return future.get();
    }

  private:
    std::promise<std::exception_ptr> promise_;
};

// A null result means success, so tests write ASSERT_FALSE(connect(...)) for a connection that
// must work.
std::exception_ptr connect(RtmpClient& client, const std::string& url) {
    Waiter waiter;
    client.connect(url, waiter.done());
    return waiter.wait();
}

std::exception_ptr publish(RtmpClient& client, const std::string& key) {
    Waiter waiter;
    client.publish(Secret(key), {}, waiter.done());
    return waiter.wait();
}

// Ends the connection once the server has what was queued (or the drain timeout passed).
void finish(RtmpClient& client) {
    // Completion without an error is expected even when the drain timeout cut the sending short;
    // only the log tells the two endings apart.
    Waiter waiter;
    client.finish(waiter.done());
    EXPECT_FALSE(waiter.wait());
}

RtmpError errorOf(const std::exception_ptr& error) {
    return codeOf<RtmpError>(error).value();
}

// Two seconds of the fixture, tagged as the publishing stream tags it.
void sendFixture(RtmpClient& client) {
    const FixtureMedia& media = FixtureMedia::shared();
    const auto sets = AvcParameterSets::find(media.accessUnits.front());
    // A failed ASSERT leaves this function only, and the calling test carries on without any media
    // sent.
    ASSERT_TRUE(sets);
    // Both sequence headers go out before the first frame, since a decoder needs the parameter
    // sets and the AAC configuration to read what follows.
    client.sendVideo(1000, FlvTags::avcSequenceHeader(sets->sps, sets->pps));
    client.sendAudio(1000, FlvTags::aacSequenceHeader(media.audioSpecificConfig));
    std::size_t audio = 0;
    for (std::size_t frame = 0; frame < 60; ++frame) {
        // Adding 15 before dividing by 30 rounds to the nearest millisecond: frame 1 gives 1015 /
        // 30 = 33 and frame 2 gives 2015 / 30 = 67, both on top of the 1000 ms start.
        const std::uint32_t time = std::uint32_t(1000 + (frame * 1000 + 15) / 30);
        client.sendVideo(time, FlvTags::avcFrame(media.accessUnits[frame], frame % 60 == 0, 0));
        // Sends the audio that is due by this picture, keeping the two streams interleaved in
        // time. An AAC frame holds 1024 samples, about 21.3 ms at 48 kHz: picture 0 takes the
        // audio at 0 ms, picture 1 (33 ms) the one at 21, picture 2 (66 ms) those at 42 and 64.
        while ((audio * 1024 * 1000) / 48000 <= frame * 1000 / 30) {
            client.sendAudio(std::uint32_t(1000 + audio * 1024 * 1000 / 48000),
                             FlvTags::aacFrame(media.aacFrames[audio % media.aacFrames.size()]));
            ++audio;
        }
    }
}

void expectFixtureRecorded(const peers::NginxRtmpServer& server, const std::string& key) {
    // The recording is waited for, as the server may still be writing it when the client has
    // finished. Sixty pictures at 30 per second make the expected 2.0 seconds.
    const peers::MediaProbe probe = peers::MediaProbe::ofFile(server.waitForRecording(key, 10s));
    EXPECT_EQ(probe.formatName, "flv");
    peers::expectPublishedProgram(probe);
    EXPECT_NEAR(probe.firstStream("video").readFrames, 60, 1);
    EXPECT_NEAR(probe.duration, 2.0, 0.2);
}

// What the client's monitor measured, from the client's thread.
class Measurements {
  public:
    // The returned function points back at this object, so a Measurements must outlive the client
    // that reports to it. The lock is needed because samples arrive on the client's thread while
    // the test reads on its own. Reset events are left out, which keeps only sampled queue sizes
    // in the list.
    RtmpClient::Monitor monitor() {
        return [this](MonitorEvent event, const NetworkMeasurement& measurement) {
            std::lock_guard guard(lock_);
            if (event != MonitorEvent::reset) queued_.push_back(measurement.queuedBytes);
        };
    }
    std::vector<std::int64_t> queued() const {
        std::lock_guard guard(lock_);
        return queued_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::int64_t> queued_;
};

TEST(RtmpClient, PublishesFlvTagsThatNginxRecordsAndFinishesOnlyOnceTheyAreSent) {
    peers::NginxRtmpServer server;
    const auto log = std::make_shared<PrivateTransportLog>();
    Measurements measurements;
    {
        RtmpClientConfiguration configuration;
        // Short enough for several samples to fall within a brief test.
        configuration.monitorInterval = 20ms;
        RtmpClient client(configuration, log);
        client.setMonitor(measurements.monitor());
        ASSERT_FALSE(connect(client, server.rtmpURL())) << server.errorLog();
        ASSERT_FALSE(publish(client, "plain-key")) << server.errorLog();
        EXPECT_TRUE(client.connected());
        sendFixture(client);
        finish(client);
        EXPECT_FALSE(client.connected());
    }
    expectFixtureRecorded(server, "plain-key");
    // The stream key is a secret: whoever holds it can publish, so it may not show up in the log.
    for (const std::string& line : log->lines()) {
        EXPECT_EQ(line.find("plain-key"), std::string::npos) << line;
    }
    // The connect and publish commands were queued and sent before the measuring began.
    const std::vector<std::int64_t> queued = measurements.queued();
    // min_element on an empty list returns its end, which must not be dereferenced, hence the
    // ASSERT.
    ASSERT_FALSE(queued.empty());
    EXPECT_GE(*std::min_element(queued.begin(), queued.end()), 0);
}

TEST(RtmpClient, FinishingGivesUpOnAServerThatStopsReadingAfterTheDrainTimeout) {
    peers::NginxRtmpServer server;
    // The proxy forwards to the server's own port, while the client below is given the proxy's.
    peers::ThrottlingProxy proxy(RtmpEndpoint::parse(server.rtmpURL()).port);
    const auto log = std::make_shared<PrivateTransportLog>();
    RtmpClientConfiguration configuration;
    configuration.drainTimeout = 300ms;
    RtmpClient client(configuration, log);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(proxy.port()) + "/live";
    ASSERT_FALSE(connect(client, url)) << server.errorLog();
    ASSERT_FALSE(publish(client, "stuck-key")) << server.errorLog();
    // Throttled only now, because connecting and publishing need the server's replies and would
    // stall too.
    proxy.setUpstreamRate(1);
    sendFixture(client);
    const auto started = std::chrono::steady_clock::now();
    finish(client);
    // The limit of 20 seconds leaves a slow machine ample room over the 300 ms drain, yet stays
    // under the Waiter's 30, so a drain that never ends cannot pass.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "the drain is bounded";
    EXPECT_FALSE(client.connected());
    const std::vector<std::string> lines = log->lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Closed before the end was sent") != std::string::npos;
    }));
}

TEST(RtmpClient, ConnectsAgainAfterTheServerWentAway) {
    peers::NginxRtmpServer server;
    const auto log = std::make_shared<PrivateTransportLog>();
    RtmpClient client({}, log);
    ASSERT_FALSE(connect(client, server.rtmpURL())) << server.errorLog();
    ASSERT_FALSE(publish(client, "first-key"));
    // The client is not told to finish: it still holds the first connection when the server goes,
    // and the same object must then connect and publish afresh.
    server.kill();
    server.restart();
    ASSERT_FALSE(connect(client, server.rtmpURL())) << server.errorLog();
    ASSERT_FALSE(publish(client, "second-key")) << server.errorLog();
    sendFixture(client);
    finish(client);
    expectFixtureRecorded(server, "second-key");
}

TEST(RtmpClient, RtmpsVerifiesTheServerThroughTheConfiguredAuthority) {
    peers::NginxRtmpServer server({.rtmps = true});
    const auto log = std::make_shared<PrivateTransportLog>();
    {
        // The end passes through the test's TLS proxy before the RTMP server answers it, which
        // a loaded machine may hold up past the usual drain; the drain's bound has its own test.
        RtmpClient client({.caFile = server.caCertificatePath(), .drainTimeout = 20s}, log);
        ASSERT_FALSE(connect(client, server.rtmpsURL())) << server.errorLog();
        ASSERT_FALSE(publish(client, "tls-key")) << server.errorLog();
        sendFixture(client);
        finish(client);
    }
    // The trace is attached to failures raised in the rest of this scope, which includes those
    // inside expectFixtureRecorded.
    SCOPED_TRACE("the client's log: " + fmt::format("{}", fmt::join(log->lines(), " | ")));
    expectFixtureRecorded(server, "tls-key");
}

TEST(RtmpClient, RefusesAnUntrustedCertificateBeforeSendingAnything) {
    peers::NginxRtmpServer server({.rtmps = true});
    const peers::TestCertificateAuthority stranger;
    const auto log = std::make_shared<PrivateTransportLog>();
    // Each round opens one TLS session with a client of its own, which is why two sessions are
    // awaited below.
    for (const std::string& caFile : {stranger.caCertificatePath(), std::string()}) {
        RtmpClient client({.caFile = caFile}, log);
        const std::exception_ptr error = connect(client, server.rtmpsURL());
        ASSERT_TRUE(error) << "trusted through " << caFile;
        EXPECT_EQ(errorOf(error), RtmpError::untrustedPeer)
            << messageOf(error, "") << "; the server's log: " << server.errorLog();
        EXPECT_FALSE(client.connected());
    }
    // Neither session got as far as the RTMP server: not one byte was passed on to it.
    for (const std::string& session : server.waitForTlsSessions(2, 10s)) {
        // Compares what follows the first space of the session's line. Without a space, find gives
        // npos, adding 1 wraps to 0, and the whole line is compared, so a malformed line fails as
        // well.
        EXPECT_EQ(session.substr(session.find(' ') + 1), "-") << session;
    }
}

TEST(RtmpClient, ConnectionFailuresAreReportedByKind) {
    const auto log = std::make_shared<PrivateTransportLog>();
    peers::NginxRtmpServer server;
    // Taken while the server runs, then used after it stopped, so that the address is well formed
    // but nobody listens there.
    const std::string url = server.rtmpURL();
    server.stop();
    RtmpClient refused({}, log);
    EXPECT_EQ(errorOf(connect(refused, url)), RtmpError::connectionFailed);

    RtmpClient invalid({}, log);
    // A bad address arrives through the completion callback like any other failure, although
    // RtmpEndpoint::parse itself throws.
    EXPECT_EQ(errorOf(connect(invalid, "http://127.0.0.1/live")), RtmpError::invalidURL);

    RtmpClient unpublished({}, log);
    EXPECT_EQ(errorOf(publish(unpublished, "key")), RtmpError::disconnected);
}

TEST(RtmpClient, PlainTcpToATlsPortFailsTheHandshake) {
    peers::NginxRtmpServer server({.rtmps = true});
    const auto log = std::make_shared<PrivateTransportLog>();
    // Long enough that only the server's answer can end the handshake.
    RtmpClientConfiguration configuration;
    configuration.replyTimeout = 30s;
    RtmpClient client(configuration, log);
    // Dropping five characters removes "rtmps" and leaves "://" with the rest, so the plain scheme
    // is joined to the TLS port.
    const std::string plain = "rtmp" + server.rtmpsURL().substr(5);
    const std::exception_ptr error = connect(client, plain);
    ASSERT_TRUE(error);
    EXPECT_EQ(errorOf(error), RtmpError::handshakeFailed);
}

}  // namespace
}  // namespace quelvo
