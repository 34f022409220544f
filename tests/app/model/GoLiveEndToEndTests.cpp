/*
 * Takes a broadcast from chosen inputs to a stream that nginx has recorded, using the real engine,
 * capture layers, encoders and publisher. Feeder threads push frames and sound into the device
 * seams while the test pumps the model's main executor. The helpers build on one another: load a
 * game, apply inputs, run the checks, confirm readiness, go live, then pause and probe what
 * arrived. Feeders must run before inputs are applied, because the checks wait for healthy
 * signals. Real work is awaited with settle(), and work that also needs virtual time with
 * advanceUntil().
 */
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "DeviceDoubles.hpp"
#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "engine/EngineAssembly.hpp"
#include "engine/QuelvoEngine.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/CaptureDeviceCatalogue.hpp"
#include "model/GameLoaders.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDependencies.hpp"
#include "model/YouTubeControl.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "outputs/AacEncoderFactory.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/ProgramPublisher.hpp"
#include "outputs/RecordingStorageSpace.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/GameServiceStandIn.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/ProgramStreamCheck.hpp"
#include "peers/PulseAudioServer.hpp"
#include "peers/RecordedV4l2Io.hpp"
#include "peers/TemporaryFolder.hpp"
#include "peers/YouTubeControlStandIn.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/PulseAudioDirectory.hpp"
#include "platform/SerialQueue.hpp"
#include "platform/V4l2VideoDirectory.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo::model_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string keyPrefix = "pk_test_public_";
const std::string serviceKey = keyPrefix + std::string(31, 'K');
// Also the name under which nginx's recording is awaited, so a broadcast has to publish with this
// key for its file to be found.
const std::string streamKey = "abcd-efgh-ijkl-mnop";
// The ingest host the game's YouTube server becomes; the test's resolve entry leads it to nginx.
const std::string ingestHost = "a.rtmps.youtube.com";
const VideoDeviceNode camera{{"v4l2:serial:HDMI_3060:0", "HDMI Capture 30/60"}, "/dev/video4"};
// YUYV packs a pixel into two bytes, so one frame is 4,147,200 bytes.
constexpr std::size_t yuyv1080 = 1920 * 1080 * 2;

// The recordings go to the test's folder, but how full the machine's disk is must not decide the
// checks: the volume reads as roomy.
RecordingStorageSpace ampleDisk(const fs::path&) {
    return RecordingStorageSpace(RecordingStorageSpace::recommendedBytes * 2);
}

// Whole seconds and nanoseconds joined into one number: 12 s and 500,000,000 ns give 12.5. Used to
// stamp the pushed frames.
double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Searching from the end passes over the scheme's colon, and stoi stops at the first character
// that is no digit: a URL ending in ":1936/live" gives 1936. Without a port, stoi throws.
std::uint16_t portOf(const std::string& url) {
    const std::size_t colon = url.rfind(':');
    return static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1, url.find('/', colon))));
}

// Feeds a source at its own pace on a thread of its own until the test ends.
class Feeder {
  public:
    // The thread holds this object's address, so a Feeder must stay where it was built; its atomic
    // member already rules out copying and moving.
    Feeder(std::chrono::milliseconds period, std::function<void()> feed)
        : thread_([this, period, feed = std::move(feed)] {
              while (!stopped_) {
                  feed();
                  std::this_thread::sleep_for(period);
              }
          }) {}
    // The flag is set before the join, which then waits for the current feed and at most one
    // sleep. After that the callback's captures are no longer used.
    ~Feeder() {
        stopped_ = true;
        thread_.join();
    }

