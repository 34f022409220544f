#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "peers/MediaProbe.hpp"
#include "peers/ScratchDisk.hpp"
#include "peers/SyntheticProgram.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "replays/ReplayBuffer.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Duration = ReplayOptions::Duration;
using Speed = ReplayOptions::Speed;

// A few pictures of the moving test program, made once and shown in turn.
const FrameRef& programFrame(std::int64_t tick) {
    static const std::vector<FrameRef> frames = [] {
        peers::SyntheticProgram program;
        std::vector<FrameRef> made;
        for (std::int64_t tick = 0; tick < 8; ++tick) made.push_back(program.frame(tick * 5));
        return made;
    }();
    return frames[std::size_t(tick % std::int64_t(frames.size()))];
}

std::vector<std::string> hiddenFiles(const fs::path& folder) {
    std::vector<std::string> hidden;
    if (!fs::exists(folder)) return hidden;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) hidden.push_back(name);
    }
    return hidden;
}

class ReplayBufferTest : public ::testing::Test {
  protected:
    explicit ReplayBufferTest(ReplayMovie::Deadlines deadlines = {})
        : buffer(captureQueue, exportQueue, deadlines) {
        buffer.setOnStatus([this](ReplayStatus status) { reports.push_back(std::move(status)); });
        buffer.reset(true);
        captureQueue->runUntilIdle();
        reports.clear();
    }

    // Ticks `from` to `to`, each encoded before the next is appended.
    void feed(std::int64_t from, std::int64_t to, const std::set<std::int64_t>& missing = {}) {
        for (std::int64_t tick = from; tick <= to; ++tick) {
            if (missing.contains(tick)) continue;
            buffer.append(programFrame(tick), tick);
            captureQueue->runUntilIdle();
        }
    }
    void requestAt(std::int64_t tick, ReplayOptions options) {
        buffer.capture(tick, folder(), options);
        captureQueue->runUntilIdle();
    }
    // Runs the pending save and brings its result back.
    void save() {
        exportQueue->runUntilIdle();
        captureQueue->runUntilIdle();
    }
    // Requests a replay of `options` at `tick`, feeds its window's last ticks and saves it.
    ReplayStatus captureAt(std::int64_t tick, ReplayOptions options) {
        requestAt(tick, options);
        EXPECT_TRUE(last().capturing) << last().error.value_or("no report");
        feed(tick + 1, options.window(tick).end);
        EXPECT_TRUE(last().saving) << last().error.value_or("");
        save();
        return last();
    }
    const ReplayStatus& last() const { return reports.back(); }
    fs::path folder() const { return root.path() / "Session" / "Replays"; }

    std::shared_ptr<ManualExecutor> captureQueue = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualExecutor> exportQueue = std::make_shared<ManualExecutor>();
    peers::TemporaryFolder root;
    ReplayBuffer buffer;
    std::vector<ReplayStatus> reports;
};

TEST_F(ReplayBufferTest, EveryLengthAndSpeedSavesAMovieTimedInProgramTicksAtItsSpeed) {
    feed(1, 240);
    std::int64_t tick = 240;
    for (const Duration duration : {Duration::five, Duration::eight, Duration::ten}) {
        for (const Speed speed : {Speed::half, Speed::slow, Speed::full}) {
            const ReplayOptions options{duration, speed};
            SCOPED_TRACE(options.label());
            const ReplayStatus status = captureAt(tick, options);
            ASSERT_FALSE(status.error) << *status.error;
            ASSERT_TRUE(status.clipURL);
            const fs::path movie = *status.clipURL;
            EXPECT_EQ(movie.parent_path(), folder());
            EXPECT_TRUE(movie.filename().string().starts_with("Replay-"));
            EXPECT_EQ(status.capturedOptions, options);
            EXPECT_DOUBLE_EQ(status.clipDuration, options.playbackSeconds());
            EXPECT_FALSE(status.saving);

            const auto probe = peers::MediaProbe::ofFile(movie.string());
            ASSERT_EQ(probe.streams.size(), 1u) << "no sound track";
            const auto& video = probe.firstStream("video");
            EXPECT_EQ(video.codecName, "h264");
            EXPECT_EQ(video.width, 1280);
            EXPECT_EQ(video.height, 720);
            EXPECT_EQ(video.readFrames, options.coveredTicks());
            EXPECT_EQ(video.timeBase, "1/" + std::to_string(options.playbackTimescale()));
            EXPECT_NEAR(probe.duration, options.playbackSeconds(), 1e-3);
            const auto times = peers::MediaProbe::videoPacketTimes(movie.string());
            ASSERT_FALSE(times.empty());
            EXPECT_EQ(times.front().first, 0) << "the movie starts at 0";

            fs::path sidecar = movie;
            sidecar.replace_extension(".json");
            const auto description =
                nlohmann::json::parse(root.read(fs::relative(sidecar, root.path()).string()));
            const std::int64_t start = options.window(tick).start;
            EXPECT_EQ(description, (nlohmann::json{
                                       {"audio", "silent"},
                                       {"playbackDurationSeconds", options.playbackSeconds()},
                                       {"scoreboard", "as-captured"},
                                       {"sourceDurationSeconds", int(duration)},
                                       {"sourceStartSeconds", double(start) / 30.0},
                                       {"speed", double(int(speed)) / 100.0},
                                   }));
            tick = options.window(tick).end;
        }
    }
    EXPECT_TRUE(hiddenFiles(folder()).empty());
}

