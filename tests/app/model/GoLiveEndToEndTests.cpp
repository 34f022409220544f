#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ModelDoubles.hpp"
#include "engine/EngineAssembly.hpp"
#include "model/CaptureDeviceCatalogue.hpp"
#include "model/ProgramPublisherControl.hpp"
#include "model/QuelvoEngineControl.hpp"
#include "outputs/AacEncoderFactory.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/RecordingStorageSpace.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/GameServiceStandIn.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/ProgramStreamCheck.hpp"
#include "peers/PulseAudioServer.hpp"
#include "peers/RecordedV4l2Io.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/PulseAudioDirectory.hpp"
#include "platform/SerialQueue.hpp"
#include "platform/V4l2VideoDirectory.hpp"

namespace quelvo::model_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string keyPrefix = "pk_test_public_";
const std::string serviceKey = keyPrefix + std::string(31, 'K');
const std::string streamKey = "abcd-efgh-ijkl-mnop";
// The ingest host the game's YouTube server becomes; the test's resolve entry leads it to nginx.
const std::string ingestHost = "a.rtmps.youtube.com";
const VideoDeviceNode camera{{"v4l2:serial:HDMI_3060:0", "HDMI Capture 30/60"}, "/dev/video4"};
constexpr std::size_t yuyv1080 = 1920 * 1080 * 2;

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::uint16_t portOf(const std::string& url) {
    const std::size_t colon = url.rfind(':');
    return static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1, url.find('/', colon))));
}

// Feeds a source at its own pace on a thread of its own until the test ends.
class Feeder {
  public:
    Feeder(std::chrono::milliseconds period, std::function<void()> feed)
        : thread_([this, period, feed = std::move(feed)] {
              while (!stopped_) {
                  feed();
                  std::this_thread::sleep_for(period);
              }
          }) {}
    ~Feeder() {
        stopped_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

// The model over the real engine, capture layers and publisher: a capture card behind the V4L2
// seam, a board microphone of the test's own sound server, the game service's stand-in, and
// nginx behind TLS for the YouTube ingest host.
class GoLiveEndToEndTest : public ::testing::Test {
  protected:
    GoLiveEndToEndTest() {
        nlohmann::json game = testing::liveGameRow();
        game["youtube_rtmp_url"] = "rtmp://a.rtmp.youtube.com/live";
        standIn.addGame(game);
        standIn.addSchoolEvent(testing::sportsGameRow());
        io.addDevice(camera.devnode, "hdmi-card-30-60");
        lister.plug(camera);
        pulse.loadPipeSource("board", 48000, 2);
    }

    QuelvoModel& model() {
        if (model_) return *model_;
        model_ = QuelvoModel::create(
            {harness.main, harness.workers, engine,
             std::make_shared<ProgramPublisherControl>(publisher),
             std::make_shared<CaptureDeviceCatalogue>(video, audio), harness.defaults,
             InfoDictionary(), &RecordingStorageSpace::read, harness.permission, harness.urls,
             harness.web,
             GameLoaders::over(
                 service, std::make_shared<LogoFetcher>(transport, harness.workers, harness.main),
                 harness.main),
             harness.youtube, harness.wallClock, harness.continuousClock, root.path()});
        return *model_;
    }
    BroadcastState& broadcast() { return model().broadcast(); }
    bool settle(const std::function<bool()>& done) { return harness.main.runUntil(done, 30s); }
    // Lets virtual time pass in small steps while real work goes on, until `done` holds.
    bool advanceUntil(const std::function<bool()>& done) {
        for (int step = 0; step < 600; ++step) {
            if (done()) return true;
            harness.main.advance(50ms);
            harness.main.runUntil(done, 50ms);
        }
        return done();
    }
    std::string boardID() {
        for (const CaptureDevice& device : audio.devices()) {
            if (device.name.find("board") != std::string::npos) return device.id;
        }
        return "";
    }
    bool segmentStarted() const {
        const auto& folder = model_->broadcast().status->recordingDirectory;
        if (!folder || !fs::is_directory(*folder)) return false;
        for (const auto& entry : fs::directory_iterator(*folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("program-", 0) == 0) return true;
        }
        return false;
    }

    peers::GameServiceStandIn standIn;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.http().caCertificatePath()}};
    const Url origin = *Url::parse(standIn.http().origin());
    GameService service{
        GameServiceConfiguration{origin, Secret(serviceKey), origin, Secret(serviceKey), keyPrefix},
        transport};
    peers::NginxRtmpServer nginx{{.rtmps = true, .tlsHostNames = {ingestHost}}};
    RecordedV4l2Io io;
    FixtureLister lister{io};
    V4l2VideoDirectory video{io, lister};
    peers::PulseAudioServer pulse;
    SystemMonotonicClock hostClock;
    PulseAudioDirectory audio{hostClock, pulse.address()};
    peers::NoLocalCameras localCameras;
    std::shared_ptr<peers::NoImports> imports = std::make_shared<peers::NoImports>();
    SerialQueue publishQueue{"quelvo.publish"};
    H264EncoderFactory videoEncoders;
    AacEncoderFactory audioEncoders;
    std::shared_ptr<ProgramPublisher> publisher =
        std::make_shared<ProgramPublisher>(ProgramPublisher::Dependencies{
            publishQueue, hostClock, videoEncoders, audioEncoders,
            RtmpClientConfiguration{.caFile = nginx.caCertificatePath(),
                                    .resolveEntry = RtmpClientConfiguration::ResolveEntry{
                                        ingestHost, 443, "127.0.0.1", portOf(nginx.rtmpsURL())}}});
    std::shared_ptr<QuelvoEngineControl> engine =
        std::make_shared<QuelvoEngineControl>(EngineAssembly::make(EngineAssembly{
            CapturePlatform{video, audio, localCameras}, publisher,
            std::make_unique<peers::IdleReplayBuffer>(),
            [] { return std::shared_ptr<ReplayPlayback>(); }, imports,
            [](std::weak_ptr<Executor>) { return std::make_unique<peers::NoClips>(); }, imports,
            [] { return std::shared_ptr<HighlightPlayback>(); }}));
    peers::TemporaryFolder root;
    ModelHarness harness;
    std::shared_ptr<QuelvoModel> model_;
};

