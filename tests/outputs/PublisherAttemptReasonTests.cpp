#include "diagnostics/DiagnosticSample.hpp"
#include "outputs/ProgramPublisher.hpp"

#include "FixtureEncoders.hpp"
#include "PublisherDoubles.hpp"
#include "peers/LoopbackSockets.hpp"
#include "peers/LoopbackTcpPeer.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/TestCertificateAuthority.hpp"
#include "platform/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// A port of 127.0.0.1 that nothing listens on any more.
std::uint16_t closedPort() {
    std::uint16_t port = 0;
    const int listener = peers::listenOnLoopback(port, 1);
    ::close(listener);
    return port;
}

std::string rtmpAt(std::uint16_t port) {
    return "rtmp://127.0.0.1:" + std::to_string(port) + "/live";
}

// Each way a first attempt fails, over a real peer on loopback, leaves its own reason in the
// transport log and in the status the support report samples; the operator reads the Part's
// words either way.
TEST(PublisherAttemptReasons, EachFailedAttemptKeepsItsOwnReason) {
    FixtureMedia::shared();
    peers::LoopbackTcpPeer silent;
    peers::LoopbackTcpPeer hangsUp;
    std::jthread hangingUp([&] {
        hangsUp.accept();
        hangsUp.read(1537);  // the client's first handshake bytes, then the end
        hangsUp.closeConnection();
    });
    peers::NginxRtmpServer tls({.rtmps = true});
    const peers::TestCertificateAuthority stranger;
    // A label longer than names allow, so the look-up fails here, asking no name server.
    const std::string unresolvable = "rtmp://" + std::string(64, 'q') + ".invalid/live";

    struct Case {
        const char* name;
        std::string url;
        std::string caFile;
        std::string reason;  // how the reason begins
    };
    const Case cases[] = {
        {"accepts and never answers", rtmpAt(silent.port()), "",
         "The RTMP server did not answer in time: no answer to the RTMP handshake within 3 s."},
        {"closes after the first bytes", rtmpAt(hangsUp.port()), "",
         "The RTMP handshake failed: the server closed the connection."},
        {"refuses the connection", rtmpAt(closedPort()), "",
         "Could not reach the RTMP server: Connection refused."},
        {"has a certificate of another authority", tls.rtmpsURL(), stranger.caCertificatePath(),
         "The RTMPS server is not trusted: "},
        {"has a name that does not resolve", unresolvable, "",
         "Could not reach the RTMP server: its name did not resolve ("},
    };
    std::vector<std::string> reasons;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialQueue queue("quelvo.publish");
        SystemMonotonicClock clock;
        FixtureVideoEncoders video;
        FixtureAudioEncoders audio{video.record};
        StatusLog statuses;
        ProgramPublisher publisher({queue, clock, video, audio, {.caFile = c.caFile}});
        publisher.setOnStatus(statuses.callback());
        publisher.start(PublishTarget{c.url, Secret("reason-key")});
        const auto failed = statuses.waitFor(
            [](const PublisherStatus& s) { return s.state == "reconnecting"; }, 30s);
        // The run ends before its queue goes.
        const std::size_t before = statuses.size();
        publisher.stop();
        ASSERT_TRUE(statuses.waitFor([](const PublisherStatus& s) { return s.state == "idle"; },
                                     30s, before));
        ASSERT_TRUE(failed) << "the first attempt never ended";

        EXPECT_EQ(failed->message, PublisherStatus::interruptedMessage);
        EXPECT_TRUE(failed->lastFailure.starts_with(c.reason)) << failed->lastFailure;
        reasons.push_back(failed->lastFailure);
        const std::vector<std::string> lines = publisher.transportLog().lines();
        const std::string line =
            "warning: Attempt 1 failed (transport_interrupted): " + failed->lastFailure;
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
            << "not in the transport log: " << line;
        for (const std::string& kept : lines) {
            EXPECT_EQ(kept.find("reason-key"), std::string::npos) << kept;
        }
        // The support report samples the status, reason and all.
        const DiagnosticSample sample =
            DiagnosticSample::take(WallTime{}, EngineStatus{}, *failed, {}, {}, {});
        EXPECT_EQ(toJson(sample).value("publishFailure", ""), failed->lastFailure);
    }
    std::sort(reasons.begin(), reasons.end());
    EXPECT_EQ(std::adjacent_find(reasons.begin(), reasons.end()), reasons.end())
        << "two ways of failing gave one reason";
}

}  // namespace
}  // namespace quelvo