  private:
    // Declared before the thread, so the flag is initialized when the thread first reads it.
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

// The model over the real engine, capture layers and publisher: a capture card behind the V4L2
// seam, a board microphone of the test's own sound server, the game service's stand-in, and
// nginx behind TLS for the YouTube ingest host.
class GoLiveEndToEndTest : public ::testing::Test {
  protected:
    // Devices are registered here, before a test asks for the model. The row's plain RTMP server
    // is replaced with YouTube's, whose ingest host the publisher's resolve entry covers.
    GoLiveEndToEndTest() {
        nlohmann::json game = testing::liveGameRow();
        game["youtube_rtmp_url"] = "rtmp://a.rtmp.youtube.com/live";
        standIn.addGame(game);
        standIn.addSchoolEvent(testing::sportsGameRow());
        io.addDevice(camera.devnode, "hdmi-card-30-60");
        lister.plug(camera);
        pulse.loadPipeSource("board", 48000, 2);
    }
    // The capture card, the sound server and the publisher go only once the engine is gone.
    ~GoLiveEndToEndTest() override {
        // The model holds the engine, so it goes first. Left to member destruction, the harness,
        // declared after the engine, would be gone before the engine was released.
        model_.reset();
        QuelvoEngine::release(engine);
    }

    // Built on first use, so a test can still change the harness beforehand. A YouTube control set
    // after the first call has no effect, because the choice between it and the harness's default
    // is made once, here. The publisher passed in is the same object the engine was assembled
    // with.
    QuelvoModel& model() {
        if (model_) return *model_;
        model_ = QuelvoModel::create(
            {harness.main, harness.workers, engine, publisher,
             std::make_shared<CaptureDeviceCatalogue>(video, audio), harness.defaults,
             InfoDictionary(), ampleDisk, harness.permission, harness.urls, harness.web,
             GameLoaders::over(
                 service, std::make_shared<LogoFetcher>(transport, harness.workers, harness.main),
                 harness.main),
             harness.youtubeControl ? harness.youtubeControl : harness.youtube, harness.wallClock,
             harness.continuousClock, root.path()});
        return *model_;
    }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    ProgramControl& program() { return model().program(); }
    OutputControl& output() { return model().output(); }
    PreflightChecks& checks() { return model().checks(); }
    // Does not advance the virtual clock itself. A condition that depends on a model timer belongs
    // in advanceUntil().
    bool settle(const std::function<bool()>& done) { return harness.main.runUntil(done, 30s); }
    // Lets virtual time pass in small steps while real work goes on, until `done` holds.
    bool advanceUntil(const std::function<bool()>& done) {
        // At most 600 steps of 50 ms, which is 30 s of virtual time. The real wait in a step ends
        // early once the condition holds, and the last check after the loop catches a condition
        // met in the final step.
        for (int step = 0; step < 600; ++step) {
            if (done()) return true;
            harness.main.advance(50ms);
            harness.main.runUntil(done, 50ms);
        }
        return done();
    }
    std::string boardID() { return deviceIDNamed(audio.devices(), "board"); }
    // Reads the model directly instead of creating it, so model() must have been called before. No
    // recording folder yet counts as no segment.
    bool segmentStarted() const {
        const auto& folder = model_->program().status()->recordingDirectory;
        if (!folder || !fs::is_directory(*folder)) return false;
        for (const auto& entry : fs::directory_iterator(*folder)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 is a prefix test: it looks at the start of the name and
            // nowhere else.
            if (name.rfind("program-", 0) == 0) return true;
        }
        return false;
    }

