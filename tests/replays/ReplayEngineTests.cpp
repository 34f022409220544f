#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "engine/EngineAssembly.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/EngineStatusWatch.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/TemporaryFolder.hpp"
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
    ReplayEngineTest() {
        EngineAssembly parts{CapturePlatform{video, audio, localCameras},
                             std::make_shared<peers::IdlePublisher>(),
                             std::make_unique<ReplayBuffer>(),
                             [] { return std::make_shared<ReplayPlayer>(); },
                             std::make_shared<ReplayImporter>(),
                             [](Executor&) { return std::make_unique<peers::NoClips>(); },
                             std::make_shared<peers::NoImports>(),
                             [] { return std::shared_ptr<HighlightPlayback>(); }};
        engine = EngineAssembly::make(std::move(parts));
        engine->setOnStatus([this](EngineStatus status) { watch.set(std::move(status)); });
    }
    ~ReplayEngineTest() override {
        std::promise<void> stopped;
        engine->stop([&] { stopped.set_value(); });
        stopped.get_future().wait_for(30s);
    }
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
    fs::path sidecar = *status.clipURL;
    EXPECT_TRUE(fs::exists(sidecar.replace_extension(".json")));
    const auto probe = peers::MediaProbe::ofFile(status.clipURL->string());
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.firstStream("video").readFrames, 150);
    EXPECT_EQ(probe.firstStream("video").timeBase, "1/30");
    EXPECT_NEAR(probe.duration, 5.0, 1e-3);

    engine->playReplay();
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return s.replay.playing; }, 10s))
        << replay().error.value_or("");
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return !s.replay.playing; }, 20s));
    status = replay();
    EXPECT_FALSE(status.error) << *status.error;
    EXPECT_FALSE(status.clipURL) << "the clip ends with its playback";
}

}  // namespace
}  // namespace quelvo
