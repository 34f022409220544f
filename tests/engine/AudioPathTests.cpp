/*
 * Feeds blocks of constant samples, stamped with host times, into the commentary and ambient
 * captures' callbacks, runs the engine until a given tick's packet has gone out, and checks that
 * packet's samples or the levels and status lines of the next report. Samples are interleaved
 * stereo at 1600 frames a tick and 30 ticks a second, so 48 kHz. Settings have to be made before
 * the tick they should affect is rendered, and a report has to go out before its meters can be
 * read.
 */
#include <algorithm>
#include <cmath>

#include "EngineFixture.hpp"

namespace quelvo {
namespace {

// One tick of a constant stereo value.
std::vector<float> constant(float value, std::size_t frames = 1600) {
    // Two floats make a frame, so the default block holds 3200 values and fills one tick exactly;
    // 480 frames last 10 ms.
    return std::vector<float>(frames * 2, value);
}

// Takes the absolute value, so negative swings count too; an empty block gives 0.
float peak(const std::vector<float>& samples) {
    float result = 0;
    for (float sample : samples) result = std::max(result, std::abs(sample));
    return result;
}

// Waits on published packets, not composed pictures, so packet(tick) can be read straight
// afterwards. The empty check has to come first because back() needs an element.
class AudioPathTest : public EngineFixture {
  protected:
    // Renders ticks until `tick` has gone out.
    void renderThrough(std::int64_t tick) {
        while (publisher->packets.empty() || packetTicks().back() < tick) nextEvents(1);
    }
};

// The second block starts 0.01 s into tick 4. At 48 kHz that is 480 frames, so float 959 is still
// silent, float 960 is the first 0.25, and the block's 480 frames give 960 such values.
TEST_F(AudioPathTest, CommentaryLandsInTheTickOfItsTime) {
    start({.audio = "mic"});
    primary().callbacks_.onAudio(constant(0.5f), frameTime(3));
    primary().callbacks_.onAudio(constant(0.25f, 480), frameTime(4) + 0.01);
    renderThrough(5);
    EXPECT_EQ(peak(packet(2).samples), 0.0f);
    EXPECT_EQ(packet(3).samples, constant(0.5f));
    const auto& four = packet(4).samples;
    EXPECT_EQ(std::count(four.begin(), four.end(), 0.25f), 960);
    EXPECT_EQ(four[480 * 2], 0.25f);
    EXPECT_EQ(four[480 * 2 - 1], 0.0f);
    EXPECT_EQ(peak(packet(5).samples), 0.0f);
}

TEST_F(AudioPathTest, GainMuteAndDelayApplyFromTheNextTick) {
    struct Case {
        const char* name;
        float gain;
        bool muted;
        std::int64_t delay;
        float expectedFirstFrame;
        float expectedPeak;
    };
    // The sample sent is 0.5. A gain of -6.0206 dB halves it to 0.25; +12 dB multiplies it by
    // about 3.98 to 1.99, which clamps to 1.0; -90 dB counts as -60 dB, a factor of 0.001, and
    // leaves 0.0005.
    const Case cases[] = {
        {"unity", 0.0f, false, 0, 0.5f, 0.5f},
        {"-6 dB", -6.0206f, false, 0, 0.25f, 0.25f},
        {"+12 dB clamps", 12.0f, false, 0, 1.0f, 1.0f},
        {"below the floor acts as -60 dB", -90.0f, false, 0, 0.0005f, 0.0005f},
        {"muted", 0.0f, true, 0, 0.0f, 0.0f},
        {"10 ms delay", 0.0f, false, 10, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts over for each case, so neither packets nor gain from the case before can satisfy
        // the checks.
        build();
        start({.audio = "mic"});
        engine->setAudio(c.gain, c.muted, false, c.delay);
        primary().callbacks_.onAudio(constant(0.5f), frameTime(3));
        renderThrough(3);
        const auto& samples = packet(3).samples;
        EXPECT_NEAR(samples[0], c.expectedFirstFrame, 1e-6);
        EXPECT_NEAR(peak(samples), c.expectedPeak, 1e-6);
        // 10 ms are 480 frames at 48 kHz, so frame 479 is still silent and frame 480 carries the
        // first delayed sample.
        if (c.delay == 10) {
            EXPECT_EQ(samples[479 * 2], 0.0f);
            EXPECT_EQ(samples[480 * 2], 0.5f);
        }
    }
}

TEST_F(AudioPathTest, MeterWindowsGoOutWithTheReportAndStartAgain) {
    start({.audio = "mic", .ambient = "amb"});
    // 0.5 at +12 dB reaches about 1.99, so each of the tick's 3200 values clips. The count below
    // is therefore in channel values, not in frames.
    engine->setAudio(12.0f, false, false, 0);
    primary().callbacks_.onAudio(constant(0.5f), frameTime(3));
    ambient().callbacks_.onAudio(constant(0.3f), frameTime(3));
    const std::size_t reports = statuses.size();
    nextEvents(7);  // renders ticks up to 6 and sends the next periodic report
    // Makes sure a new report came, or the levels below would be those of the report sent at the
    // start.
    ASSERT_GT(statuses.size(), reports);
    const EngineStatus& status = lastStatus();
    EXPECT_EQ(status.level.inputPeak, 0.5f);
    EXPECT_EQ(status.level.outputPeak, 1.0f);
    EXPECT_EQ(status.level.clippedSamples, 3200);
    EXPECT_EQ(status.ambientLevel.inputPeak, 0.3f) << "a muted input is still metered";
    EXPECT_EQ(status.ambientLevel.outputPeak, 0.0f) << "ambient starts muted";
    EXPECT_EQ(status.mixLevel.inputPeak, 0.0f);
    EXPECT_EQ(status.mixLevel.outputPeak, 1.0f);
    EXPECT_EQ(status.mixLevel.clippedSamples, 0) << "the commentary gain already clamped";

    // Seven ticks last about 0.23 s, longer than the 0.2 s between periodic reports, so another
    // report is due. No audio came in meanwhile, so its window has to be empty.
    nextEvents(7);
    EXPECT_EQ(lastStatus().level.inputPeak, 0.0f) << "the window restarted after the report";
    EXPECT_EQ(lastStatus().level.clippedSamples, 0);
}

TEST_F(AudioPathTest, AmbientJoinsTheMixOnceUnmuted) {
    start({.audio = "mic", .ambient = "amb"});
    primary().callbacks_.onAudio(constant(0.7f), frameTime(3));
    ambient().callbacks_.onAudio(constant(0.6f), frameTime(3));
    renderThrough(3);
    EXPECT_EQ(packet(3).samples, constant(0.7f)) << "ambient is muted at first";

    // Unmutes at 0 dB after tick 3 has gone out; the next blocks are stamped for tick 5, so the
    // change is in force by then. 0.7 + 0.6 = 1.3 clamps to 1.0 in all 3200 values.
    engine->setAmbient(0.0f, false, 0);
    primary().callbacks_.onAudio(constant(0.7f), frameTime(5));
    ambient().callbacks_.onAudio(constant(0.6f), frameTime(5));
    renderThrough(5);
    EXPECT_EQ(packet(5).samples, constant(1.0f)) << "the sum clamps at full scale";
    nextEvents(7);
    EXPECT_EQ(lastStatus().mixLevel.clippedSamples, 3200);
}

TEST_F(AudioPathTest, TestToneStandsInOnlyForAMissingCommentaryDevice) {
    start();
    engine->setAudio(0.0f, false, true, 0);
    renderThrough(30);
    // The tone sounds in ticks 1, 2 and 30 and is silent in 3, 15 and 29: a short beep that comes
    // back with the 30-tick second.
    for (std::int64_t tick : {1, 2, 30}) EXPECT_NEAR(peak(packet(tick).samples), 0.18f, 1e-3);
    for (std::int64_t tick : {3, 15, 29}) EXPECT_EQ(peak(packet(tick).samples), 0.0f);

    // A chosen device that delivers nothing gives silence, not the tone, even with the tone
    // switched on.
    build();
    start({.audio = "mic"});
    engine->setAudio(0.0f, false, true, 0);
    renderThrough(5);
    for (std::int64_t tick = 0; tick <= 5; ++tick) EXPECT_EQ(peak(packet(tick).samples), 0.0f);
}

TEST_F(AudioPathTest, ResetsDropQueuedAudio) {
    start({.audio = "mic", .ambient = "amb"});
    // Ambient starts muted; without this its silence at tick 3 would say nothing about the reset.
    engine->setAmbient(0.0f, false, 0);
    primary().callbacks_.onAudio(constant(0.5f), frameTime(3));
    ambient().callbacks_.onAudio(constant(0.2f), frameTime(3));
    primary().callbacks_.onAudioReset();
    ambient().callbacks_.onAudioReset();
    renderThrough(3);
    EXPECT_EQ(peak(packet(3).samples), 0.0f);
}

TEST_F(AudioPathTest, LivenessOfCommentaryAndAmbient) {
    struct Case {
        double age;
        const char* text;
        bool healthy;
    };
    // The limit lies at 0.8 s: 0.79 still counts as receiving, 0.801 no longer does.
    const Case cases[] = {
        {0.79, "Receiving audio", true},
        {0.801, "No samples — recording silence", false},
        {2.0, "No samples — recording silence", false},
    };
    for (const Case& c : cases) {
        build();
        start({.audio = "mic", .ambient = "amb"});
        const double arrived = hostNow();
        // Sixteen frames are enough to count as arriving samples, and they are stamped with the
        // moment they are handed over, so the age is measured from there.
        primary().callbacks_.onAudio(constant(0.1f, 16), arrived);
        ambient().callbacks_.onAudio(constant(0.1f, 16), arrived);
        nextEventAt(arrived + 0.3);
        EXPECT_EQ(lastStatus().audio, "Receiving audio");
        nextEventAt(arrived + c.age);  // more than 0.2 s after the last report: this one reports
        EXPECT_EQ(lastStatus().audio, c.text) << c.age;
        EXPECT_EQ(lastStatus().audioHealthy, c.healthy) << c.age;
        EXPECT_EQ(lastStatus().ambient, c.text) << c.age;
        EXPECT_EQ(lastStatus().ambientHealthy, c.healthy) << c.age;
    }
}

TEST_F(AudioPathTest, CaptureStatusLineStandsUntilSamplesArrive) {
    start({.audio = "mic"});
    primary().callbacks_.onStatus("audio", false, "Unsupported PCM format — select another input");
    EXPECT_EQ(lastStatus().audio, "Unsupported PCM format — select another input");
    // Long enough for a periodic report, which would otherwise replace the line with the one about
    // missing samples.
    nextEvents(8);
    EXPECT_EQ(lastStatus().audio, "Unsupported PCM format — select another input")
        << "silence never overwrites the device's own line";
    EXPECT_FALSE(lastStatus().audioHealthy);
}

}  // namespace
}  // namespace quelvo