TEST_F(ReplayBufferTest, TheDescriptionIsSortedAndIndented) {
    const std::string text = ReplayMovie::description(9821, {Duration::eight, Speed::slow});
    const auto parsed = nlohmann::json::parse(text);
    EXPECT_NEAR(parsed["sourceStartSeconds"].get<double>(), 327.3666666, 1e-6);
    EXPECT_DOUBLE_EQ(parsed["playbackDurationSeconds"].get<double>(), 240.0 / 21.0);
    std::vector<std::size_t> positions;
    for (const char* key : {"\"audio\"", "\"playbackDurationSeconds\"", "\"scoreboard\"",
                            "\"sourceDurationSeconds\"", "\"sourceStartSeconds\"", "\"speed\""}) {
        positions.push_back(text.find(std::string("\n  ") + key));
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        ASSERT_NE(positions[i], std::string::npos) << i;
        if (i > 0) {
            EXPECT_GT(positions[i], positions[i - 1]);
        }
    }
}

TEST_F(ReplayBufferTest, BufferedSecondsGrowWithTheRingAndStopAtEight) {
    feed(1, 90);
    EXPECT_DOUBLE_EQ(last().bufferedSeconds, 3.0);
    feed(91, 400);
    EXPECT_DOUBLE_EQ(last().bufferedSeconds, 8.0);
    // One report every sixth tick and nothing in between.
    EXPECT_EQ(reports.size(), 400u / 6u);
}

TEST_F(ReplayBufferTest, AFrameFindingAllThreeSlotsTakenIsDropped) {
    for (const std::int64_t tick : {6, 12, 18, 24}) buffer.append(programFrame(tick), tick);
    captureQueue->runUntilIdle();
    ASSERT_EQ(reports.size(), 3u) << "tick 24 never reached the encoder";
    EXPECT_DOUBLE_EQ(last().bufferedSeconds, 13.0 / 30.0);
    buffer.append(programFrame(30), 30);
    captureQueue->runUntilIdle();
    EXPECT_EQ(reports.size(), 4u) << "every slot came back";
}

TEST_F(ReplayBufferTest, ARequestWithTooLittleBufferedChangesNothing) {
    feed(1, 177);  // 5.9 seconds
    const std::size_t before = reports.size();
    requestAt(177, {Duration::eight, Speed::slow});
    EXPECT_EQ(reports.size(), before);
    feed(178, 240);
    EXPECT_FALSE(last().capturing);
    EXPECT_FALSE(last().saving);
}

TEST_F(ReplayBufferTest, ARequestWhileASaveRunsIsIgnored) {
    feed(1, 240);
    requestAt(240, {Duration::five, Speed::full});
    feed(241, 300);
    ASSERT_TRUE(last().saving);
    const std::size_t before = reports.size();
    requestAt(300, {Duration::five, Speed::full});
    EXPECT_EQ(reports.size(), before);
    feed(301, 360);
    EXPECT_FALSE(last().capturing);
    save();
    EXPECT_EQ(exportQueue->pendingCount(), 0u) << "one save only";
    ASSERT_TRUE(last().clipURL);
    std::size_t movies = 0;
    for (const auto& entry : fs::directory_iterator(folder())) {
        movies += entry.path().extension() == ".mov" ? 1 : 0;
    }
    EXPECT_EQ(movies, 1u);
}

TEST_F(ReplayBufferTest, AWindowReachingBeforeTheOldestFrameIsStillWarmingUp) {
    feed(100, 400);
    requestAt(300, {Duration::ten, Speed::full});  // from tick 61
    EXPECT_EQ(last().error, "Replay is still warming up. Try Capture again in a moment.");
    EXPECT_FALSE(last().capturing);
}

TEST_F(ReplayBufferTest, TwoMissingTicksAreBridgedByTheFrameBeforeThem) {
    feed(1, 240, {200, 201});
    const ReplayOptions options{Duration::eight, Speed::slow};
    requestAt(240, options);
    feed(241, 300);
    save();
    ASSERT_TRUE(last().clipURL) << last().error.value_or("");
    const auto times = peers::MediaProbe::videoPacketTimes(last().clipURL->string());
    ASSERT_EQ(times.size(), 238u);
    const long before = 199 - options.window(240).start;
    const auto gap = std::find_if(times.begin(), times.end(),
                                  [&](const auto& time) { return time.first == before; });
    ASSERT_NE(gap, times.end());
    EXPECT_EQ(gap->second, 3) << "tick 199 lasts three ticks";
    EXPECT_EQ(std::next(gap)->first, before + 3);
    EXPECT_EQ(times.back().first + times.back().second, 240) << "ends at sourceTicks";
}

