/*
 * Checks that timestamped stereo blocks land on the right output frames. Blocks are queued with a
 * start time in seconds, and render copies the parts that fall into the asked span into a buffer
 * of silence, dropping blocks that are used up or late. The helpers number the frames of a block,
 * so that a wrong offset shows which frame was found. State carries over between renders: a block
 * reaching past one span is finished by the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "media/AudioTimeline.hpp"

namespace quelvo {
namespace {

constexpr double rate = 48000.0;
// An arbitrary start in seconds, well away from zero, so blocks can also start before the span.
constexpr double T = 500.0;

// Frame f of a block carries f + 1 on the left and -(f + 1) on the right.
std::vector<float> numbered(int frames) {
    // Numbering from 1 leaves 0 to mean silence, and the opposite signs reveal swapped channels.
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f) {
        samples.push_back(float(f + 1));
        samples.push_back(-float(f + 1));
    }
    return samples;
}

// The block frame found at each output frame, or -1 for silence.
std::vector<int> blockFrames(const std::vector<float>& output) {
    std::vector<int> frames;
    for (std::size_t i = 0; i < output.size(); i += 2) {
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(output[i], -output[i + 1]);
        frames.push_back(int(output[i]) - 1);
    }
    return frames;
}

// Frames from `from` up to but not including `to` must count on from firstBlockFrame; the others
// must be silent.
void expectSpan(const std::vector<int>& frames, int from, int to, int firstBlockFrame) {
    for (int i = 0; i < int(frames.size()); ++i) {
        const int expected = (i >= from && i < to) ? firstBlockFrame + (i - from) : -1;
        ASSERT_EQ(frames[i], expected) << "output frame " << i;
    }
}

TEST(AudioTimelineTest, EmptyTimelineRendersSilence) {
    AudioTimeline timeline;
    const auto output = timeline.render(T, 1600);
    EXPECT_EQ(output, std::vector<float>(3200, 0.0f));
    EXPECT_TRUE(timeline.render(T, 0).empty());
    EXPECT_TRUE(timeline.render(T, -5).empty());
}

TEST(AudioTimelineTest, PlacesBlocksSampleExactly) {
    struct Case {
        const char* name;
        double offsetFrames;
        int blockFrames;
        int from, to, firstBlockFrame;
        std::size_t remaining;
    };
    // A block starting 100 frames early loses its first 100, so 1024 frames fill 0 to 923 from
    // block frame 100. Halves round away from zero: 0.5 becomes 1 and -0.5 becomes -1. The last
    // column is the number of blocks still queued after the render; one ending exactly with the
    // span is gone.
    const Case cases[] = {
        {"inside the span", 480, 480, 480, 960, 0, 0},
        {"starts before the span", -100, 1024, 0, 924, 100, 0},
        {"reaches beyond the span", 1400, 1024, 1400, 1600, 0, 1},
        {"half a frame rounds up", 0.5, 10, 1, 11, 0, 0},
        {"minus half a frame rounds down", -0.5, 10, 0, 9, 1, 0},
        {"ends exactly at the span's end", 1500, 100, 1500, 1600, 0, 0},
        {"entirely late", -2000, 100, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioTimeline timeline;
        timeline.enqueue(numbered(c.blockFrames), T + c.offsetFrames / rate);
        expectSpan(blockFrames(timeline.render(T, 1600)), c.from, c.to, c.firstBlockFrame);
        EXPECT_EQ(timeline.blockCount(), c.remaining);
    }
}

TEST(AudioTimelineTest, BlockBeyondTheSpanCompletesInTheNextRender) {
    AudioTimeline timeline;
    timeline.enqueue(numbered(1024), T + 1400 / rate);
    timeline.render(T, 1600);
    // The first render used 1600 - 1400 = 200 frames, leaving 1024 - 200 = 824 for this one.
    const auto next = blockFrames(timeline.render(T + 1600 / rate, 1600));
    expectSpan(next, 0, 824, 200);
    EXPECT_EQ(timeline.blockCount(), 0u);
}

TEST(AudioTimelineTest, LaterBlockOverwritesWhereBlocksOverlap) {
    AudioTimeline timeline;
    // The vectors count samples: 200 are frames 0 to 99, and the 100 below are frames 50 to 99. In
    // the overlap 0.75 replaces 0.25; adding them would give 1.0.
    timeline.enqueue(std::vector<float>(200, 0.25f), T);
    timeline.enqueue(std::vector<float>(100, 0.75f), T + 50 / rate);
    const auto output = timeline.render(T, 200);
    EXPECT_EQ(output[49 * 2], 0.25f);
    EXPECT_EQ(output[50 * 2], 0.75f);
    EXPECT_EQ(output[99 * 2 + 1], 0.75f);
    EXPECT_EQ(output[100 * 2], 0.0f);
}

TEST(AudioTimelineTest, EvictsOldBlocksAndKeepsAtMost128) {
    AudioTimeline timeline;
    timeline.enqueue(numbered(1), 8.9);
    timeline.enqueue(numbered(1), 9.0);
    // With this block queued, the one at 8.9 is too old, but the one at 9.0, exactly a second
    // earlier, stays.
    timeline.enqueue(numbered(1), 10.0);
    EXPECT_EQ(timeline.blockCount(), 2u);

    AudioTimeline full;
    // Blocks of one frame sit side by side, the first holding 1 and the last 129. Going over 128
    // drops the first, so output frame 0 is silent.
    for (int i = 0; i < 129; ++i)
        full.enqueue(std::vector<float>{float(i + 1), 0.0f}, T + i / rate);
    EXPECT_EQ(full.blockCount(), 128u);
    const auto output = full.render(T, 129);
    EXPECT_EQ(output[0], 0.0f) << "the oldest block was pushed out";
    EXPECT_EQ(output[2], 2.0f);
    EXPECT_EQ(output[128 * 2], 129.0f);
}

TEST(AudioTimelineTest, IgnoresMalformedBlocks) {
    AudioTimeline timeline;
    // An odd number of samples is not whole stereo frames.
    timeline.enqueue(std::vector<float>{0.1f, 0.2f, 0.3f}, T);
    timeline.enqueue(std::vector<float>{}, T);
    timeline.enqueue(numbered(4), std::numeric_limits<double>::quiet_NaN());
    timeline.enqueue(numbered(4), std::numeric_limits<double>::infinity());
    EXPECT_EQ(timeline.blockCount(), 0u);
}

TEST(AudioTimelineTest, NonFiniteRenderTimeGivesSilenceWithoutCrashing) {
    AudioTimeline timeline;
    timeline.enqueue(numbered(4), T);
    // The output still has its full length, 16 frames or 32 samples, though the time cannot be
    // matched to a block.
    const auto output = timeline.render(std::numeric_limits<double>::quiet_NaN(), 16);
    EXPECT_EQ(output, std::vector<float>(32, 0.0f));
}

}  // namespace
}  // namespace quelvo
