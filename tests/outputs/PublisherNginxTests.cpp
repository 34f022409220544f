#include "outputs/AacEncoderFactory.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/ProgramPublisher.hpp"

#include "FixtureEncoders.hpp"
#include "PublisherDoubles.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/ProgramStreamCheck.hpp"
#include "peers/TemporaryFolder.hpp"
#include "peers/TestCertificateAuthority.hpp"
#include "platform/SerialQueue.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <sstream>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

const std::string streamKey = "program-key";

bool isState(const PublisherStatus& status, const std::string& state) {
    return status.state == state;
}

// Key-frame flags and picture types of the recorded video, in order.
struct RecordedFrames {
    std::vector<bool> keyFrames;
    bool anyBFrame = false;

    static RecordedFrames of(const std::string& path) {
        const peers::ChildOutcome probe = peers::ChildProcess::run(
            {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
             "frame=key_frame,pict_type", "-of", "csv=p=0", path},
            30s);
        RecordedFrames frames;
        std::istringstream lines(probe.standardOutput);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            frames.keyFrames.push_back(line[0] == '1');
            frames.anyBFrame |= line.find('B') != std::string::npos;
        }
        return frames;
    }

    std::size_t longestKeyFrameDistance() const {
        std::size_t longest = 0, last = 0;
        for (std::size_t i = 1; i < keyFrames.size(); ++i) {
            if (keyFrames[i]) {
                longest = std::max(longest, i - last);
                last = i;
            }
        }
        return std::max(longest, keyFrames.size() - last);
    }
};

// H.264 Baseline 1280x720 at 30 fps, key frames at most 60 frames apart, no B-frames, and AAC.
void expectPublishingFormat(const std::string& recording);

// The program's own encoder, counting the pictures each of its sessions (one per connection
// attempt) was given.
class CountingVideoEncoders final : public VideoEncoderFactory {
  public:
    std::unique_ptr<VideoEncoderSession> make(const VideoSessionRequest& request) override {
        std::lock_guard guard(lock_);
        counts_.push_back(std::make_shared<std::atomic<long>>(0));
        return std::make_unique<Counting>(x264_.make(request), counts_.back());
    }
    std::vector<long> picturesPerSession() const {
        std::lock_guard guard(lock_);
        std::vector<long> counts;
        for (const auto& count : counts_) counts.push_back(count->load());
        return counts;
    }

  private:
    class Counting final : public VideoEncoderSession {
      public:
        Counting(std::unique_ptr<VideoEncoderSession> inner,
                 std::shared_ptr<std::atomic<long>> count)
            : inner_(std::move(inner)), count_(std::move(count)) {}
        std::int32_t applyBitrate(const BitrateOptions& options) override {
            return inner_->applyBitrate(options);
        }
        void setExpectedFrameRate(double rate) override { inner_->setExpectedFrameRate(rate); }
        std::vector<EncodedVideoFrame> encode(const I420Frame& picture,
                                              std::int64_t presentationTick) override {
            ++*count_;
            return inner_->encode(picture, presentationTick);
        }
        std::vector<EncodedVideoFrame> flush() override { return inner_->flush(); }

      private:
        std::unique_ptr<VideoEncoderSession> inner_;
        std::shared_ptr<std::atomic<long>> count_;
    };

    H264EncoderFactory x264_;
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<std::atomic<long>>> counts_;
};

long recordedPictures(const std::string& recording) {
    return peers::MediaProbe::ofFile(recording).firstStream("video").readFrames;
}

// A publisher on its own queue, publishing the fixture encoders' output to a real nginx.
class PublisherNginxTest : public ::testing::Test {
  protected:
    // Made before the clock runs, so that making it is no slow first frame. The run goes ahead
    // of ordinary work, as the application's does: it must take each tick within the mailbox's
    // tenth of a second, which a busy machine's ordinary work would otherwise take from it.
    PublisherNginxTest() {
        FixtureMedia::shared();
        queue.runAheadOfOrdinaryWork();
    }

    void makePublisher(RtmpClientConfiguration configuration) {
        publisher = std::make_unique<ProgramPublisher>(
            ProgramPublisher::Dependencies{queue, clock, video, audio, configuration});
        publisher->setOnStatus(statuses.callback());
    }

    std::optional<PublisherStatus> waitFor(std::function<bool(const PublisherStatus&)> wanted,
                                           std::chrono::milliseconds timeout = 20s,
                                           std::size_t from = 0) {
        return statuses.waitFor(wanted, timeout, from);
    }

    void stopAndWaitForIdle() {
        const std::size_t before = statuses.size();
        publisher->stop();
        ASSERT_TRUE(
            waitFor([](const PublisherStatus& s) { return isState(s, "idle"); }, 20s, before))
            << statesSeen();
    }

