/*
 * Checks how an audio tile is derived from a channel's name, level, health, mute and connection.
 * One function turns a peak into decibels, and another turns the whole input into capsules, texts
 * and speaker symbol. Rows sit close to each threshold, so a changed rounding or comparison shows
 * up.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/presentation/AudioTileState.hpp"

namespace quelvo::window_test {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(AudioTileStateTest, PeaksBecomeDecibelsFlooredAtMinusSixty) {
    struct Case {
        float peak;
        float decibels;
    };
    // The value is 20 * log10(peak), so 0.1 gives -20 and 2.0 gives about 6.02, with no upper cap.
    // 0.0001 would be -80 and is raised to -60. Zero, negative, NaN and infinite peaks all count
    // as silence.
    const Case cases[] = {{1.0f, 0},   {0.1f, -20},    {0.001f, -60}, {0.0001f, -60},
                          {0, -60},    {-0.5f, -60},   {nan, -60},    {inf, -60},
                          {-inf, -60}, {2.0f, 6.0206f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peak);
        EXPECT_NEAR(AudioTileState::decibels(c.peak), c.decibels, 1e-3);
    }
}

TEST(AudioTileStateTest, TheLevelLightsCapsulesAndTurnsOrangeNearFullScale) {
    struct Case {
        float decibels;
        bool healthy, muted;
        int lit;
        bool hot;
    };
    // Eight capsules share 60 dB, 7.5 dB each, and a part counts as a whole: -52.5 is 7.5 above
    // the floor and lights one, -52.4 lights two. Above 0 dB the count stays at eight. An
    // unhealthy or muted channel lights none and is never hot, even at 0 dB.
    const Case cases[] = {
        {0, true, false, 8, true},       {-1, true, false, 8, true},
        {-1.3f, true, false, 8, false},  {-60, true, false, 0, false},
        {-59, true, false, 1, false},    {-52.5f, true, false, 1, false},
        {-52.4f, true, false, 2, false}, {-30, true, false, 4, false},
        {-29.9f, true, false, 5, false}, {0, false, false, 0, false},
        {0, true, true, 0, false},       {12, true, false, 8, true},
        {nan, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decibels);
        const auto state = AudioTileState::of({"Mixing", c.decibels, c.healthy, c.muted, true});
        EXPECT_EQ(state.litCapsules, c.lit);
        EXPECT_EQ(state.hot, c.hot);
    }
}

TEST(AudioTileStateTest, TextsFollowMuteHealthAndConnection) {
    struct Case {
        const char* name;
        AudioTileState::Input input;
        const char* caption;
        const char* label;
        const char* value;
        const char* help;
        AudioTileState::Speaker speaker;
    };
    // The rows fix which condition wins. The last one is muted and not connected: the missing
    // connection decides the value, help and speaker, and the caption drops "Muted", while the
    // label still offers to unmute. In the first row mute hides a level of -10.
    const Case cases[] = {
        {"muted, switchable",
         {"Mixing", -10, true, true, true},
         "Mixing · Muted",
         "Unmute mixing",
         "Muted",
         "Click to unmute mixing. Gain and delay are in Sources.",
         AudioTileState::Speaker::mutedAlert},
        {"live",
         {"Ambient", -12.4f, true, false, true},
         "Ambient",
         "Mute ambient",
         "-12 dBFS",
         "Click to mute ambient. Gain and delay are in Sources.",
         AudioTileState::Speaker::level},
        {"no audio yet",
         {"Mixing", -60, false, false, true},
         "Mixing",
         "Mute mixing",
         "Waiting for audio",
         "Click to mute mixing. Gain and delay are in Sources.",
         AudioTileState::Speaker::idle},
        {"not connected",
         {"Ambient", -60, false, true, false},
         "Ambient",
         "Unmute ambient",
         "Not connected",
         "Apply an audio source and start the program to use this channel.",
         AudioTileState::Speaker::idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = AudioTileState::of(c.input);
        EXPECT_EQ(state.caption, c.caption);
        EXPECT_EQ(state.label, c.label);
        EXPECT_EQ(state.value, c.value);
        EXPECT_EQ(state.help, c.help);
        EXPECT_EQ(state.speaker, c.speaker);
    }
}

TEST(AudioTileStateTest, TheSpeakerShowsTheLevelThroughItsOpacity) {
    const auto full = AudioTileState::of({"Mixing", 0, true, false, true});
    EXPECT_STREQ(full.symbol, "speaker.wave.2.fill");
    EXPECT_DOUBLE_EQ(full.speakerOpacity, 1.0);
    const auto half = AudioTileState::of({"Mixing", -30, true, false, true});
    // Opacity runs from 0.35 at the floor to 1 at full scale; -30 dB is halfway and gives 0.675.
    EXPECT_DOUBLE_EQ(half.speakerOpacity, 0.35 + 0.65 * 0.5);
    // Muting changes the symbol even at full level.
    EXPECT_STREQ(AudioTileState::of({"Mixing", 0, true, true, true}).symbol, "speaker.slash.fill");
}

}  // namespace
}  // namespace quelvo::window_test