TEST_F(ReplayBufferTest, ThreeMissingTicksFailTheCaptureWithTheLeadToWaitFor) {
    feed(1, 240, {250, 251, 252});
    requestAt(240, {Duration::eight, Speed::slow});
    feed(241, 300, {250, 251, 252});
    EXPECT_EQ(last().error,
              "Replay missed video frames. Wait 6 seconds with a stable program, then capture "
              "again.");
    EXPECT_FALSE(last().capturing);
    EXPECT_FALSE(last().saving);
    EXPECT_EQ(exportQueue->pendingCount(), 0u);
}

TEST_F(ReplayBufferTest, ARequestWhoseFramesStopTimesOutAfterFiveSeconds) {
    feed(1, 240);
    requestAt(240, {Duration::five, Speed::full});
    feed(241, 250);
    captureQueue->advance(4900ms);
    EXPECT_TRUE(last().capturing);
    captureQueue->advance(100ms);
    EXPECT_EQ(last().error,
              "Replay capture timed out. Live program continues; try again when video is stable.");
    EXPECT_FALSE(last().capturing);
}

TEST_F(ReplayBufferTest, SuspendingWithARequestPendingReportsItAndKeepsTheClip) {
    feed(1, 240);
    const auto first = captureAt(240, {Duration::five, Speed::full});
    ASSERT_TRUE(first.clipURL);
    feed(301, 400);
    requestAt(400, {Duration::five, Speed::full});
    buffer.suspend();
    captureQueue->runUntilIdle();
    EXPECT_EQ(last().error,
              "Program stopped before replay capture finished. Previously saved clips are kept.");
    EXPECT_EQ(last().clipURL, first.clipURL);
    EXPECT_EQ(last().bufferedSeconds, 0);
    EXPECT_FALSE(last().capturing);
    // Disabled: frames are dropped and requests ignored.
    const std::size_t before = reports.size();
    feed(401, 420);
    EXPECT_EQ(reports.size(), before);
}

TEST_F(ReplayBufferTest, ASaveRunningAcrossASuspensionStillDeliversItsClip) {
    feed(1, 240);
    const ReplayOptions options{Duration::five, Speed::half};
    requestAt(240, options);
    feed(241, 300);
    ASSERT_TRUE(last().saving);
    buffer.suspend();
    captureQueue->runUntilIdle();
    save();
    ASSERT_TRUE(last().clipURL) << last().error.value_or("");
    EXPECT_EQ(last().capturedOptions, options);
    EXPECT_FALSE(last().saving);
}

TEST_F(ReplayBufferTest, ASaveRunningAcrossAResetLeavesItsFilesButNeverBecomesTheClip) {
    feed(1, 240);
    requestAt(240, {Duration::five, Speed::half});
    feed(241, 300);
    ASSERT_TRUE(last().saving);
    buffer.reset(true);
    captureQueue->runUntilIdle();
    const std::size_t afterReset = reports.size();
    save();
    EXPECT_EQ(reports.size(), afterReset) << "the stale save reports nothing";
    EXPECT_FALSE(last().clipURL);
    EXPECT_FALSE(last().saving);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) {
        names.push_back(entry.path().extension().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".json", ".mov"}));
}

TEST_F(ReplayBufferTest, AFullDiskFailsTheSaveWithItsReasonAndLeavesNoTemporaryFile) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::tmpfs, 2'000'000);
    if (!disk) return;
    feed(1, 240);
    const fs::path replays = disk->path() / "Replays";
    buffer.capture(240, replays, {Duration::ten, Speed::full});
    captureQueue->runUntilIdle();
    feed(241, 300);
    save();
    ASSERT_TRUE(last().error);
    EXPECT_TRUE(last().error->starts_with("Replay could not be saved: ")) << *last().error;
    EXPECT_NE(last().error->find("No space left on device"), std::string::npos) << *last().error;
    EXPECT_FALSE(last().clipURL);
    EXPECT_FALSE(last().saving);
    EXPECT_TRUE(hiddenFiles(replays).empty());
    EXPECT_TRUE(fs::is_empty(replays));
}

TEST_F(ReplayBufferTest, ResetForgetsTheRingAndTheClipAndDisabledDropsEverything) {
    feed(1, 240);
    ASSERT_TRUE(captureAt(240, {Duration::five, Speed::full}).clipURL);
    buffer.reset(false);
    captureQueue->runUntilIdle();
    EXPECT_EQ(last().bufferedSeconds, 0);
    EXPECT_FALSE(last().clipURL);
    const std::size_t before = reports.size();
    feed(301, 330);
    requestAt(330, {Duration::five, Speed::full});
    EXPECT_EQ(reports.size(), before);
}

}  // namespace
}  // namespace quelvo