    // Chooses the capture card and the board microphone and starts the program on them.
    void applyInputs() {
        // Both inputs are chosen before connect(), which starts the program on them. An empty ID
        // for the board would mean the sound server's source was not listed, so the helper stops
        // there.
        model().inputs().setVideoID(camera.device.id);
        model().inputs().setVideoMode(VideoInputMode::hd1080p30);
        const std::string board = boardID();
        ASSERT_FALSE(board.empty());
        model().inputs().setAudioID(board);
        model().program().connect();
    }
    // Applies the inputs, waits for their signals and runs the checks.
    void applyAndRunChecks() {
        // An ASSERT leaves just the function it stands in. This wrapper makes the caller stop too,
        // so a failed step is not followed by misleading ones.
        ASSERT_NO_FATAL_FAILURE(applyInputs());
        // Needs both feeders already running; without frames and sound the signals do not become
        // healthy and the wait times out. The checks are started once the program has settled.
        ASSERT_TRUE(settle([&] {
            const EngineStatus& status = program().status().get();
            return !program().busy().get() && status.running && status.cameraHealthy &&
                   status.audioHealthy;
        }));
        model().checks().runChecks();
        ASSERT_TRUE(settle([&] { return !checks().checksRunning().get(); }));
        ASSERT_TRUE(checks().checksPassed().get()) << checks().checkResult().get();
    }
    // The same, then confirms readiness: nothing blocks sending.
    void applyAndCheck() {
        ASSERT_NO_FATAL_FAILURE(applyAndRunChecks());
        // Comes after the checks have passed, and the blocker is read last: an empty one means
        // nothing stands in the way of goLive().
        model().checklist().confirmReadiness(false);
        ASSERT_EQ(model().checks().publishBlocker(), std::nullopt);
    }
    // Goes live until frames flow; notes whether a segment existed when the publisher began.
    void goLiveUntilSending(bool& recordedFirst) {
        // Cleared first so that a value left by the caller cannot pass for an observation. The
        // watcher is connected before goLive(), so the publisher's first active report is not
        // missed.
        recordedFirst = false;
        sigc::connection firstReport = output().publisherStatus().changed().connect([&] {
            if (output().publisherStatus()->active() && !recordedFirst) {
                recordedFirst = segmentStarted();
            }
        });
        model().output().goLive();
        ASSERT_TRUE(advanceUntil([&] { return output().publisherStatus()->state == "sending"; }))
            << notices().of(NoticeSource::output).value_or("") << " "
            << output().publisherStatus()->message;
        // Cut before the wait for frames, so later status changes cannot alter the answer.
        firstReport.disconnect();
        // At the chosen 30 frames a second, more than 60 frames is about two seconds of program,
        // enough to leave nginx something to probe.
        ASSERT_TRUE(advanceUntil([&] { return output().publisherStatus()->frames > 60; }));
    }
    // Stops sending, checks what nginx kept, and finds the recording still running.
    void pauseAndCheckWhatArrived() {
        // Sending is stopped before nginx's file is awaited, so the probe sees a finished stream.
        // The last check is the point of a pause: the publisher is idle while the program still
        // records.
        model().output().stopPublishing();
        peers::expectPublishedProgram(
            peers::MediaProbe::ofFile(nginx.waitForRecording(streamKey, 20s)));
        ASSERT_TRUE(advanceUntil([&] { return !output().publisherStatus()->active(); }));
        EXPECT_TRUE(program().status()->recording);
    }