TEST_F(GoLiveEndToEndTest, ACheckedGameGoesLiveAfterItsRecordingAndPausesWithoutIt) {
    Feeder frames(33ms, [&] {
        io.pushFrame(camera.devnode, std::vector<std::uint8_t>(yuyv1080, 0x80), monotonicSeconds());
    });
    Feeder sound(10ms, [&] { pulse.feed("board", std::vector<float>(960, 0.25f)); });

    broadcast().gameCode.assign("52817");
    model().loadGame();
    ASSERT_TRUE(settle([&] { return !broadcast().gameLoading.get(); }));
    ASSERT_TRUE(broadcast().gameSession.get()) << broadcast().notice()->value_or("");

    model().inputs().setVideoID(camera.device.id);
    model().inputs().setVideoMode(VideoInputMode::hd1080p30);
    const std::string board = boardID();
    ASSERT_FALSE(board.empty());
    model().inputs().setAudioID(board);
    model().connect();
    ASSERT_TRUE(settle([&] {
        const EngineStatus& status = broadcast().status.get();
        return !broadcast().busy.get() && status.running && status.cameraHealthy &&
               status.audioHealthy;
    }));

    model().checks().runChecks();
    ASSERT_TRUE(settle([&] { return !broadcast().checksRunning.get(); }));
    ASSERT_TRUE(broadcast().checksPassed.get()) << broadcast().checkResult().get();
    broadcast().confirmReadiness(false);
    ASSERT_EQ(model().checks().publishBlocker(), std::nullopt);

    bool recordedFirst = false;
    sigc::connection firstReport = broadcast().publisherStatus.changed().connect([&] {
        if (broadcast().publisherStatus->active() && !recordedFirst) {
            recordedFirst = segmentStarted();
        }
    });
    model().output().goLive();
    ASSERT_TRUE(advanceUntil([&] { return broadcast().publisherStatus->state == "sending"; }))
        << broadcast().notice()->value_or("") << " " << broadcast().publisherStatus->message;
    firstReport.disconnect();
    EXPECT_TRUE(recordedFirst);
    EXPECT_TRUE(broadcast().broadcastWasStarted.get());
    ASSERT_TRUE(advanceUntil([&] { return broadcast().publisherStatus->frames > 60; }));

    model().output().stopPublishing();
    EXPECT_EQ(broadcast().notice().get(),
              "Sending paused. Local recording continues. Choose Resume sending to reconnect, or "
              "finish the event in YouTube Studio.");
    const peers::MediaProbe probe =
        peers::MediaProbe::ofFile(nginx.waitForRecording(streamKey, 20s));
    peers::expectPublishedProgram(probe);
    ASSERT_TRUE(advanceUntil([&] { return !broadcast().publisherStatus->active(); }));
    EXPECT_TRUE(broadcast().status->recording);
    EXPECT_TRUE(broadcast().sendingPaused());

    model().stop();
    ASSERT_TRUE(settle([&] { return !broadcast().busy.get() && !broadcast().status->running; }));
}

}  // namespace
}  // namespace quelvo::model_test
