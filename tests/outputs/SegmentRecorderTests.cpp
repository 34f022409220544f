/*
 * Records synthetic program pictures and audio into numbered .mov segments and checks both the
 * files and the manifest describing them. Ticks count pictures at 30 per second and decide where
 * segments start and end. Files are written on a writer thread, so tests feed ticks through the
 * fixture and call stop before they read a finished file. The manifest moves from "recording" to
 * "complete" or "error", and is read back from disk rather than trusted from memory alone. Two
 * tests look past the output, at the writer's priority and at how freed memory returns to the
 * system.
 */
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <thread>

#include "outputs/RecorderFixture.hpp"
#include "peers/MediaProbe.hpp"
#include "platform/ThreadPriority.hpp"

namespace quelvo::testing {
namespace {

using Segment = RecordingManifest::Segment;

// Gives a reference, so the result has to outlive its use. Only for a recording that ended well.
const std::filesystem::path& folderOf(const RecordingResult& result) {
    return result.value();
}

std::string errorOf(const RecordingResult& result) {
    return messageOf(result.error(), "not a failure");
}

void expectProgramFile(const std::filesystem::path& file, double seconds) {
    SCOPED_TRACE(file.filename().string());
    const auto probe = peers::MediaProbe::ofFile(file.string());
    const auto& video = probe.firstStream("video");
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_DOUBLE_EQ(video.frameRate, 30.0);
    EXPECT_EQ(video.hasBFrames, 0);
    // Counts the pictures actually decoded, so a lost one shows: 1.5 seconds must hold 45 and a
    // full minute 1800.
    EXPECT_EQ(video.readFrames, std::lround(seconds * 30));
    const auto& audio = probe.firstStream("audio");
    EXPECT_EQ(audio.codecName, "aac");
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channels, 2);
    // Looser than the picture count, because AAC comes in blocks of 1024 samples that seldom end
    // together with the last picture.
    EXPECT_NEAR(probe.duration, seconds, 0.1);
}

class SegmentRecorderTest : public RecorderFixture {};

TEST_F(SegmentRecorderTest, RecordsSixtySecondSegmentsThatEachStartAtZero) {
    const auto folder = scratch / "Quelvo-2026-12-25T19-00-00Z-ABCDEF";
    auto recorder = makeRecorder(folder);
    // The first tick need not be 0: the recording's time line starts at it.
    feed(*recorder, 500, 125 * 30);
    const auto result = stop(*recorder);
    ASSERT_EQ(folderOf(result), folder);

    const auto manifest = manifestOnDisk(folder);
    // What the recorder reports in memory and what it saved must agree once it has stopped.
    EXPECT_EQ(manifest, recorder->manifest());
    EXPECT_EQ(manifest.state, "complete");
    EXPECT_EQ(manifest.droppedVideoFrames, 0);
    EXPECT_EQ(manifest.droppedAudioBuffers, 0);
    const std::vector<Segment> expected{{"program-0001.mov", 0, 60, true, std::nullopt},
                                        {"program-0002.mov", 60, 60, true, std::nullopt},
                                        {"program-0003.mov", 120, 5, true, std::nullopt}};
    EXPECT_EQ(manifest.segments, expected);
    for (const auto& segment : expected) {
        // Each file's own duration is checked, so a later segment that kept the recording's
        // running time would fail.
        expectProgramFile(folder / segment.file, segment.durationSeconds);
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(SegmentRecorderTest, StopBeforeAnyTickGivesACompleteEmptyRecording) {
    const auto folder = scratch / "nested" / "session";
    auto recorder = makeRecorder(folder);
    // The manifest exists as soon as the recorder is made, before any tick, and the missing parent
    // folders are created with it.
    EXPECT_EQ(manifestOnDisk(folder).state, "recording");
    EXPECT_EQ(folderOf(stop(*recorder)), folder);
    const auto manifest = manifestOnDisk(folder);
    EXPECT_EQ(manifest.state, "complete");
    EXPECT_TRUE(manifest.segments.empty());
    // Stopped for good: later ticks write nothing.
    recorder->append(pictures[0], peers::SyntheticProgram::audio(0), 0);
    EXPECT_TRUE(recorder->manifest().segments.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "program-0001.mov"));
}

// Each segment's encoders are made and closed on a thread of their own. Had glibc raised its
// mapping threshold when their big blocks were freed, the next ones would come from per-thread
// arenas that never shrink back, and memory would grow at every segment change.
// A real-time media thread's children start as ordinary work, as this test's thread is: the
// writer raises itself before it opens the encoders, whose threads inherit its level.
TEST_F(SegmentRecorderTest, TheWriterRunsAheadOfOrdinaryWorkWhateverStartedIt) {
    bool raisable = false;
    // Tried on a thread that ends at once: on Linux the nice level belongs to the single thread,
    // so the test's own level stays as it was.
    std::thread([&] { raisable = ::setpriority(PRIO_PROCESS, id_t(::gettid()), -10) == 0; }).join();
    if (!raisable) GTEST_SKIP() << "this user may not lower a nice level";
    // From ordinary work, whatever level the suite was started at.
    ASSERT_EQ(::setpriority(PRIO_PROCESS, id_t(::gettid()), 0), 0);
    std::promise<int> niceLevel;
    auto settings = fastSettings();
    // Runs on the writer's thread as it opens a segment. The promise can be set once only, which
    // holds because a single tick with 60-second segments opens just one. It is declared ahead of
    // the recorder and so outlives the writer that uses it.
    settings.writer.opening = [&niceLevel] {
        niceLevel.set_value(::getpriority(PRIO_PROCESS, id_t(::gettid())));
    };
    auto recorder = makeRecorder(scratch / "session", 60, std::nullopt, settings);
    recorder->append(pictures[0], peers::SyntheticProgram::audio(0), 0);
    auto level = niceLevel.get_future();
    // Bounded, so that a writer that never opens fails the test instead of hanging it.
    ASSERT_EQ(level.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(level.get(), ThreadPriority::raisedNiceLevel);
    EXPECT_TRUE(stop(*recorder).ok());
}

TEST_F(SegmentRecorderTest, LargeBlocksFreedByASegmentGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's own allocator leaves mallinfo2 empty";
#endif
    // A whole segment is written first, so that the encoders have made and freed their big blocks
    // before the allocator is examined.
    auto recorder = makeRecorder(scratch / "session");
    recorder->append(pictures[0], peers::SyntheticProgram::audio(0), 0);
    ASSERT_TRUE(stop(*recorder).ok());

    // Through a volatile pointer, so that the compiler keeps every call.
    void* (*volatile allocate)(std::size_t) = std::malloc;
    constexpr std::size_t size = 4 * 1024 * 1024;
    // By default glibc raises its mapping threshold when a mapped block is freed. After this free,
    // a second block of 4 MiB would then come from the heap and hblks, the count of mapped blocks,
    // would not rise.
    std::free(allocate(size));
    const std::size_t mappedBefore = mallinfo2().hblks;
    void* block = allocate(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore + 1) << "a freed large block raised the threshold";
    std::free(block);
    // The count falls back at once, since freeing a mapped block unmaps it.
    EXPECT_EQ(mallinfo2().hblks, mappedBefore);
}

TEST_F(SegmentRecorderTest, SegmentLengthBelowOneSecondActsAsOneSecond) {
    for (const std::int64_t seconds : {0, -5}) {
        const auto folder = scratch / ("short" + std::to_string(seconds));
        auto recorder = makeRecorder(folder, seconds);
        // 31 ticks are one more than a second holds: 30 fill the first segment and the last one
        // opens a second, 1/30 of a second long.
        feed(*recorder, 0, 31);
        ASSERT_TRUE(stop(*recorder).ok());
        const auto& segments = recorder->manifest().segments;
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_DOUBLE_EQ(segments[0].durationSeconds, 1.0);
        EXPECT_DOUBLE_EQ(segments[1].startSeconds, 1.0);
        EXPECT_DOUBLE_EQ(segments[1].durationSeconds, 1.0 / 30);
    }
}

TEST_F(SegmentRecorderTest, AGapInTicksLeavesAHoleAndCountsToTheLastTick) {
    const auto folder = scratch / "gap";
    auto recorder = makeRecorder(folder);
    feed(*recorder, 0, 30);
    // Ticks 0 to 29 and 60 to 89 arrive. The segment lasts until the end of tick 89, 90 / 30 = 3.0
    // seconds, though it holds only 60 pictures: the hole is neither filled nor closed up.
    feed(*recorder, 60, 30);  // one second missing
    ASSERT_TRUE(stop(*recorder).ok());
    ASSERT_EQ(recorder->manifest().segments.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder->manifest().segments[0].durationSeconds, 3.0);
    const auto probe = peers::MediaProbe::ofFile((folder / "program-0001.mov").string());
    EXPECT_EQ(probe.firstStream("video").readFrames, 60);
    EXPECT_NEAR(probe.duration, 3.0, 0.1);
}

TEST_F(SegmentRecorderTest, StopWithAnErrorEndsInTheErrorState) {
    const auto folder = scratch / "failed";
    auto recorder = makeRecorder(folder);
    feed(*recorder, 0, 45);
    // The error given to stop comes back as the result, and marks the recording as failed without
    // spoiling the segment in progress, which is still closed properly.
    const auto result = stop(*recorder, QuelvoError("Program paused for more than 3 seconds."));
    EXPECT_EQ(errorOf(result), "Program paused for more than 3 seconds.");
    const auto manifest = manifestOnDisk(folder);
    EXPECT_EQ(manifest.state, "error");
    ASSERT_EQ(manifest.segments.size(), 1u);
    // The segment itself was written whole.
    EXPECT_TRUE(manifest.segments[0].completed);
    expectProgramFile(folder / "program-0001.mov", 1.5);
}

TEST_F(SegmentRecorderTest, AFolderThatCannotBeMadeRefusesTheRecorder) {
    const auto blocker = scratch / "file";
    // The temporary stream is closed at the end of this statement, so a plain file stands where a
    // parent folder would be needed.
    std::ofstream(blocker) << "not a folder";
    EXPECT_THROW(makeRecorder(blocker / "session"), QuelvoError);
}

TEST_F(SegmentRecorderTest, AnExistingSegmentFileIsNeverOverwritten) {
    const auto folder = scratch / "taken";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "program-0001.mov") << "someone else's";
    auto recorder = makeRecorder(folder);
    // The file is made with its header, on the writer's thread: a later append reports it.
    std::optional<std::string> refusal;
    // Which append throws depends on when the writer's thread gets to the file, so ticks are
    // offered until one is refused, with 300 as the limit.
    for (std::int64_t tick = 0; tick < 300 && !refusal; ++tick) {
        becomesReady(*recorder, std::chrono::seconds(2));
        try {
            recorder->append(pictures[std::size_t(tick % pictureCount)],
                             peers::SyntheticProgram::audio(tick), tick);
        } catch (const QuelvoError& error) {
            refusal = error.message();
        }
        // Runs the work waiting in the fixture's queue before the next attempt.
        queue.runUntilIdle();
    }
    EXPECT_EQ(refusal, "Recording file program-0001.mov could not be written: File exists.");
    // The refused segment must not be listed, as the file of that name is not the recorder's.
    EXPECT_TRUE(manifestOnDisk(folder).segments.empty());
    std::ifstream kept(folder / "program-0001.mov");
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(content, "someone else's");
}

}  // namespace
}  // namespace quelvo::testing