    // The states reported, each with its attempt, then why each failed attempt failed.
    std::string statesSeen() const {
        std::string states;
        for (const PublisherStatus& s : statuses.all()) {
            states += s.state + " (" + std::to_string(s.attempts) + ") ";
        }
        return publisher ? states + failedAttempts(*publisher) : states;
    }

    void makeEncodingPublisher() {
        publisher = std::make_unique<ProgramPublisher>(
            ProgramPublisher::Dependencies{queue, clock, x264, aac, {}});
        publisher->setOnStatus(statuses.callback());
    }

    void makeCountingPublisher() {
        publisher = std::make_unique<ProgramPublisher>(
            ProgramPublisher::Dependencies{queue, clock, counting, aac, {}});
        publisher->setOnStatus(statuses.callback());
    }

    bool noReconnection() const {
        const std::vector<PublisherStatus> all = statuses.all();
        return std::none_of(all.begin(), all.end(),
                            [](const PublisherStatus& s) { return isState(s, "reconnecting"); });
    }

    SerialQueue queue{"quelvo.publish"};
    SystemMonotonicClock clock;
    FixtureVideoEncoders video;
    FixtureAudioEncoders audio{video.record};
    H264EncoderFactory x264;
    CountingVideoEncoders counting;
    AacEncoderFactory aac;
    StatusLog statuses;
    std::unique_ptr<ProgramPublisher> publisher;
};

class PublisherOverEachScheme : public PublisherNginxTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(PublisherOverEachScheme, SendsTheProgramThatNginxRecords) {
    const bool rtmps = GetParam();
    peers::NginxRtmpServer server({.rtmps = rtmps});
    RtmpClientConfiguration configuration;
    if (rtmps) configuration.caFile = server.caCertificatePath();
    makePublisher(configuration);
    publisher->start(
        PublishTarget{rtmps ? server.rtmpsURL() : server.rtmpURL(), Secret(streamKey)});
    // One scheme is fed the engine's conversion, the other converts on its own.
    const bool converted = rtmps;
    const I420Frame* conversion = nullptr;
    {
        const TickFeeder feeder(*publisher, 7000, 90, converted);
        conversion = feeder.conversion().get();
        const auto sending =
            waitFor([](const PublisherStatus& s) { return isState(s, "sending"); });
        ASSERT_TRUE(sending) << statesSeen() << "\n" << server.errorLog();
        EXPECT_EQ(sending->message, "Sending • verify destination return");
        EXPECT_GE(sending->frames, 31);
        EXPECT_GE(sending->kbps, 1);
        EXPECT_EQ(sending->attempts, 1) << "an attempt failed: " << statesSeen();
        ASSERT_TRUE(waitFor([](const PublisherStatus& s) { return s.frames >= 120; }));
    }
    stopAndWaitForIdle();

    const std::vector<PublisherStatus> all = statuses.all();
    EXPECT_EQ(all.front().state, "connecting");
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const PublisherStatus& s) {
        return isState(s, "reconnecting");
    })) << "a stop never reports reconnecting";
    EXPECT_EQ(all.back().message, "Not sending");

    // Stamps restart at one second on the connection and follow the engine's tick numbers.
    const std::vector<std::int64_t> ticks = video.record.ticks();
    ASSERT_GT(ticks.size(), 50u);
    for (const I420Frame* encoded : video.record.encodedPictures()) {
        ASSERT_EQ(encoded == conversion, converted)
            << "the encoder takes the packet's conversion when it has one";
    }
    EXPECT_EQ(ticks[0], 30);
    std::vector<std::int64_t> steps;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        if (ticks[i] - ticks[i - 1] != 1) steps.push_back(ticks[i] - ticks[i - 1]);
    }
    EXPECT_EQ(steps, std::vector<std::int64_t>{5})
        << "a tick number that jumps by 5 moves the stamp by 5 ticks, and only there";
    EXPECT_EQ(video.record.audioSampleTimes.front(), 30 * 1600);
    EXPECT_EQ(video.record.audioBitrates, std::vector<std::int64_t>{128'000});
    ASSERT_EQ(video.record.sessionCount(), 1u);
    const VideoSessionRequest& session = video.record.sessions.front();
    EXPECT_EQ(session.width, 1280);
    EXPECT_EQ(session.height, 720);
    EXPECT_EQ(session.options.bitrate.bitRate, 3'500'000);
    EXPECT_EQ(session.options.maxKeyFrameIntervalDuration, 2);
    EXPECT_FALSE(session.options.allowFrameReordering);

    // The stop flushes the audio encoder once, so what it still held goes out too.
    EXPECT_EQ(video.record.audioFlushCount(), 1);
    expectPublishingFormat(server.waitForRecording(streamKey, 10s));
}

INSTANTIATE_TEST_SUITE_P(Schemes, PublisherOverEachScheme, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Rtmps" : "Rtmp"; });

TEST_F(PublisherNginxTest, EncodesTheProgramWithX264AndAac) {
    peers::NginxRtmpServer server;
    makeEncodingPublisher();
    publisher->start(PublishTarget{server.rtmpURL(), Secret(streamKey)});
    {
        const TickFeeder feeder(*publisher, 0);
        ASSERT_TRUE(waitFor([](const PublisherStatus& s) { return isState(s, "sending"); }))
            << server.errorLog();
        ASSERT_TRUE(waitFor([](const PublisherStatus& s) { return s.frames >= 150; }));
    }
    stopAndWaitForIdle();
    const std::vector<PublisherStatus> all = statuses.all();
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const PublisherStatus& s) {
        return isState(s, "reconnecting");
    })) << all.back().lastReconnectReason;
    expectPublishingFormat(server.waitForRecording(streamKey, 10s));
    // FFmpeg's own lines land in the private log, not on the console.
    const std::vector<std::string> lines = publisher->transportLog().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("[aac @ ") != std::string::npos;
    }));
}

