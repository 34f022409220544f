/*
 * Checks a delay line, a mixer and a test tone on interleaved stereo floats at 48 kHz, where one
 * millisecond is 48 frames or 96 samples. The delay keeps samples between calls, so its tests send
 * blocks through one object in order and look at what comes out later. The mixer and the tone need
 * no object and are compared with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <vector>

#include "media/AudioDelay.hpp"
#include "media/AudioMix.hpp"
#include "media/TestTone.hpp"

namespace quelvo {
namespace {

TEST(AudioDelayTest, ClampsItsLength) {
    struct Case {
        std::int64_t request, milliseconds;
        std::size_t line;
    };
    // Requests are held to 0 to 2000 ms at 96 samples per millisecond: 10 ms gives 960, and 2500
    // ms becomes 2000 ms with 192000.
    const Case cases[] = {{2500, 2000, 192000}, {-5, 0, 0}, {10, 10, 960}, {2000, 2000, 192000}};
    for (const Case& c : cases) {
        AudioDelay delay;
        delay.set(c.request);
        EXPECT_EQ(delay.milliseconds(), c.milliseconds) << c.request;
        EXPECT_EQ(delay.lineLength(), c.line) << c.request;
    }
}

TEST(AudioDelayTest, DelaysByWholeFramesAndKeepsChannels) {
    AudioDelay delay;
    delay.set(10);
    std::vector<float> samples(3200);
    // Counting from 1 keeps real samples apart from the silence that comes out first.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(i + 1);
    const auto input = samples;
    delay.process(samples);
    for (std::size_t i = 0; i < 960; ++i) ASSERT_EQ(samples[i], 0.0f) << i;
    for (std::size_t i = 960; i < samples.size(); ++i) ASSERT_EQ(samples[i], input[i - 960]) << i;
}

TEST(AudioDelayTest, SettingTheSameValueKeepsTheLineAndClearSilencesIt) {
    AudioDelay delay;
    delay.set(1);
    std::vector<float> first(96, 0.5f);
    delay.process(first);
    // Setting 1 ms again must not empty the line, or the 96 samples held back from the first block
    // would be lost.
    delay.set(1);
    std::vector<float> second(96, 0.0f);
    delay.process(second);
    EXPECT_EQ(second, std::vector<float>(96, 0.5f));

    std::vector<float> third(96, 0.25f);
    delay.process(third);
    // The line holds 0.25 here; clear drops that but keeps the 1 ms length.
    delay.clear();
    EXPECT_EQ(delay.milliseconds(), 1);
    std::vector<float> fourth(96, 0.0f);
    delay.process(fourth);
    EXPECT_EQ(fourth, std::vector<float>(96, 0.0f));
}

TEST(AudioDelayTest, NoDelayLeavesSamples) {
    AudioDelay delay;
    std::vector<float> samples{0.1f, 0.2f};
    delay.process(samples);
    EXPECT_EQ(samples, (std::vector<float>{0.1f, 0.2f}));
}

TEST(AudioMixTest, SumsClampsAndMeters) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The pairs add up to 1.3, 0.3, two non-finite sums and -1.4. The input peak is taken before
    // clamping, hence 1.4, and the non-finite sums become 0 without counting as clipped.
    const std::vector<float> a{0.7f, 0.1f, nan, inf, -0.9f};
    const std::vector<float> b{0.6f, 0.2f, 0.1f, 0.0f, -0.5f};
    const auto [sum, level] = AudioMix::sum(a, b);
    ASSERT_EQ(sum.size(), 5u);
    EXPECT_EQ(sum[0], 1.0f);
    EXPECT_NEAR(sum[1], 0.3f, 1e-6);
    EXPECT_EQ(sum[2], 0.0f);
    EXPECT_EQ(sum[3], 0.0f);
    EXPECT_EQ(sum[4], -1.0f);
    EXPECT_NEAR(level.inputPeak, 1.4f, 1e-6);
    EXPECT_EQ(level.outputPeak, 1.0f);
    EXPECT_EQ(level.clippedSamples, 2);

    const auto [empty, quiet] = AudioMix::sum({}, {});
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(quiet.clippedSamples, 0);
    EXPECT_EQ(quiet.outputPeak, 0.0f);
}

TEST(AudioMixTest, UnequalLengthsZeroExtendTheShorter) {
    const std::vector<float> longer{0.1f, 0.2f, 0.3f, 0.4f};
    const std::vector<float> shorter{0.5f, 0.5f};
    for (const bool swapped : {false, true}) {
        const auto [sum, level] =
            swapped ? AudioMix::sum(shorter, longer) : AudioMix::sum(longer, shorter);
        ASSERT_EQ(sum.size(), 4u);
        EXPECT_NEAR(sum[0], 0.6f, 1e-6);
        EXPECT_NEAR(sum[1], 0.7f, 1e-6);
        EXPECT_NEAR(sum[2], 0.3f, 1e-6);
        EXPECT_NEAR(sum[3], 0.4f, 1e-6);
        EXPECT_NEAR(level.inputPeak, 0.7f, 1e-6);
    }
    const auto [one, level] = AudioMix::sum(std::vector<float>{}, shorter);
    EXPECT_EQ(one, shorter);
}

TEST(TestToneTest, BeepsInTheFirstTenthOfEverySecond) {
    struct Case {
        std::int64_t tick;
        bool beeps;
    };
    // A tick is 1600 frames, a thirtieth of a second, so ticks 0 to 2 beep and tick 30 opens the
    // next second.
    const Case cases[] = {{0, true}, {2, true}, {3, false}, {29, false}, {30, true}, {33, false}};
    for (const Case& c : cases) {
        // The 9.0 would show up in the peak if fill left samples untouched.
        std::vector<float> samples(3200, 9.0f);
        TestTone::fill(samples, c.tick);
        float peak = 0;
        for (std::size_t i = 0; i < samples.size(); i += 2) {
            ASSERT_EQ(samples[i], samples[i + 1]);
            peak = std::max(peak, std::abs(samples[i]));
        }
        if (c.beeps) {
            EXPECT_NEAR(peak, 0.18f, 1e-3) << c.tick;
        } else {
            EXPECT_EQ(peak, 0.0f) << c.tick;
        }
    }
    std::vector<float> tick1(3200);
    TestTone::fill(tick1, 1);
    // Tick 1 starts at frame 1600, and index 14 is the left sample of its frame 7: the phase runs
    // on from tick 0. The comparison is exact, so the order of the factors and the cast to float
    // matter.
    const double n = 1600 + 7;
    EXPECT_EQ(tick1[14], float(std::sin(2.0 * n * std::numbers::pi * 880.0 / 48000.0)) * 0.18f);
}

}  // namespace
}  // namespace quelvo
