/*
 * Checks how audio levels, gains and delays are turned into the text and bar the operator sees.
 * Peaks pass through AudioTileState::decibels first, so silence and invalid samples reach the
 * readout as its lowest level.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/presentation/AudioReadout.hpp"
#include "model/presentation/AudioTileState.hpp"

namespace quelvo {
namespace {

TEST(AudioReadoutLevel, TheBarAndTextFollowTheLevelInDecibels) {
    struct Case {
        float decibels;
        AudioReadout::Level level;
    };
    // The bar fills by (dB + 60) / 60, held between 0 and 1: -30 gives 0.5, and 6 gives a full bar
    // while the text still says 6. Hot begins above -1, so -0.9 is hot although its text rounds to
    // -1.
    const Case cases[] = {
        {-60, {"\u2212\u221e dBFS", 0, false}},
        {-75, {"\u2212\u221e dBFS", 0, false}},
        {-30, {"-30 dBFS", 0.5, false}},
        {-1, {"-1 dBFS", 59.0 / 60, false}},
        {-0.9f, {"-1 dBFS", (60 - 0.9f) / 60.0, true}},
        {0, {"0 dBFS", 1, true}},
        {6, {"6 dBFS", 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decibels);
        const AudioReadout::Level level = AudioReadout::level(c.decibels);
        EXPECT_EQ(level.text, c.level.text);
        EXPECT_NEAR(level.fill, c.level.fill, 1e-6);
        EXPECT_EQ(level.hot, c.level.hot);
    }
}

TEST(AudioReadoutLevel, PeaksThatAreNoNumberOrNoSoundReadAsSilence) {
    for (float peak :
         {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(),
          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(peak);
        EXPECT_EQ(AudioReadout::level(AudioTileState::decibels(peak)),
                  (AudioReadout::Level{"\u2212\u221e dBFS", 0, false}));
    }
    // The readout copes with a NaN passed to it directly as well.
    EXPECT_EQ(AudioReadout::level(std::numeric_limits<float>::quiet_NaN()).fill, 0);
    EXPECT_EQ(AudioReadout::level(AudioTileState::decibels(1.0f)).text, "0 dBFS");
}

TEST(AudioReadoutTexts, GainsAndDelaysReadInTheirFormats) {
    EXPECT_EQ(AudioReadout::commentaryGain(-6), "-6.0 dB");
    EXPECT_EQ(AudioReadout::commentaryGain(0), "+0.0 dB");
    EXPECT_EQ(AudioReadout::commentaryGain(12), "+12.0 dB");
    EXPECT_EQ(AudioReadout::ambientGain(0), "100% · 0.0 dB");
    // The percentage is the amplitude ratio, 10^(dB/20): -26.0206 gives 0.05, or 5%. At -60 it is
    // 0.1%, which rounds to 0%.
    EXPECT_EQ(AudioReadout::ambientGain(-26.0206), "5% · -26.0 dB");
    EXPECT_EQ(AudioReadout::ambientGain(-60), "0% · -60.0 dB");
    EXPECT_EQ(AudioReadout::delay(120), "Delay: +120 ms");
    EXPECT_EQ(AudioReadout::delay(0), "Delay: +0 ms");
}

}  // namespace
}  // namespace quelvo