void expectPublishingFormat(const std::string& recording) {
    const peers::MediaProbe probe = peers::MediaProbe::ofFile(recording);
    peers::expectPublishedProgram(probe);
    const peers::ProbedStream& picture = probe.firstStream("video");
    EXPECT_NEAR(picture.averageFrameRate, 30, 1.5);
    EXPECT_EQ(picture.hasBFrames, 0);
    const peers::ProbedStream& sound = probe.firstStream("audio");
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    const RecordedFrames frames = RecordedFrames::of(recording);
    EXPECT_GE(frames.keyFrames.size(), 90u);
    EXPECT_LE(frames.longestKeyFrameDistance(), 60u);
    EXPECT_FALSE(frames.anyBFrame);
}

TEST_F(PublisherNginxTest, AStopDeliversEveryPicturePublished) {
    peers::NginxRtmpServer server;
    makeCountingPublisher();
    publisher->start(PublishTarget{server.rtmpURL(), Secret(streamKey)});
    {
        const TickFeeder feeder(*publisher, 0);
        ASSERT_TRUE(waitFor([](const PublisherStatus& s) { return s.frames >= 20 * 30; }, 60s))
            << server.errorLog();
        stopAndWaitForIdle();
    }
    EXPECT_TRUE(noReconnection()) << statesSeen();
    const std::vector<long> published = counting.picturesPerSession();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_NEAR(recordedPictures(server.waitForRecording(streamKey, 10s)), published[0], 1);
}

// The encoder holds no picture back, so what a lost server takes with it is only what was on
// its way: what the socket buffers and the encode queue hold, half a second at the very most.
TEST_F(PublisherNginxTest, AReconnectionLosesOnlyThePicturesInFlight) {
    peers::NginxRtmpServer server;
    makeCountingPublisher();
    publisher->start(PublishTarget{server.rtmpURL(), Secret(streamKey)});
    const peers::TemporaryFolder kept;
    const std::string firstRecording = (kept.path() / "first.flv").string();
    {
        const TickFeeder feeder(*publisher, 0);
        ASSERT_TRUE(waitFor([](const PublisherStatus& s) { return s.frames >= 5 * 30; }, 60s))
            << server.errorLog();
        server.kill();
        ASSERT_TRUE(waitFor([](const PublisherStatus& s) { return isState(s, "reconnecting"); }));
        std::filesystem::copy_file(server.recordingPath(streamKey), firstRecording);
        server.restart();
        const std::size_t resumed = statuses.size();
        ASSERT_TRUE(
            waitFor([](const PublisherStatus& s) { return isState(s, "sending"); }, 30s, resumed))
            << server.errorLog();
        ASSERT_TRUE(waitFor([&](const PublisherStatus& s) { return s.frames >= 10 * 30; }, 60s));
        stopAndWaitForIdle();
    }
    const std::vector<long> published = counting.picturesPerSession();
    ASSERT_EQ(published.size(), 2u) << statesSeen();
    const long lost = published[0] - recordedPictures(firstRecording);
    EXPECT_GE(lost, 0);
    EXPECT_LE(lost, 15) << "of " << published[0];
    EXPECT_NEAR(recordedPictures(server.waitForRecording(streamKey, 10s)), published[1], 1);
}