    // The order of these members matters: later ones take references, paths and ports from earlier
    // ones while being built, and are destroyed before them.
    peers::GameServiceStandIn standIn;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.http().caCertificatePath()}};
    const Url origin = *Url::parse(standIn.http().origin());
    GameService service{
        GameServiceConfiguration{origin, Secret(serviceKey), origin, Secret(serviceKey), keyPrefix},
        transport};
    // The certificate is made out for the ingest host, because that is the name the publisher
    // connects to even though nginx runs locally.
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
    // The resolve entry sends connections for the ingest host's port 443 to nginx's own port on
    // the loopback. The host name stays as it is, so TLS is checked against the test's certificate
    // authority under the real name.
    std::shared_ptr<ProgramPublisher> publisher =
        std::make_shared<ProgramPublisher>(ProgramPublisher::Dependencies{
            publishQueue, hostClock, videoEncoders, audioEncoders,
            RtmpClientConfiguration{.caFile = nginx.caCertificatePath(),
                                    .resolveEntry = RtmpClientConfiguration::ResolveEntry{
                                        ingestHost, 443, "127.0.0.1", portOf(nginx.rtmpsURL())}}});
    // Capture and publishing are real, while replay, clips, imports and highlights are idle or
    // absent parts, since no test here uses them. Declared after the platform and publisher it is
    // built from.
    std::shared_ptr<QuelvoEngine> engine = EngineAssembly::make(
        EngineAssembly{CapturePlatform{video, audio, localCameras}, publisher,
                       std::make_unique<peers::IdleReplayBuffer>(),
                       [] { return std::shared_ptr<ReplayPlayback>(); }, imports,
                       [](std::weak_ptr<Executor>) { return std::make_unique<peers::NoClips>(); },
                       imports, [] { return std::shared_ptr<HighlightPlayback>(); }});
    // Loads the game by its code from the game service.
    void loadGame() {
        // Waits for loading to end, then asserts the session separately, since a refused load ends
        // too. The notice in the message tells why.
        broadcast().setGameCode("52817");
        model().loading().loadGame();
        ASSERT_TRUE(settle([&] { return !model().loading().gameLoading().get(); }));
        ASSERT_TRUE(broadcast().gameSession().get())
            << notices().of(NoticeSource::loading).value_or("");
    }
    // Loads the game, starts the program on the capture card and the board, and runs the checks.
    void loadAndCheck() {
        ASSERT_NO_FATAL_FAILURE(loadGame());
        ASSERT_NO_FATAL_FAILURE(applyAndRunChecks());
    }
    // The Feeder is returned as a fresh temporary and so is built directly in the caller's
    // variable, which an immovable type needs. A 33 ms period gives roughly 30 frames a second.
    // Bytes of 0x80 throughout make a mid-grey picture with neutral colour, and the stamp is taken
    // at each push so that frame times move forward.
    Feeder feedFrames() {
        return Feeder(33ms, [&] {
            io.pushFrame(camera.devnode, std::vector<std::uint8_t>(yuyv1080, 0x80),
                         monotonicSeconds());
        });
    }
    // 960 floats are 480 stereo pairs, exactly 10 ms at 48 kHz, which matches the period. The
    // constant 0.25 gives a level that is not silence.
    Feeder feedSound() {
        return Feeder(10ms, [&] { pulse.feed("board", std::vector<float>(960, 0.25f)); });
    }

    peers::TemporaryFolder root;
    ModelHarness harness;
    // The YouTube control endpoint, for the broadcasts under its control. Its transport goes
    // after the model and before the executor its transfers end on.
    peers::YouTubeControlStandIn youtubeControl;
    HttpsTransport controlTransport{
        HttpsTransport::Configuration{youtubeControl.http().caCertificatePath()}};
    // Declared last and so destroyed first, should the destructor's reset ever go: the model uses
    // nearly everything above.
    std::shared_ptr<QuelvoModel> model_;
};

TEST_F(GoLiveEndToEndTest, ACheckedGameGoesLiveAfterItsRecordingAndPausesWithoutIt) {
    // Feeders are locals of the test, so their threads are joined before the fixture and the
    // devices they feed are torn down.
    const Feeder frames = feedFrames();
    const Feeder sound = feedSound();
    ASSERT_NO_FATAL_FAILURE(loadGame());
    ASSERT_NO_FATAL_FAILURE(applyAndCheck());

    bool recordedFirst = false;
    goLiveUntilSending(recordedFirst);
    EXPECT_TRUE(recordedFirst);
    EXPECT_TRUE(output().broadcastWasStarted().get());

    pauseAndCheckWhatArrived();
    EXPECT_EQ(notices().of(NoticeSource::output),
              "Sending paused. Local recording continues. Choose Resume sending to reconnect, or "
              "finish the event in YouTube Studio.");
    // The checks know of the pause as well, which sets it apart from a broadcast that was never
    // started.
    EXPECT_TRUE(checks().sendingPaused());

    // Pausing leaves the program running, so it is stopped explicitly and awaited before teardown.
    model().program().stop();
    ASSERT_TRUE(settle([&] { return !program().busy().get() && !program().status()->running; }));
}

