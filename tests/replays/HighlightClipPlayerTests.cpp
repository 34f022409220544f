/*
 * Checks how a highlight clip's sound is decoded, cut to its duration and handed out by time, with
 * small files that ffmpeg makes once for the suite. The picture side is a scripted reader, so the
 * test chooses its answer. Preparation queues its work on a manual executor that the tests run
 * themselves, which lets one of them stop the player before decoding starts. After
 * `player_.reset()` the next use builds a new player, while the reader and the files stay the
 * same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/Outcome.hpp"
#include "replays/HighlightClipPlayer.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

// Both texts are compared word for word with the player's answers, so a changed message has to be
// changed here too.
constexpr const char* invalidDuration = "Invalid highlight duration";
constexpr const char* unavailable = "Audio clip is unavailable";

// A picture reader that answers as told, so the sound side is seen alone.
class ScriptedReader final : public ReplayPlayback {
  public:
    void prepare(const fs::path& file, bool still, Completion completion) override {
        prepared = file;
        askedStill = still;
        // Answers inside the call, so the player has to cope with a completion that arrives before
        // this `prepare` returns.
        completion(failure ? std::make_exception_ptr(QuelvoError(*failure)) : nullptr);
    }
    FrameRef frame(double) override { return nullptr; }
    void stop() override { stopped = true; }

    std::optional<fs::path> prepared;
    bool askedStill = false;
    bool stopped = false;
    std::optional<std::string> failure;
};

// Like `silent`, this indexes without a check, so `to` must not exceed the number of samples. It
// suits decoded sound, where quiet parts need not be exact zeros.
float peak(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float loudest = 0;
    for (std::size_t i = from; i < to; ++i) loudest = std::max(loudest, std::abs(samples[i]));
    return loudest;
}

// Asks for exact zeros, as expected where no sound was written. Decoded near silence can fail
// this, so it is measured with `peak`.
bool silent(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (samples[i] != 0.0f) return false;
    }
    return true;
}

class HighlightClipPlayerTest : public ::testing::Test {
  protected:
    // Encoding happens once for the suite. The files are shared by the tests, which must leave
    // them unchanged.
    static void SetUpTestSuite() {
        folder = new peers::TemporaryFolder();
        tone = made("tone.m4a", {"-f", "lavfi", "-i", "sine=frequency=1000:duration=2", "-ac", "2",
                                 "-c:a", "aac"});
        // The same tone, starting half a second into the movie.
        lateTone = made("late.mov", {"-itsoffset", "0.5", "-i", tone.string(), "-c:a", "copy"});
        pictures = made("pictures.mov", {"-f", "lavfi", "-i", "testsrc2=size=160x120:duration=1",
                                         "-c:v", "libx264", "-preset", "ultrafast"});
    }
    static void TearDownTestSuite() { delete folder; }
    static fs::path made(const std::string& name, std::vector<std::string> arguments) {
        return peers::ffmpegFile(folder->path(), name, std::move(arguments));
    }

    HighlightClipPlayer& player() {
        if (!player_) player_.emplace(reader, decoding);
        return *player_;
    }
    // The preparation's answer: "ready", or the error's text.
    std::string prepare(const fs::path& file, double duration, bool still = false,
                        bool audioOnly = false) {
        std::string answer = "no answer";
        int calls = 0;
        player().prepare(file, duration, still, audioOnly, [&](std::exception_ptr error) {
            ++calls;
            // A null pointer means success, so it is tested first. A cancellation gets its own
            // word, whatever its message is.
            answer = !error ? "ready" : isCancellation(error) ? "cancelled" : messageOf(error, "?");
        });
        // The callback refers to locals of this function, so the executor has to run dry before it
        // returns. The count then shows that the answer came exactly once.
        decoding->runUntilIdle();
        EXPECT_EQ(calls, 1);
        return answer;
    }

    static inline peers::TemporaryFolder* folder = nullptr;
    static inline fs::path tone;
    static inline fs::path lateTone;
    static inline fs::path pictures;
    std::shared_ptr<ManualExecutor> decoding = std::make_shared<ManualExecutor>();
    std::shared_ptr<ScriptedReader> reader = std::make_shared<ScriptedReader>();
    std::optional<HighlightClipPlayer> player_;
};

TEST_F(HighlightClipPlayerTest, ADurationMustBeFiniteAboveZeroAndAtMostAMinuteWithSound) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        fs::path file;
        double duration;
        std::string answer;
        std::size_t samples;
    };
    // Expected samples are the duration in 48 kHz frames, rounded up, times two channels: 60 s
    // gives 2,880,000 * 2, and 10.00001 s gives 480,000.48 frames, so 480,001 * 2 = 960,002. The
    // tone lasts just 2 s, so the size follows from the duration asked for and not from the file.
    const Case cases[] = {
        {tone, 0, invalidDuration, 0},
        {tone, -1, invalidDuration, 0},
        {tone, nan, invalidDuration, 0},
        {tone, infinity, invalidDuration, 0},
        {tone, 60.01, invalidDuration, 0},
        {tone, 60.0, "ready", 5'760'000},
        {tone, 10.00001, "ready", 960'002},
        // Without sound any duration passes and the clip plays silent.
        {pictures, nan, "ready", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        player_.reset();
        EXPECT_EQ(prepare(c.file, c.duration), c.answer);
        EXPECT_EQ(player().heldSamples(), c.samples);
    }
}

TEST_F(HighlightClipPlayerTest, SoundIsHandedOutByClipTimeAndEndsSilent) {
    ASSERT_EQ(prepare(tone, 1.0), "ready");
    EXPECT_EQ(reader->prepared, tone) << "a movie's pictures come from its reader";
    const std::vector<float> first = player().audio(0);
    ASSERT_EQ(first.size(), 3200u);
    EXPECT_FALSE(silent(first, 0, 3200));
    EXPECT_EQ(player().audio(-1), first) << "negative times read from the start";
    // Ten frames before the end of the second asked for: 20 samples, then silence.
    const std::vector<float> tail = player().audio(1.0 - 10.0 / 48000);
    EXPECT_FALSE(silent(tail, 0, 20));
    EXPECT_TRUE(silent(tail, 20, 3200));
    EXPECT_TRUE(silent(player().audio(1.0), 0, 3200)) << "sound past the duration is cut off";
    EXPECT_EQ(player().heldSamples(), 96'000u);
}

TEST_F(HighlightClipPlayerTest, EachBufferLandsAtItsOwnTime) {
    ASSERT_EQ(prepare(lateTone, 2.5), "ready");
    // A player that ignored the buffers' times and placed the sound from zero on would have the
    // tone here.
    EXPECT_TRUE(silent(player().audio(0), 0, 3200));
    // The encoder's priming before the tone decodes as near silence.
    EXPECT_LT(peak(player().audio(0.5 - 3200.0 / 48000), 0, 3200), 0.01);
    // The window before this one ran from 0.433 s to 0.467 s; this one begins at the offset
    // itself.
    EXPECT_GT(peak(player().audio(0.5), 0, 3200), 0.05) << "the tone starts at half a second";
    // Two seconds of tone from 0.5 s on end at 2.5 s. Without the offset they would be over at 2.0
    // s, and this window would be silent.
    EXPECT_GT(peak(player().audio(2.4), 0, 3200), 0.05) << "and lasts to 2.5 s";
}

TEST_F(HighlightClipPlayerTest, SoundOnlyClipsNeedSoundAndNoPictures) {
    EXPECT_EQ(prepare(tone, 2, false, true), "ready");
    EXPECT_FALSE(reader->prepared) << "a sound clip needs no picture reader";
    player_.reset();
    // The same file is accepted without `audioOnly` and plays silent, but as a sound clip it would
    // have nothing to play.
    EXPECT_EQ(prepare(pictures, 1, false, true), unavailable);
    player_.reset();
    EXPECT_EQ(prepare(tone, 2, true, true), unavailable) << "a still has no sound";
    player_.reset();
    EXPECT_EQ(prepare(tone, 2, true, false), "ready");
    EXPECT_TRUE(reader->askedStill);
    EXPECT_EQ(player().heldSamples(), 0u) << "a still never reads sound";
}

TEST_F(HighlightClipPlayerTest, TheReadersAnswerIsThePreparationsAnswer) {
    // The tone file decodes without an error, so the failure can come just from the reader, and
    // its text must arrive unchanged.
    reader->failure = "Replay has no video";
    EXPECT_EQ(prepare(tone, 2), "Replay has no video");
}

TEST_F(HighlightClipPlayerTest, StoppingEndsAPreparationAndSilencesThePlayerForGood) {
    std::string answer = "no answer";
    player().prepare(tone, 2, false, false, [&](std::exception_ptr error) {
        answer = isCancellation(error) ? "cancelled" : messageOf(error, "ready");
    });
    // Stops while the work is still queued. The completion must still be called, with a
    // cancellation, by the time the executor has run.
    player().stop();
    decoding->runUntilIdle();
    EXPECT_EQ(answer, "cancelled");
    EXPECT_EQ(player().heldSamples(), 0u);
    EXPECT_TRUE(silent(player().audio(0.1), 0, 3200));
    EXPECT_TRUE(reader->stopped);
    // Has to be checked before the second half: `reader` outlives the player, and the next
    // preparation sets `prepared`.
    EXPECT_FALSE(reader->prepared);

    player_.reset();
    ASSERT_EQ(prepare(tone, 2), "ready");
    player().stop();
    // Stopping twice is allowed and must leave the player as silent as stopping once.
    player().stop();
    EXPECT_EQ(player().heldSamples(), 0u) << "the decoded sound is released";
    EXPECT_TRUE(silent(player().audio(0.1), 0, 3200));
}

}  // namespace
}  // namespace quelvo
