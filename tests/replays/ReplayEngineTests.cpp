/*
 * Runs the assembled engine through capturing, importing and playing a replay, and judges it by
 * the status it reports and the files it writes. The engine hands its status to a watch through a
 * callback, and a test waits there for a condition, with a time limit, before it reads any result.
 * Each wait must follow the request it belongs to. The first test follows a captured movie until
 * its playback ends by itself; the second follows an imported picture until the test returns to
 * live.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "engine/EngineAssembly.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/EngineShutdown.hpp"
#include "peers/EngineStatusWatch.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "replays/ReplayBuffer.hpp"
#include "replays/ReplayImporter.hpp"
#include "replays/ReplayPlayer.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The whole engine on its own media queue with the real replay parts, the test pattern as its
// program.
class ReplayEngineTest : public ::testing::Test {
  protected:
    // The device peers go into the platform part as the fixture's own members, and the status
    // callback captures `this`. Both need the fixture to outlive the engine's work.
    ReplayEngineTest() {
        EngineAssembly parts{
            CapturePlatform{video, audio, localCameras},
            std::make_shared<peers::IdlePublisher>(),
            std::make_unique<ReplayBuffer>(),
            [] { return std::make_shared<ReplayPlayer>(); },
            std::make_shared<ReplayImporter>(),
            [](std::weak_ptr<Executor>) { return std::make_unique<peers::NoClips>(); },
            std::make_shared<peers::NoImports>(),
            [] { return std::shared_ptr<HighlightPlayback>(); }};
        engine = EngineAssembly::make(std::move(parts));
        engine->setOnStatus([this](EngineStatus status) { watch.set(std::move(status)); });
    }
    // Shutdown comes first, while the watch, the devices and the folder still exist. `engine` is
    // also declared last, so it is destroyed before the members it uses.
    ~ReplayEngineTest() override { peers::shutDown(engine); }
    ReplayStatus replay() { return watch.latest().replay; }

    peers::NoDevices<VideoCaptureDevice> video;
    peers::NoDevices<AudioCaptureDevice> audio;
    peers::NoLocalCameras localCameras;
    peers::EngineStatusWatch watch;
    peers::TemporaryFolder root;
    std::unique_ptr<QuelvoEngine> engine;
};

TEST_F(ReplayEngineTest, AnInstantReplayIsCapturedAsAMovieAndPlayedBackToLive) {
    engine->start({});
    const ReplayOptions options{ReplayOptions::Duration::five, ReplayOptions::Speed::full};
    ASSERT_TRUE(
        watch.waitFor([](const EngineStatus& s) { return s.replay.bufferedSeconds >= 3.0; }, 30s));
    engine->captureReplay(root.path(), options);
    // The wait also ends on an error, so a failed capture shows its message below instead of
    // running out the 30 seconds.
    ASSERT_TRUE(watch.waitFor(
        [](const EngineStatus& s) {
            return (s.replay.clipURL && !s.replay.saving) || s.replay.error;
        },
        30s));
    ReplayStatus status = replay();
    ASSERT_FALSE(status.error) << *status.error;
    EXPECT_EQ(status.capturedOptions, options);
    EXPECT_FALSE(status.imported);
    EXPECT_EQ(status.clipURL->parent_path().filename(), "Replays");
    // A copy, because replace_extension changes the path in place and the movie's own path is
    // needed again below.
    fs::path sidecar = *status.clipURL;
    EXPECT_TRUE(fs::exists(sidecar.replace_extension(".json")));
    const auto probe = peers::MediaProbe::ofFile(status.clipURL->string());
    ASSERT_EQ(probe.streams.size(), 1u);
    // A tick the ring missed under load is bridged by the one before: the movie still covers
    // exactly the 150 ticks of its window.
    long covered = 0;
    // Packets must join without a gap or overlap: `covered` is where the last one ended, and the
    // next must start there. Durations of 1, 2 and 1 give times 0, 1 and 3 and leave `covered` at
    // 4; the 2 is a picture that also fills one missed tick.
    for (const auto& [pts, duration] :
         peers::MediaProbe::videoPacketTimes(status.clipURL->string())) {
        EXPECT_EQ(pts, covered);
        EXPECT_GE(duration, 1);
        EXPECT_LE(duration, 3);
        covered = pts + duration;
    }
    EXPECT_EQ(covered, 150);
    // With this time base the 150 ticks above are 150/30 = 5.0 seconds, the duration checked next.
    EXPECT_EQ(probe.firstStream("video").timeBase, "1/30");
    EXPECT_NEAR(probe.duration, 5.0, 1e-3);

    engine->playReplay();
    // Waiting for playback to begin has to come first: the status is also "not playing" before it
    // starts, so the next wait alone could pass at once.
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return s.replay.playing; }, 10s))
        << replay().error.value_or("");
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return !s.replay.playing; }, 20s));
    status = replay();
    EXPECT_FALSE(status.error) << *status.error;
    EXPECT_FALSE(status.clipURL) << "the clip ends with its playback";
}

TEST_F(ReplayEngineTest, ADroppedPictureBecomesAStillThatStaysOnAirUntilLive) {
    const auto made = peers::ChildProcess::run(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=red:s=800x600", "-frames:v", "1",
         "-f", "image2", "-c:v", "png", "file:" + (root.path() / "Photo.PNG").string()},
        60s);
    ASSERT_TRUE(made.exit.succeeded()) << made.standardError;
    engine->start({});
    ManualExecutor caller;
    const auto taken =
        peers::runToEnd(caller, engine->importReplay(root.path() / "Photo.PNG", root.path()));
    ASSERT_TRUE(taken && taken->ok()) << "the engine took the picture in";
    // The engine's answer above only says that the picture was accepted. The clip is ready once
    // its path is set and importing has ended.
    ASSERT_TRUE(watch.waitFor(
        [](const EngineStatus& s) { return s.replay.clipURL && !s.replay.importing; }, 30s))
        << replay().error.value_or("");
    ReplayStatus status = replay();
    EXPECT_TRUE(status.imported);
    EXPECT_TRUE(status.isStill);
    EXPECT_EQ(status.clipDuration, 0);
    EXPECT_TRUE(status.clipURL->filename().string().starts_with("Still-"));

    engine->playReplay();
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return s.replay.playing; }, 10s))
        << replay().error.value_or("");
    // A still has no end of its own: after two seconds it is still on air.
    const double started = watch.latest().elapsed;
    // The two seconds are counted on the engine's own `elapsed`, while the 10 seconds only limit
    // how long the test waits for them.
    ASSERT_TRUE(watch.waitFor([&](const EngineStatus& s) { return s.elapsed > started + 2; }, 10s));
    EXPECT_TRUE(replay().playing);
    engine->returnToLive();
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return !s.replay.playing; }, 10s));
    EXPECT_FALSE(replay().error);
}

}  // namespace
}  // namespace quelvo