TEST_F(PublisherNginxTest, ServerLossIsAnInterruptionAndSendingResumesWhenItIsBack) {
    peers::NginxRtmpServer server;
    makePublisher({});
    publisher->start(PublishTarget{server.rtmpURL(), Secret(streamKey)});
    const TickFeeder feeder(*publisher, 100);
    ASSERT_TRUE(waitFor([](const PublisherStatus& s) { return isState(s, "sending"); }));

    server.kill();
    const auto lost = waitFor([](const PublisherStatus& s) { return isState(s, "reconnecting"); });
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->message, "Output interrupted — local program and recording continue");
    EXPECT_EQ(lost->lastReconnectReason, "transport_disconnected");

    server.restart();
    const auto resumed = waitFor(
        [](const PublisherStatus& s) { return isState(s, "sending") && s.attempts >= 2; }, 30s);
    ASSERT_TRUE(resumed) << server.errorLog();
    EXPECT_EQ(resumed->lastReconnectReason, "transport_disconnected");
    stopAndWaitForIdle();
}

// An ingest still holding a session under the key, one whose end it has not noticed, refuses a
// new publish under it: the operator reads that, and the program goes on air once it lets go.
TEST_F(PublisherNginxTest, AKeyTheIngestStillHoldsIsReportedAsSuchAndSendingFollowsItsRelease) {
    peers::NginxRtmpServer server;
    SerialQueue holderQueue{"quelvo.publish.holder"};
    FixtureVideoEncoders holderVideo;
    FixtureAudioEncoders holderAudio{holderVideo.record};
    StatusLog holderStatuses;
    ProgramPublisher holder({holderQueue, clock, holderVideo, holderAudio, {}});
    holder.setOnStatus(holderStatuses.callback());
    holder.start(PublishTarget{server.rtmpURL(), Secret(streamKey)});
    const TickFeeder holderFeeder(holder, 0);
    ASSERT_TRUE(
        holderStatuses.waitFor([](const PublisherStatus& s) { return isState(s, "sending"); }, 20s))
        << server.errorLog();

    makePublisher({});
    publisher->start(PublishTarget{server.rtmpURL(), Secret(streamKey)});
    const TickFeeder feeder(*publisher, 0);
    const auto refused =
        waitFor([](const PublisherStatus& s) { return isState(s, "reconnecting"); });
    ASSERT_TRUE(refused) << statesSeen();
    EXPECT_EQ(refused->message,
              "Destination still holds the previous stream — retrying until it lets go; local "
              "program and recording continue");

    holder.stop();
    ASSERT_TRUE(
        holderStatuses.waitFor([](const PublisherStatus& s) { return isState(s, "idle"); }, 20s));
    ASSERT_TRUE(waitFor([](const PublisherStatus& s) { return isState(s, "sending"); }, 30s))
        << statesSeen() << server.errorLog();
    stopAndWaitForIdle();
}

TEST_F(PublisherNginxTest, AnUntrustedRtmpsServerIsNeverSentTo) {
    peers::NginxRtmpServer server({.rtmps = true});
    const peers::TestCertificateAuthority stranger;
    RtmpClientConfiguration configuration;
    configuration.caFile = stranger.caCertificatePath();
    makePublisher(configuration);
    publisher->start(PublishTarget{server.rtmpsURL(), Secret(streamKey)});
    const auto refused =
        waitFor([](const PublisherStatus& s) { return isState(s, "reconnecting"); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "Output interrupted — local program and recording continue");
    EXPECT_EQ(refused->lastReconnectReason, "transport_interrupted");
    stopAndWaitForIdle();
    const std::vector<PublisherStatus> all = statuses.all();
    EXPECT_TRUE(std::none_of(all.begin(), all.end(),
                             [](const PublisherStatus& s) { return isState(s, "priming"); }));
    const std::vector<std::string> lines = publisher->transportLog().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("failed (transport_interrupted): The RTMPS server is not trusted: ") !=
               std::string::npos;
    }));
    EXPECT_FALSE(std::filesystem::exists(server.recordingPath(streamKey)));
}

// A server that takes the connection and never answers holds the attempt until its time-out;
// the operator's stop must not wait for it.
TEST_F(PublisherNginxTest, AStopDuringAConnectionThatNeverAnswersEndsAtOnce) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    RtmpClientConfiguration configuration;
    configuration.connectTimeout = 10min;
    configuration.replyTimeout = 10min;
    makePublisher(configuration);
    publisher->start(
        PublishTarget{"rtmp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/live",
                      Secret(streamKey)});
    // The connection waits in the listener's backlog: the handshake has begun and stalls.
    pollfd pending{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&pending, 1, 20'000), 1);

    stopAndWaitForIdle();
    const std::vector<PublisherStatus> all = statuses.all();
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const PublisherStatus& s) {
        return isState(s, "reconnecting");
    })) << statesSeen();
    ::close(listener);
}

}  // namespace
}  // namespace quelvo
