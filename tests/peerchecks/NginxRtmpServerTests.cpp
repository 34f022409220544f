/*
 * Publishes a generated stream to an NginxRtmpServer with ffmpeg, waits for the file recorded
 * under the stream key, and probes that file. The key, the last part of the URL, ties the two ends
 * together, so each publish uses one of its own. Further tests cover which certificate authority
 * the publisher accepts and what is left after a stop.
 */
#include "peers/ChildProcess.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/TestCertificateAuthority.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

namespace quelvo::peers {
namespace {

using namespace std::chrono_literals;

// Two seconds of 1280x720 30 fps test picture (H.264 without B-frames) and a tone (AAC),
// published in real time to `url`, with `options` before it.
ChildOutcome publishTestStream(const std::string& url, std::vector<std::string> options = {}) {
    std::vector<std::string> arguments = {
        "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
        "-re",    "-f",           "lavfi",    "-i",        "testsrc2=size=1280x720:rate=30",
        "-f",     "lavfi",        "-i",       "sine",      "-t",
        "2",      "-c:v",         "libx264",  "-bf",       "0",
        "-c:a",   "aac",          "-f",       "flv"};
    // ffmpeg applies output options to the next output named, so the extra ones have to come
    // before the URL, which stays last.
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(url);
    return ChildProcess::run(arguments, 30s);
}

void expectTestStreamRecorded(const NginxRtmpServer& server, const std::string& streamKey) {
    const MediaProbe probe = MediaProbe::ofFile(server.waitForRecording(streamKey, 10s));
    EXPECT_EQ(probe.formatName, "flv");
    EXPECT_NEAR(probe.duration, 2.0, 0.2);
    const ProbedStream& video = probe.firstStream("video");
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_EQ(video.hasBFrames, 0);
    // 2 s at 30 fps make 60 frames; 57 to 63 pass.
    EXPECT_NEAR(video.readFrames, 60, 3);
    EXPECT_EQ(probe.firstStream("audio").codecName, "aac");
}

TEST(NginxRtmpServer, RecordsWhatIsPublishedOverRtmp) {
    NginxRtmpServer server;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(server.rtmpURL().rfind("rtmp://127.0.0.1:", 0), 0u);
    const ChildOutcome published = publishTestStream(server.rtmpURL() + "/plain-key");
    // Fatal, since without a publish there is no recording to wait for.
    ASSERT_TRUE(published.exit.succeeded()) << published.standardError << server.errorLog();
    expectTestStreamRecorded(server, "plain-key");
}

TEST(NginxRtmpServer, RtmpsIsTrustedThroughItsAuthorityAndRefusedThroughAnother) {
    NginxRtmpServer server({.rtmps = true});
    const ChildOutcome trusted =
        publishTestStream(server.rtmpsURL() + "/tls-key",
                          {"-tls_verify", "1", "-ca_file", server.caCertificatePath()});
    ASSERT_TRUE(trusted.exit.succeeded()) << trusted.standardError << server.errorLog();
    expectTestStreamRecorded(server, "tls-key");

    const TestCertificateAuthority stranger;
    const ChildOutcome refused =
        publishTestStream(server.rtmpsURL() + "/stranger-key",
                          {"-tls_verify", "1", "-ca_file", stranger.caCertificatePath()});
    EXPECT_FALSE(refused.exit.succeeded());
    // The two runs differ in authority file and key only; the message check rules out a failure of
    // another kind, such as no connection.
    EXPECT_NE(refused.standardError.find("verification"), std::string::npos)
        << refused.standardError;
    EXPECT_FALSE(std::filesystem::exists(server.recordingPath("stranger-key")));
}

TEST(NginxRtmpServer, StopsCleanlyLeavingNoProcessNorFolder) {
    std::string recording;
    pid_t pid = 0;
    {
        NginxRtmpServer server({.rtmps = true});
        pid = server.pid();
        recording = server.recordingPath("key");
        // Shows that the folder exists now, without which its absence at the end would prove
        // nothing.
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(recording).parent_path()));
        server.stop();
        // Signal 0 only asks whether the process exists; a child not yet reaped would still be
        // found, so -1 means it was reaped too.
        EXPECT_EQ(kill(pid, 0), -1);
        EXPECT_TRUE(processGroupEnds(pid, 5s));
        EXPECT_NE(server.errorLog().find("exit"), std::string::npos) << server.errorLog();
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(recording).parent_path()));
}

}  // namespace
}  // namespace quelvo::peers
