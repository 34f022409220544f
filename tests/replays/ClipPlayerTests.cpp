/*
 * Drives the clip player tick by tick against scripted playbacks, without media files or real
 * time. `toggle` makes the factory create a playback, `answer` completes its preparation and runs
 * the media queue, and `at` renders a tick, whose number serves as the clock. A visual lane and an
 * audio lane work side by side, and the tests follow their slots, issues and playbacks through
 * start, replacement, end, time-out, stall and destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "peers/ScriptedHighlightPlayback.hpp"
#include "platform/ManualExecutor.hpp"
#include "replays/ClipPlayer.hpp"

namespace quelvo {
namespace {

using ScriptedPlayback = peers::ScriptedHighlightPlayback;

// Durations are in seconds, so at 30 ticks per second the videos last 300 ticks and the horn 60.
// The image has 0, which does not end it.
const BroadcastClip video{"/c/v.mov", "Intro", BroadcastClip::Kind::video, 10};
const BroadcastClip otherVideo{"/c/w.mov", "Outro", BroadcastClip::Kind::video, 10};
const BroadcastClip image{"/c/s.png", "Logo", BroadcastClip::Kind::image, 0};
const BroadcastClip sound{"/c/a.m4a", "Horn", BroadcastClip::Kind::audio, 2};

class ClipPlayerTest : public ::testing::Test {
  protected:
    // The playback made for the newest preparation. The reference goes to the object behind the
    // shared pointer, so it stays valid when `made` grows.
    ScriptedPlayback& latest() { return *made.back(); }
    void answer(ScriptedPlayback& player, std::optional<std::string> error = std::nullopt) {
        player.completion(error ? std::make_exception_ptr(QuelvoError(*error)) : nullptr);
        // Runs the work that the completion posts to the media queue, so that the test sees its
        // effect in the status straight away.
        media->runUntilIdle();
    }
    ClipPlayout::Rendered at(std::int64_t tick) { return clips->render(tick); }
    ClipPlayoutStatus status() const { return clips->status(); }

    std::shared_ptr<ManualExecutor> media = std::make_shared<ManualExecutor>();
    std::vector<std::shared_ptr<ScriptedPlayback>> made;
    // The factory gives a function that takes the media queue and is called here at once. The
    // lambda runs whenever the player asks for a playback, so `made` shows how many were created.
    // `clips` comes last because its initialiser uses `media`; it is therefore destroyed first,
    // while `made` still exists.
    std::unique_ptr<ClipPlayout> clips = ClipPlayer::factory([this] {
        made.push_back(std::make_shared<ScriptedPlayback>());
        return made.back();
    })(media);
};

TEST_F(ClipPlayerTest, AReadyClipStartsOnTheNextTickAndEndsAtItsDuration) {
    at(40);
    clips->toggle(video, 0);
    EXPECT_EQ(status().preparingVisual, 0);
    EXPECT_FALSE(latest().still);
    EXPECT_FALSE(latest().audioOnly);
    at(41);
    answer(latest());
    EXPECT_EQ(status().visualSlot, 0);
    EXPECT_FALSE(status().preparingVisual);
    EXPECT_FALSE(at(41).picture) << "completed after tick 41: nothing before 42";
    // Clip time counts from tick 42: tick 341 is 299 / 30 = 9.97 s and still has a picture, tick
    // 342 is exactly 10 s and has none.
    const auto first = at(42);
    EXPECT_EQ(first.picture, latest().picture);
    EXPECT_EQ(latest().asked.back(), 0.0);
    // 3200 samples are one tick of 48 kHz stereo, 1600 frames of two channels.
    EXPECT_EQ(first.samples, std::vector<float>(3200, 0.25f)) << "a video brings its sound";
    EXPECT_TRUE(at(341).picture) << "300th picture";
    EXPECT_FALSE(at(342).picture) << "10 s reached";
    EXPECT_FALSE(status().visualSlot);
    EXPECT_TRUE(latest().stopped);
    EXPECT_FALSE(status().issue);
}

TEST_F(ClipPlayerTest, SlotsOutsideTheFourAreIgnoredAndTogglingOnAirStopsTheLane) {
    clips->toggle(video, 4);
    clips->toggle(video, -1);
    EXPECT_TRUE(made.empty());
    // Equality with an empty status also shows that a wrong slot number raises no issue.
    EXPECT_EQ(status(), ClipPlayoutStatus{});

    clips->toggle(video, 2);
    answer(latest());
    ASSERT_EQ(status().visualSlot, 2);
    clips->toggle(video, 2);
    EXPECT_FALSE(status().visualSlot);
    EXPECT_TRUE(latest().stopped);
    EXPECT_FALSE(at(5).picture);

    clips->toggle(video, 1);
    ScriptedPlayback& pending = latest();
    clips->toggle(video, 1);
    EXPECT_TRUE(pending.stopped) << "a preparation is abandoned";
    EXPECT_FALSE(status().preparingVisual);
    // The abandoned playback still reports success, as a slow one would, and the lane must not go
    // on air from it.
    answer(pending);
    EXPECT_FALSE(status().visualSlot) << "its late result is dropped";
}

TEST_F(ClipPlayerTest, TheOldClipStaysOnAirUntilTheNewOneIsReady) {
    clips->toggle(video, 0);
    ScriptedPlayback& first = latest();
    answer(first);
    at(1);
    clips->toggle(otherVideo, 1);
    ScriptedPlayback& second = latest();
    EXPECT_EQ(at(2).picture, first.picture);
    EXPECT_EQ(status().visualSlot, 0);
    EXPECT_EQ(status().preparingVisual, 1);
    answer(second);
    // The switch happens when the result is taken in, not at the next render: the old playback is
    // stopped before tick 3 is asked for.
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(status().visualSlot, 1);
    EXPECT_EQ(at(3).picture, second.picture);
    EXPECT_EQ(second.asked.back(), 0.0) << "the new clip starts at its beginning";
}

TEST_F(ClipPlayerTest, AnImageHasNoEndAndSoundAddsToThePicturesSoundClamped) {
    clips->toggle(image, 0);
    EXPECT_TRUE(latest().still);
    answer(latest());
    EXPECT_TRUE(at(100'000).picture);
    EXPECT_EQ(at(100'001).samples, std::vector<float>(3200, 0.0f)) << "a still is silent";

    clips->toggle(video, 1);
    latest().sound = 0.75f;
    answer(latest());
    // The horn goes to the audio lane while the video stays in the visual one, so starting it does
    // not stop the video.
    clips->toggle(sound, 2);
    EXPECT_TRUE(latest().audioOnly);
    latest().sound = 0.5f;
    answer(latest());
    const auto both = at(100'002);
    EXPECT_TRUE(both.picture);
    EXPECT_EQ(both.samples, std::vector<float>(3200, 1.0f)) << "0.75 + 0.5, clamped";
    clips->stopVisual();
    const auto alone = at(100'003);
    EXPECT_FALSE(alone.picture) << "a sound clip leaves the picture to the program";
    EXPECT_EQ(alone.samples, std::vector<float>(3200, 0.5f));
    // The horn's first tick was 100'002 and 2 s are 60 ticks, so 100'062 is the first silent one.
    // Most ticks between were not rendered: the end follows from the tick number, not from the
    // count of calls.
    EXPECT_EQ(at(100'002 + 60).samples, std::vector<float>(3200, 0.0f)) << "2 s reached";
    EXPECT_FALSE(status().audioSlot);
}

TEST_F(ClipPlayerTest, APreparationTimesOutAtTheThreeHundredAndFirstTick) {
    struct Case {
        BroadcastClip clip;
        std::string issue;
    };
    // The 30 s are 900 ticks, so a clip that starts at tick 10 lasts through 909. One of 10 s
    // would already end at tick 310.
    const Case cases[] = {
        // Clips long enough to still play when the time-out comes.
        {BroadcastClip{"/c/l.mov", "Long", BroadcastClip::Kind::video, 30},
         "Clip preparation timed out. The previous picture is unchanged."},
        {BroadcastClip{"/c/a.m4a", "Chant", BroadcastClip::Kind::audio, 30},
         "Audio clip preparation timed out. Try loading it again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.issue);
        // Emptied for each case, so that `made[0]` is the clip on air and the newest entry is the
        // one that times out.
        made.clear();
        clips = ClipPlayer::factory([this] {
            made.push_back(std::make_shared<ScriptedPlayback>());
            return made.back();
        })(media);
        clips->toggle(c.clip, 0);
        answer(latest());
        at(10);
        clips->toggle(c.clip, 3);
        ScriptedPlayback& late = latest();
        // The wait counts from tick 10, the last one rendered before the toggle: 310 is 300 ticks
        // on, and 311 is 301.
        at(310);
        EXPECT_FALSE(status().issue) << "300 ticks are allowed";
        const auto rendered = at(311);
        EXPECT_EQ(status().issue, c.issue);
        EXPECT_TRUE(late.stopped);
        EXPECT_FALSE(status().preparingVisual || status().preparingAudio);
        EXPECT_FALSE(made[0]->stopped) << "the clip on air plays on";
        EXPECT_EQ(rendered.picture != nullptr, c.clip.kind == BroadcastClip::Kind::video);
        answer(late);
        const bool audio = c.clip.kind == BroadcastClip::Kind::audio;
        // Slot 0 is still on air, not slot 3, which the timed-out preparation was meant for.
        EXPECT_EQ(audio ? status().audioSlot : status().visualSlot, 0)
            << "the late result is dropped";
    }
}

TEST_F(ClipPlayerTest, FailuresAndStallsNameTheSlotCountedFromOne) {
    clips->toggle(video, 1);
    answer(latest(), "Invalid highlight duration");
    // Slot 1 is shown as clip 2, and the text of the error itself does not reach the status.
    EXPECT_EQ(status().issue, "Clip 2 could not play. Reload the file and try again.");
    EXPECT_TRUE(latest().stopped);
    EXPECT_FALSE(status().preparingVisual);

    clips->toggle(video, 1);
    EXPECT_FALSE(status().issue) << "a start clears the issue";
    // Pictures run out at 0.5 s. Tick 1 is time 0, so tick 15 asks for 14 / 30 = 0.47 s and still
    // gets one, while tick 16 asks for 0.5 s. That first missing picture ends the clip.
    latest().framesUntil = 0.5;
    answer(latest());
    for (std::int64_t tick = 1; tick <= 15; ++tick) EXPECT_TRUE(at(tick).picture) << tick;
    EXPECT_FALSE(at(16).picture);
    EXPECT_EQ(status().issue, "Clip 2 stalled — returned to the previous view.");
    EXPECT_FALSE(status().visualSlot);
    EXPECT_TRUE(latest().stopped);
}

TEST_F(ClipPlayerTest, AResultAfterThePlayerIsGoneStopsItsPlayer) {
    clips->toggle(video, 0);
    auto orphan = made.back();
    clips.reset();
    EXPECT_TRUE(orphan->stopped) << "stopped with its lanes";
    // Cleared so that a second stop can be seen: a successful completion that finds its player
    // gone has to stop the playback again.
    orphan->stopped = false;
    orphan->completion(nullptr);
    media->runUntilIdle();
    EXPECT_TRUE(orphan->stopped);
}

}  // namespace
}  // namespace quelvo
