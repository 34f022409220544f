/*
 * Runs the app model with real parts where other harness tests can do with scripted ones: a
 * defaults file on disk, an engine with its own media thread, and a volume read for its free
 * space. A ModelHarness supplies the remaining parts. Tests act through the model's inputs,
 * program and storage, wait on the main executor until a state shows, and then compare the model
 * with what was written to disk or asked of the engine. Settings that shape the model, such as the
 * recording folder, are made before the model is first asked for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include <nlohmann/json.hpp>

#include "HeldThumbnails.hpp"
#include "ModelHarness.hpp"
#include "ScriptedEngine.hpp"
#include "engine/EngineAssembly.hpp"
#include "engine/QuelvoEngine.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/BroadcastState.hpp"
#include "model/CaptureDeviceCatalogue.hpp"
#include "model/GameLoaders.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDependencies.hpp"
#include "model/RecordingStorageState.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/HealthJournalLines.hpp"
#include "peers/PrivateUserFolders.hpp"
#include "peers/ScratchFilesystem.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileDefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;

using peers::privateConfigHome;

// Starts each test without a defaults file. A restart is played by opening a new store on the same
// path and then calling harness.restart(), so the file is what carries settings across.
class DefaultsFileTest : public ::testing::Test {
  protected:
    DefaultsFileTest() {
        // Has to come before openStore, or the store could load what an earlier test left. A
        // folder that does not exist is no error for remove_all.
        std::filesystem::remove_all(privateConfigHome() / "zorvanta-quelvo");
        openStore();
    }
    void openStore() {
        harness.defaults = std::make_shared<FileDefaultsStore>(FileDefaultsStore::standardPath());
    }
    // Reads the file itself and not the store, so a test sees what has reached the disk. If the
    // file is missing, parse throws and the test fails.
    nlohmann::json file() const {
        std::ifstream in(privateConfigHome() / "zorvanta-quelvo" / "defaults.json");
        return nlohmann::json::parse(in);
    }

    ModelHarness harness;
};

TEST_F(DefaultsFileTest, ADelayLandsUnderItsExactKeyAndIsReadBackAfterARestart) {
    InputSettings& inputs = harness.model().inputs();
    inputs.setVideoID("cam-1");
    inputs.setVideoMode(VideoInputMode::hd1080p50);
    inputs.setAudioID("mic-2");
    inputs.setDelayMS(140);
    // The key joins the input's role, camera, video mode and microphone, so a delay belongs to
    // that combination and not to one device. The value is expected on disk right after the
    // setter, with no separate save.
    EXPECT_EQ(file().at("audioDelay.v1.commentary.cam-1.hd1080p50.mic-2"), 140);

    // The new store comes first, so the restarted model cannot read values that were only in the
    // old store's memory.
    openStore();
    InputSettings& restarted = harness.restart().inputs();
    // The delay reads 0 until the same camera, mode and microphone are chosen again; then the
    // stored 140 is found under their key.
    EXPECT_EQ(restarted.delayMS().get(), 0);
    restarted.setVideoID("cam-1");
    restarted.setVideoMode(VideoInputMode::hd1080p50);
    restarted.setAudioID("mic-2");
    EXPECT_EQ(restarted.delayMS().get(), 140);
}

TEST_F(DefaultsFileTest, DeviceIdentifiersWithSlashesColonsAndDotsStayOpaqueKeys) {
    const std::string camera = "/dev/v4l/by-id/usb-Cam_1.2:3-video-index0";
    const std::string microphone = "alsa_input.usb-0d8c:0014.analog-stereo";
    InputSettings& inputs = harness.model().inputs();
    inputs.setVideoID(camera);
    inputs.setAmbientID(microphone);
    inputs.setAmbientDelayMS(80);
    // No video mode was set, so its place in the key reads "automatic". The identifiers contain
    // dots themselves, which means that the key can be looked up whole but not split back into its
    // parts.
    const std::string key = "audioDelay.v1.ambient." + camera + ".automatic." + microphone;
    EXPECT_EQ(file().at(key), 80);

    openStore();
    InputSettings& restarted = harness.restart().inputs();
    restarted.setVideoID(camera);
    restarted.setAmbientID(microphone);
    EXPECT_EQ(restarted.ambientDelayMS().get(), 80);
    // This name is the start of the saved microphone's name. It must give 0, as keys match in full
    // and not by prefix.
    restarted.setAmbientID("alsa_input.usb-0d8c:0014");
    EXPECT_EQ(restarted.ambientDelayMS().get(), 0);
}

// The real engine on its own queue, with no devices and nothing to publish to.
class RealEngineTest : public ::testing::Test {
  protected:
    RealEngineTest() {
        EngineAssembly parts{
            CapturePlatform{video, audio, localCameras},
            std::make_shared<peers::IdlePublisher>(),
            std::make_unique<peers::IdleReplayBuffer>(),
            [] { return std::shared_ptr<ReplayPlayback>(); },
            imports,
            [](std::weak_ptr<Executor>) { return std::make_unique<peers::NoClips>(); },
            imports,
            [] { return std::shared_ptr<HighlightPlayback>(); }};
        // The harness's scripted engine is dropped and not replaced there, so tests of this
        // fixture look at the engine through the model and not through harness.engine.
        harness.engine.reset();
        control = EngineAssembly::make(std::move(parts));
    }
    // The engine's media thread reports to the harness's executor, so the engine goes first.
    ~RealEngineTest() override {
        // The model was given a share in the engine, so it goes before the engine is released and
        // cannot call on it afterwards.
        model_.reset();
        QuelvoEngine::release(control);
    }

    // Builds the model on the first call and returns the same one after that. recordingRoot and
    // storageReader are copied at that moment, so a test must set them before its first call; a
    // later change would not reach the model.
    QuelvoModel& model() {
        if (!model_) {
            QuelvoModel::Dependencies dependencies{
                harness.main,
                harness.workers,
                control,
                harness.publisher,
                std::make_shared<CaptureDeviceCatalogue>(video, audio),
                harness.defaults,
                InfoDictionary(),
                [](const std::filesystem::path&) { return RecordingStorageSpace(std::nullopt); },
                harness.permission,
                harness.urls,
                harness.web,
                harness.games.loaders(),
                harness.youtube,
                harness.wallClock,
                harness.continuousClock,
                recordingRoot,
                nullptr,
                true,
                nullptr,
                nullptr,
                nullptr,
                harness.chooser,
                harness.revealed,
                harness.trash,
                std::bind_front(&HeldThumbnails::read, &harness.thumbnails)};
            dependencies.storageReader = storageReader;
            dependencies.recordingRoot = recordingRoot;
            // A real journal, so a recording leaves health files that a test can read back.
            dependencies.healthJournal = [](BroadcastHealthJournal::Completion onFailure) {
                return std::make_shared<BroadcastHealthJournal>(std::move(onFailure));
            };
            model_ = QuelvoModel::create(std::move(dependencies));
        }
        return *model_;
    }

    // Runs the main executor for `span` of real time, its virtual clock following in steps.
    void runFor(Nanoseconds span) {
        // The condition below is never true, so each round uses up its 100 ms before the clocks
        // move. For 20 s that makes 200 rounds, small enough for timers 5 s apart to fall due one
        // by one instead of all at once.
        for (Nanoseconds run{0}; run < span; run += 100ms) {
            harness.main.runUntil([] { return false; }, 100ms);
            harness.main.advance(100ms);
            harness.wallClock->advance(100ms);
        }
    }

    // Members are destroyed in reverse order, so the device lists, declared first, outlast the
    // harness and engine that were given them.
    peers::NoDevices<VideoCaptureDevice> video;
    peers::NoDevices<AudioCaptureDevice> audio;
    peers::NoLocalCameras localCameras;
    std::shared_ptr<peers::NoImports> imports = std::make_shared<peers::NoImports>();
    // Reports no size, which suits tests that do not record. A recording needs a known amount of
    // free space, so a test that makes one sets its own reader.
    RecordingStorageState::StorageReader storageReader = [](const std::filesystem::path&) {
        return RecordingStorageSpace(std::nullopt);
    };
    ModelHarness harness;
    // Initialised from harness, so it must stay declared after it.
    std::filesystem::path recordingRoot = harness.recordingRoot;
    std::shared_ptr<QuelvoEngine> control;
    std::shared_ptr<QuelvoModel> model_;
};

TEST_F(RealEngineTest, ConnectWithNothingChosenRunsTheTestSlateAndTone) {
    model().inputs().setTestTone(true);
    model().program().connect();
    // Running and busy are separate states, and both have to settle before the inputs are checked.
    // The limit is there because the engine works in real time on its own thread.
    ASSERT_TRUE(harness.main.runUntil(
        [&] { return model().program().status()->running && !model().program().busy().get(); },
        20s));
    // With no camera or microphone chosen there is nothing to ask permission for.
    EXPECT_TRUE(harness.permission->asked.empty());
    const InputApplicationState application = model().inputs().inputApplication();
    EXPECT_EQ(application.label(), "Test slate active");
    EXPECT_EQ(application.symbol(), "checkmark.circle.fill");
    EXPECT_TRUE(model().inputs().canCutCamera(CameraSlot::one));

    model().program().stop();
    ASSERT_TRUE(harness.main.runUntil([&] { return !model().program().busy().get(); }, 20s));
    ASSERT_TRUE(harness.main.runUntil([&] { return !model().program().status()->running; }, 20s));
}

TEST_F(RealEngineTest, ARecordingOfTheTestSlateKeepsAJournalThatMatchesItsSummary) {
    const peers::TemporaryFolder root;
    // Set, like the reader below, before the first call of model(), which copies both.
    recordingRoot = root.path();
    // 50 GB, well above the 10 GB that the refusal notice asks for.
    storageReader = [](const std::filesystem::path&) {
        return RecordingStorageSpace(std::int64_t(50'000'000'000));
    };
    model().inputs().setTestTone(true);
    model().program().connect();
    ASSERT_TRUE(harness.main.runUntil(
        [&] { return model().program().status()->running && !model().program().busy().get(); },
        20s));
    model().program().record();
    ASSERT_TRUE(harness.main.runUntil([&] { return model().healthHistory().active().get(); }, 20s));
    // Copied while the recording is active, because the files in it are read only after the
    // recording has ended.
    const std::filesystem::path folder = *model().healthHistory().folder();
    runFor(20s);
    // The same call that started the recording ends it.
    model().program().record();
    // The end of recording is not enough: the engine may still be finalizing and the history still
    // saving. Reading the files sooner could find them incomplete.
    ASSERT_TRUE(harness.main.runUntil(
        [&] {
            const EngineStatus& status = model().program().status().get();
            return !status.recording && !status.finalizing &&
                   !model().healthHistory().active().get() &&
                   !model().healthHistory().saving().get();
        },
        60s));

    const auto lines = peers::healthJournalLines(folder / "health-history.jsonl");
    // Stops the test on a short journal, since front, back and size() - 2 below need those lines
    // to exist.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines.front()["kind"], "start");
    EXPECT_EQ(lines.back()["kind"], "finished");
    std::int64_t samples = 0;
    std::int64_t maxQueue = 0;
    for (const auto& line : lines) {
        if (line["kind"] != "sample") continue;
        ++samples;
        // The type is named because the two arguments differ, one an integer and the other a JSON
        // value that is converted to it.
        maxQueue = std::max<std::int64_t>(maxQueue, line["sample"]["publishingQueueBytes"]);
        EXPECT_TRUE(line["sample"]["health"]["program"]);
    }
    // Every 5 s of the 20, and the last one when the recording ended.
    EXPECT_GE(samples, 5);
    // The summary is held against the count and maximum worked out from the journal lines above,
    // so the two files have to agree.
    const nlohmann::json summary =
        nlohmann::json::parse(*AtomicFile::read(folder / "health-summary.json"));
    EXPECT_EQ(summary["state"], "finished");
    EXPECT_EQ(summary["sampleCount"], samples);
    EXPECT_EQ(summary["maxPublishingQueueBytes"], maxQueue);
    EXPECT_EQ(summary["endedAt"], lines.back()["time"]);
    // The finished line comes last, so the last sample is the line before it: index 5 in a journal
    // of 7 lines.
    EXPECT_EQ(summary["lastSampleAt"], lines[lines.size() - 2]["time"]);

    model().program().stop();
    ASSERT_TRUE(harness.main.runUntil([&] { return !model().program().status()->running; }, 20s));
}

TEST(RecordingSpaceTest, ASmallVolumeRefusesTheRecordingWithItsSize) {
    std::string refusal;
    // 64 * 1024 * 1024 is 67,108,864 bytes, far less than the 10 GB needed. Where such a volume
    // cannot be had, the test is skipped with the reason and does not fail.
    auto volume = peers::ScratchFilesystem::tmpfs(64 * 1024 * 1024, refusal);
    if (!volume) GTEST_SKIP() << refusal;
    ModelHarness harness;
    harness.recordingRoot = volume->path() / "Videos" / "Zorvanta Quelvo";
    QuelvoModel& model = harness.model();
    // The real reader walks up from a folder that does not exist yet.
    setForTest(model.storage().storageSpace(), RecordingStorageSpace::read(harness.recordingRoot));
    ASSERT_TRUE(model.storage().storageSpace()->availableBytes.has_value());
    // Gives the harness the number just read from the volume, so the check made by record() works
    // with the same size as the storage state.
    harness.freeBytes = model.storage().storageSpace()->availableBytes;
    model.program().record();
    ASSERT_TRUE(
        harness.settleUntil([&] { return model.notices().of(NoticeSource::program).has_value(); }));
    const std::string notice = *model.notices().of(NoticeSource::program);
    // rfind with position 0 looks only at the start, so this tests the prefix. The number of
    // megabytes between the two checked parts is left open, as it depends on the volume.
    EXPECT_EQ(notice.rfind("Recording disk: ", 0), 0u) << notice;
    EXPECT_NE(notice.find(" MB available. Free more than 10 GB before recording."),
              std::string::npos)
        << notice;
    // The refusal comes before the engine is asked for anything.
    EXPECT_TRUE(harness.engine->callsStartingWith("startRecording").empty());
}

TEST(RecordingSpaceTest, AnUnreadableVolumeRefusesTheRecording) {
    ModelHarness harness;
    // An unknown size is not taken as enough room, nor reported as a full disk: it has a notice of
    // its own.
    harness.freeBytes = std::nullopt;
    harness.model().program().record();
    ASSERT_TRUE(harness.settleUntil(
        [&] { return harness.model().notices().of(NoticeSource::program).has_value(); }));
    EXPECT_EQ(harness.model().notices().of(NoticeSource::program),
              "Recording disk space could not be checked. Open Storage and refresh before "
              "recording.");
}

TEST(RecordingSpaceTest, AHangingVolumeReadNeverHoldsUpTheMainExecutor) {
    std::promise<void> release;
    // Shared because more than one read waits on it, and because the callback that captures it has
    // to be copyable.
    std::shared_future<void> released = release.get_future().share();
    ModelHarness harness;
    harness.beforeRead = [released] { released.wait(); };
    QuelvoModel& model = harness.model();
    model.program().record();
    model.storage().refreshStorage();
    model.storage().refreshStorage();
    bool ran = false;
    // If a read ran on the main executor, it would wait for a release that is set only further
    // down, and runUntilIdle would never return. The flag shows that other work still gets its
    // turn.
    harness.main.post([&] { ran = true; });
    harness.main.runUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(model.storage().storageChecked().get());
    EXPECT_TRUE(model.storage().storageRefreshing().get());

    // Only after the checks above, which need the reads to be still hanging.
    release.set_value();
    ASSERT_TRUE(harness.settleUntil([&] {
        return !harness.engine->callsStartingWith("startRecording").empty() &&
               !model.storage().storageRefreshing().get();
    }));
    // One record and two refreshes led to two reads, not three, so repeated requests do not pile
    // up behind a volume that hangs.
    EXPECT_EQ(harness.readRoots().size(), 2u);
    EXPECT_TRUE(model.storage().storageChecked().get());
}

}  // namespace
}  // namespace quelvo::model_test