// The school's event under per-event control from approval to its end: YouTube's "complete"
// stops sending to nginx while the recording goes on.
TEST_F(GoLiveEndToEndTest, TheSchoolEndingTheEventThroughQuelvoStopsSending) {
    const std::string requestID = "3f2a9c1e-7b4d-4e8a-9c1f-2d3e4f5a6b7c";
    const std::string school = "99999999-8888-4777-8666-555555555555";
    const auto storage =
        std::make_shared<KeychainRelayCredentialStorage>("org.zorvanta.Quelvo.test.go-live");
    auto lifecycle = std::make_shared<YouTubeLifecycle>(YouTubeLifecycle::Dependencies{
        harness.main, harness.urls,
        YouTubeControlClient::connection(controlTransport, harness.main,
                                         *Url::parse(youtubeControl.base())),
        storage,
        YouTubeLifecycle::approvalModelsOver(
            QuelvoOrganizationClient::defaultTransport(controlTransport, harness.main), *storage,
            *harness.wallClock)});
    // Has to come before the first call of model(), which happens inside loadAndCheck(); the model
    // takes its YouTube control when it is created.
    harness.youtubeControl = lifecycle;
    // Replies differ in their state alone, so each step below is caused by that one word: ready,
    // live, then complete.
    auto eventState = [](const std::string& state) {
        return nlohmann::json{{"approved", true},   {"eventId", "AbCdEfGhI_-"},
                              {"state", state},     {"privacy", "unlisted"},
                              {"ingest", "active"}, {"allowedActions", {"end"}}};
    };
    const Feeder frames = feedFrames();
    const Feeder sound = feedSound();
    // Readiness is not confirmed yet. The school's approval is still open, and the choice of how
    // the event ends has to be settled first.
    ASSERT_NO_FATAL_FAILURE(loadAndCheck());
    ASSERT_TRUE(lifecycle->schoolYouTubeEndControl());
    EXPECT_TRUE(model().youtube().needsSchoolEndingChoice());

    // The page is in place before control is requested, so the lifecycle finds it when it asks.
    youtubeControl.approvalPage(requestID, peers::YouTubeControlStandIn::schoolApprovalPage(
                                               *Uuid::parse(school), requestID));
    lifecycle->requestYouTubeControl();
    // Waits for the first status request to be answered and the check to finish while the approval
    // is still pending. Changing the reply earlier could let that first request see "ready" and
    // skip the pending stage.
    ASSERT_TRUE(settle([&] {
        return lifecycle->youtubeApproval().get() && youtubeControl.requestsTo("status") == 1 &&
               !model().youtube().youtubeStatusChecking().get();
    }));
    EXPECT_EQ(harness.urls->opened.size(), 1u);
    youtubeControl.set(eventState("ready"));
    // Uses virtual time because the lifecycle has to ask for the status again before it sees the
    // new reply. The approval then clears, and with it the need for an ending choice.
    ASSERT_TRUE(advanceUntil([&] { return !lifecycle->youtubeApproval().get(); }))
        << notices().of(NoticeSource::output).value_or("");
    EXPECT_FALSE(model().youtube().needsSchoolEndingChoice());
    model().checklist().confirmReadiness(false);
    ASSERT_EQ(model().checks().publishBlocker(), std::nullopt);

    model().output().goLive();
    ASSERT_TRUE(advanceUntil([&] { return output().publisherStatus()->state == "sending"; }))
        << notices().of(NoticeSource::output).value_or("") << " "
        << output().publisherStatus()->message;
    // The event turns live after frames have begun to flow, as a real one would. The frame count
    // is awaited too, so that nginx has enough to probe later.
    youtubeControl.set(eventState("live"));
    ASSERT_TRUE(advanceUntil([&] {
        return model().youtube().youtubeState().get()->isLive() &&
               output().publisherStatus()->frames > 60;
    }));
    EXPECT_TRUE(model().youtube().youtubeLiveAt().get());

    ASSERT_TRUE(model().youtube().canEndYouTube());
    // The reply is set before the transition is requested. From here the test makes no call to
    // stop publishing, so the publisher can go idle only because the event was reported complete.
    youtubeControl.transitionTo(eventState("complete"));
    lifecycle->transitionYouTube(false);
    ASSERT_TRUE(advanceUntil([&] { return !output().publisherStatus()->active(); }));
    EXPECT_EQ(notices().of(NoticeSource::youtube), YouTubeLifecycle::endedText);
    EXPECT_TRUE(model().youtube().youtubeEndConfirmed().get());
    EXPECT_TRUE(program().status()->recording);
    // Unlike a pause, an ended event cannot be resumed: the blocker now refuses sending, although
    // the recording goes on until stop().
    EXPECT_EQ(model().checks().publishBlocker(),
              "This broadcast has ended. Save & finish, then create a new broadcast.");
    const peers::MediaProbe probe =
        peers::MediaProbe::ofFile(nginx.waitForRecording(streamKey, 20s));
    peers::expectPublishedProgram(probe);
    model().program().stop();
    ASSERT_TRUE(settle([&] { return !program().busy().get() && !program().status()->running; }));
}

