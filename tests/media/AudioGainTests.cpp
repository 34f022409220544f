/*
 * Checks how peaks turn into decibels, how levels are gathered over time, and how gain changes
 * samples in place while measuring them. AudioGain::apply returns an AudioLevel whose input peak
 * is taken before the gain and whose output peak and clip count describe the result. Non-finite
 * samples are written as silence and left out of the measurement. A last test covers the text
 * carried by QuelvoError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/QuelvoError.hpp"
#include "media/AudioGain.hpp"
#include "media/AudioLevel.hpp"

namespace quelvo {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(AudioLevelTest, DecibelsAreFlooredAtMinusSixty) {
    struct Case {
        float peak;
        float expected;
    };
    // The value is 20 * log10(peak) with a floor but no ceiling: 0.5 gives -6.02, while 0.0005
    // would give about -66 and is raised to -60. Zero, negative and NaN peaks land on the floor
    // too.
    const Case cases[] = {{0.0f, -60.0f},   {-0.5f, -60.0f},   {nan, -60.0f},
                          {1.0f, 0.0f},     {0.0005f, -60.0f}, {0.001f, -60.0f},
                          {0.5f, -6.0206f}, {2.0f, 6.0206f},   {inf, inf}};
    for (const Case& c : cases) {
        const float db = AudioLevel::decibels(c.peak);
        // Infinity minus infinity is NaN, so an infinite result is compared directly and not by
        // tolerance.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(db, c.expected) << c.peak;
        } else {
            EXPECT_NEAR(db, c.expected, 1e-3) << c.peak;
        }
    }
    AudioLevel level{0.5f, 0.0f, 0};
    EXPECT_NEAR(level.inputDB(), -6.0206f, 1e-3);
    EXPECT_EQ(level.outputDB(), -60.0f);
}

TEST(AudioLevelTest, FoldKeepsPeaksAndAddsClipping) {
    // A new level must start from zero, since fold keeps the larger peak and adds the counts: 2 +
    // 3 gives 5.
    AudioLevel window;
    window.fold({0.3f, 0.9f, 2});
    window.fold({0.5f, 0.1f, 3});
    EXPECT_EQ(window.inputPeak, 0.5f);
    EXPECT_EQ(window.outputPeak, 0.9f);
    EXPECT_EQ(window.clippedSamples, 5);
}

TEST(AudioGainTest, GainIsLimitedToItsRange) {
    struct Case {
        float decibels;
        float factor;
    };
    // Gain is held to -60 to 12 dB, that is factors 0.001 to 3.98107, so 20 dB acts like 12. NaN
    // falls to the lower end, which keeps it out of the samples.
    const Case cases[] = {{-80.0f, 0.001f}, {-60.0f, 0.001f},  {nan, 0.001f},
                          {-inf, 0.001f},   {20.0f, 3.98107f}, {12.0f, 3.98107f},
                          {inf, 3.98107f},  {0.0f, 1.0f},      {-6.0f, 0.501187f}};
    for (const Case& c : cases) {
        std::vector<float> samples{0.1f, -0.1f};
        AudioGain::apply(samples, c.decibels, false);
        EXPECT_NEAR(samples[0], 0.1f * c.factor, 1e-5) << c.decibels;
        EXPECT_NEAR(samples[1], -0.1f * c.factor, 1e-5) << c.decibels;
    }
}

TEST(AudioGainTest, MuteSilencesButStillMetersTheInput) {
    std::vector<float> samples{0.25f, -0.75f, 0.5f, 0.0f};
    // The input peak is the absolute value of -0.75, read before the samples are overwritten with
    // zeros.
    const AudioLevel level = AudioGain::apply(samples, 0.0f, true);
    EXPECT_EQ(samples, (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(level.inputPeak, 0.75f);
    EXPECT_EQ(level.outputPeak, 0.0f);
    EXPECT_EQ(level.clippedSamples, 0);
}

TEST(AudioGainTest, ClampsAndCountsOnlyWhatExceedsFullScale) {
    std::vector<float> boosted{0.5f, -0.5f};
    // 12 dB takes 0.5 to about 1.99, so both samples are clamped and counted.
    AudioLevel level = AudioGain::apply(boosted, 12.0f, false);
    EXPECT_EQ(boosted, (std::vector<float>{1.0f, -1.0f}));
    EXPECT_EQ(level.clippedSamples, 2);
    EXPECT_EQ(level.outputPeak, 1.0f);

    std::vector<float> fullScale{1.0f, -1.0f};
    // At 0 dB the samples stay exactly at full scale; reaching the limit is not clipping, going
    // beyond it is.
    level = AudioGain::apply(fullScale, 0.0f, false);
    EXPECT_EQ(level.clippedSamples, 0);
    EXPECT_EQ(fullScale, (std::vector<float>{1.0f, -1.0f}));
}

TEST(AudioGainTest, NonFiniteSamplesBecomeSilenceAndAreNotMetered) {
    std::vector<float> samples{nan, inf, -inf, 0.2f};
    // Infinity must not be clamped to 1 and counted as clipped. The one finite sample sets the
    // input peak and becomes 0.2 * 3.98107 = 0.796214.
    const AudioLevel level = AudioGain::apply(samples, 12.0f, false);
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_EQ(samples[1], 0.0f);
    EXPECT_EQ(samples[2], 0.0f);
    EXPECT_NEAR(samples[3], 0.796214f, 1e-5);
    EXPECT_EQ(level.inputPeak, 0.2f);
    EXPECT_EQ(level.clippedSamples, 0);
}

// Runs of several samples go through at once and the rest one by one: a loud sample and a
// non-finite one count the same at every place in arrays that fill neither, some or all runs.
TEST(AudioGainTest, EverySampleCountsWhereverItFalls) {
    for (const std::size_t length : {3u, 4u, 8u, 11u}) {
        for (std::size_t loud = 0; loud < length; ++loud) {
            // The non-finite sample follows the loud one and wraps to index 0 at the end. With at
            // least 3 samples the two never share a place.
            const std::size_t broken = (loud + 1) % length;
            std::vector<float> samples(length, -0.1f);
            samples[loud] = -0.6f;
            samples[broken] = nan;
            // 6 dB is a factor of about 1.995: 0.6 becomes 1.197 and clips, while 0.1 becomes
            // 0.1995 and does not.
            const AudioLevel level = AudioGain::apply(samples, 6.0f, false);
            const auto where = ::testing::Message() << length << " samples, loud at " << loud;
            EXPECT_EQ(level.inputPeak, 0.6f) << where;
            EXPECT_EQ(level.outputPeak, 1.0f) << where;
            EXPECT_EQ(level.clippedSamples, 1) << where;
            for (std::size_t index = 0; index < length; ++index) {
                // Compared exactly, so samples handled in a run must get the same float as those
                // handled one by one.
                const float expected = index == loud     ? -1.0f
                                       : index == broken ? 0.0f
                                                         : -0.1f * AudioGain::factor(6.0f, false);
                EXPECT_EQ(samples[index], expected) << where << ", sample " << index;
            }
        }
    }
}

TEST(AudioGainTest, EmptyArrayGivesZeros) {
    std::vector<float> samples;
    const AudioLevel level = AudioGain::apply(samples, 6.0f, false);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(level.inputPeak, 0.0f);
    EXPECT_EQ(level.outputPeak, 0.0f);
    EXPECT_EQ(level.clippedSamples, 0);
}

TEST(QuelvoErrorTest, DescriptionIsExactlyTheMessage) {
    // Caught as std::exception, so the text has to come through what() without a prefix or suffix.
    try {
        throw QuelvoError("Device cannot be opened");
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Device cannot be opened");
    }
}

}  // namespace
}  // namespace quelvo
