#include "outputs/EncoderTurn.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "outputs/RecorderFixture.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/ScratchDisk.hpp"

namespace quelvo::testing {
namespace {

using namespace std::chrono_literals;

TEST(EncoderTurnTest, ATakerWaitsUntilTheHolderGivesTheTurnBack) {
    auto turn = std::make_shared<EncoderTurn>(std::chrono::minutes(1));
    EncoderTurn::Held first = turn->take();
    auto second = std::async(std::launch::async, [&] { return turn->take(); });
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout) << "both held the turn";
    first.release();
    ASSERT_EQ(second.wait_for(20s), std::future_status::ready);
    EncoderTurn::Held taken = second.get();
    EXPECT_EQ(turn->holders(), 1);
    taken.release();
    EXPECT_EQ(turn->holders(), 0);
}

TEST(EncoderTurnTest, ATakerGoesAheadOnceItsPatienceRunsOut) {
    auto turn = std::make_shared<EncoderTurn>(20ms);
    EncoderTurn::Held stuck = turn->take();
    auto second = std::async(std::launch::async, [&] { return turn->take(); });
    ASSERT_EQ(second.wait_for(20s), std::future_status::ready);
    {
        const EncoderTurn::Held beside = second.get();
        EXPECT_EQ(turn->holders(), 2);
    }
    EXPECT_EQ(turn->holders(), 1);
}

class EncoderTurnRecorderTest : public RecorderFixture {
  protected:
    // Settings whose writers wait for the turn as long as a test may run: a segment whose
    // predecessor never gave it back stops taking pictures.
    static SegmentRecorderSettings patientSettings() {
        SegmentRecorderSettings settings = fastSettings();
        settings.writer.encoderTurn = std::make_shared<EncoderTurn>(std::chrono::minutes(10));
        return settings;
    }
};

TEST_F(EncoderTurnRecorderTest, EachSegmentGivesTheTurnBackAndTheNextTakesEveryPicture) {
    const auto settings = patientSettings();
    const auto folder = scratch / "segments";
    auto recorder = makeRecorder(folder, 2, std::nullopt, settings);
    // Fed faster than real time, each change waits for the segment before the last to finish,
    // as the frame clock's pace would give it time to: a third segment is refused while two
    // still finalize.
    for (std::int64_t first = 0; first < 190; first += 60) {
        feed(*recorder, first, std::min<std::int64_t>(60, 190 - first));
        const auto& segments = recorder->manifest().segments;
        ASSERT_TRUE(eventually([&] { return segments.size() < 2 || segments.end()[-2].completed; }))
            << "segment " << segments.size() - 1 << " never finished";
    }
    ASSERT_TRUE(stop(*recorder).ok());
    EXPECT_EQ(settings.writer.encoderTurn->holders(), 0);

    const auto manifest = manifestOnDisk(folder);
    ASSERT_EQ(manifest.segments.size(), 4u);
    EXPECT_EQ(manifest.droppedVideoFrames, 0);
    long frames = 0;
    for (const auto& segment : manifest.segments) {
        EXPECT_TRUE(segment.completed) << segment.file;
        frames += peers::MediaProbe::ofFile((folder / segment.file).string())
                      .firstStream("video")
                      .readFrames;
    }
    EXPECT_EQ(frames, 190);
}

TEST_F(EncoderTurnRecorderTest, ASegmentsEncodersGoBeforeItsEndWaitsOnAFrozenDisk) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::ext4, 64'000'000);
    if (!disk) return;
    const auto settings = patientSettings();
    const auto folder = disk->path() / "session";
    auto recorder = makeRecorder(folder, 2, std::nullopt, settings);
    feed(*recorder, 0, 50);
    ASSERT_TRUE(segmentListed(*recorder, folder));

    // The first segment's end cannot reach the frozen disk; the second's encoders open all the
    // same, as the first one's closed before it began to write its end. More pictures come
    // than wait while encoders open, and fewer fragments than may wait for the disk.
    disk->freeze();
    auto appended = std::async(std::launch::async, [&] { feed(*recorder, 50, 60); });
    const bool taken = appended.wait_for(30s) == std::future_status::ready;
    EXPECT_TRUE(taken) << "the second segment waited for the first one's end";
    disk->thaw();
    appended.get();
    EXPECT_EQ(recorder->manifest().segments.size(), 2u);
    EXPECT_EQ(recorder->manifest().droppedVideoFrames, 0);

    ASSERT_TRUE(stop(*recorder).ok());
    for (const auto& segment : manifestOnDisk(folder).segments) {
        EXPECT_TRUE(segment.completed) << segment.file;
    }
}

}  // namespace
}  // namespace quelvo::testing