TEST_F(GoLiveEndToEndTest, AnAdHocBroadcastRecordsItsFirstSegmentBeforeItsOwnDestinationIsFed) {
    const Feeder frames = feedFrames();
    const Feeder sound = feedSound();

    AdHocBroadcast::Setup setup = scrimmage();
    // The same ingest host as the game's, so the publisher's resolve entry leads this destination
    // to nginx as well. No game is loaded; server and key come from the setup.
    setup.server = "rtmp://a.rtmp.youtube.com/live";
    setup.streamKey = Secret(streamKey);
    model().loading().createAdHoc(AdHocBroadcast(setup));
    ASSERT_NO_FATAL_FAILURE(applyAndCheck());

    bool recordedFirst = false;
    goLiveUntilSending(recordedFirst);
    EXPECT_TRUE(recordedFirst);
    EXPECT_FALSE(output().outputStarting().get());

    pauseAndCheckWhatArrived();
    model().program().stop();
    ASSERT_TRUE(settle([&] { return !program().busy().get() && !program().status()->running; }));
}

// The sound server crashes under the running program and starts again: the commentary reads as
// lost, then comes back by itself on the microphone the operator chose.
TEST_F(GoLiveEndToEndTest, TheCommentaryReturnsByItselfAfterTheSoundServerRestarts) {
    const Feeder frames = feedFrames();
    // Not feedSound(), because an exception that leaves a thread ends the whole process, and
    // feeding throws while the server is down. Swallowing it lets the same feeder carry on once
    // the source is back.
    const Feeder sound(10ms, [&] {
        try {
            pulse.feed("board", std::vector<float>(960, 0.25f));
        } catch (const std::runtime_error&) {
            // No pipe to feed while the server is down.
        }
    });
    // Neither a game nor the checks are needed: the commentary is watched on a running program
    // that is not sending.
    ASSERT_NO_FATAL_FAILURE(applyInputs());
    const std::string board = model().inputs().audioID().get();
    ASSERT_TRUE(settle([&] {
        return program().status()->running && program().status()->audio == "Receiving audio";
    }));
    std::vector<std::string> texts;
    // Connected before the crash and keeping each change of text once, so a short-lived line is
    // still found afterwards even if no wait happened to catch it.
    sigc::connection watch = program().status().changed().connect([&] {
        if (texts.empty() || texts.back() != program().status()->audio) {
            texts.push_back(program().status()->audio);
        }
    });

    pulse.crashAndRestart();
    // Past the interruption's own line: for 0.8 s the samples received before it still count as
    // live, and the tick says so.
    ASSERT_TRUE(settle([&] {
        return !program().status()->audioHealthy &&
               program().status()->audio != "Capture interrupted — reconnect source";
    }));
    // The source is loaded again under its old name only after the loss has been seen, so the
    // return cannot hide the interruption.
    pulse.loadPipeSource("board", 48000, 2);
    ASSERT_TRUE(settle([&] {
        return program().status()->audioHealthy && program().status()->audio == "Receiving audio";
    })) << program().status()->audio;
    // The test never chooses the input again; an unchanged ID shows that the program came back on
    // the operator's own choice.
    EXPECT_EQ(model().inputs().audioID().get(), board);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Disconnected — waiting for selected device"),
              texts.end())
        << ::testing::PrintToString(texts);
    EXPECT_EQ(texts.back(), "Receiving audio");
    // Disconnected before the program stops, so the texts of the shutdown do not join the list
    // that is recorded next.
    watch.disconnect();
    RecordProperty("commentaryTexts", ::testing::PrintToString(texts));
    model().program().stop();
    ASSERT_TRUE(settle([&] { return !program().busy().get() && !program().status()->running; }));
}

}  // namespace
}  // namespace quelvo::model_test
