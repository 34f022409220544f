/*
 * Covers what goes on air besides the cameras: the waiting screen with its highlight playlist,
 * broadcast clips, and clip import. Engine calls queue their work, so the tests run the executor
 * until idle before looking at results. The test plays the part of the highlight player by calling
 * its completion, then renders tick by tick to see when pictures start, end or are skipped.
 * Elapsed time is counted in ticks of 1/30 s.
 */
#include <cmath>

#include "EngineFixture.hpp"
#include "base/QuelvoError.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

// Compared whole with the status line, so they have to match the engine's wording to the letter.
constexpr const char* timedOut = "A highlight timed out and was skipped.";
constexpr const char* failed = "A highlight could not play and was skipped.";
constexpr const char* stalled = "A highlight stalled and was skipped.";
constexpr const char* exhausted =
    "Highlights unavailable — showing the break screen. Return to Camera when ready.";

// The number in the path is what indexOf() reads back to tell which entry was prepared.
HighlightPlaylist playlist(int count, double duration = 2.0) {
    HighlightPlaylist result;
    for (int i = 0; i < count; ++i) {
        result.clips.push_back(
            {"H" + std::to_string(i), "/h/" + std::to_string(i) + ".mov", duration});
    }
    return result;
}

class ClipsHighlightsTest : public EngineFixture {
  protected:
    // Passing no list puts up the waiting screen without highlights.
    void waitingScreen(std::optional<HighlightPlaylist> list) {
        engine->setPregame(true, nullptr, std::move(list));
        executor->runUntilIdle();
    }
    // Needs a player to exist. Answering can make the engine prepare another one, so call this
    // again after answer() instead of keeping the reference.
    FakeHighlightPlayback& latest() { return *highlightPlayers.back(); }
    // Answers the newest preparation and returns the tick after which it was applied.
    std::int64_t answer(std::optional<std::string> error = std::nullopt) {
        // A null exception pointer means the highlight is ready; any other one means that its
        // preparation failed.
        latest().completion(error ? std::make_exception_ptr(QuelvoError(*error)) : nullptr);
        executor->runUntilIdle();
        return packetTicks().back();
    }
    // "/h/2.mov" has the stem "2" and gives 2.
    int indexOf(const FakeHighlightPlayback& player) {
        return std::stoi(player.prepared.stem().string());
    }
    const ProgramPacket& newestPacket() const { return publisher->packets.back(); }
};

TEST_F(ClipsHighlightsTest, ReadyHighlightStartsAtTheNextTickAndEndsAtItsDuration) {
    start();
    waitingScreen(playlist(1, 0.5));
    ASSERT_EQ(highlightPlayers.size(), 1u);
    EXPECT_EQ(lastStatus().highlightTitle, std::nullopt) << "still loading";
    // The highlight's first picture goes out at ready + 1 with elapsed 0. Tick ready + 15 is then
    // at 14/30 s, inside the 0.5 s, and ready + 16 is at 15/30 s, where it ends.
    const std::int64_t ready = answer();
    EXPECT_EQ(lastStatus().highlightTitle, "H0");
    renderThroughTick(ready + 1);
    EXPECT_EQ(highlightPlayers[0]->asked.front(), 0.0) << "first frame at elapsed 0";
    EXPECT_EQ(composer->pregameSources.back(), highlightPlayers[0]->picture);
    renderThroughTick(ready + 15);
    EXPECT_EQ(composer->pregameSources.back(), highlightPlayers[0]->picture) << "14/30 s";
    renderThroughTick(ready + 16);
    EXPECT_EQ(composer->pregameSources.back(), nullptr) << "0.5 s reached: the waiting slate";
    // The next preparation begins in the very tick that ends the highlight; it isn't answered
    // here, so the slate has to stay.
    ASSERT_EQ(highlightPlayers.size(), 2u) << "a one-entry playlist plays again";
    EXPECT_TRUE(highlightPlayers[0]->stopped);
    EXPECT_EQ(highlightPlayers[1]->prepared, "/h/0.mov");
    renderThroughTick(ready + 20);
    EXPECT_EQ(composer->pregameSources.back(), nullptr) << "the slate stays until ready";
    EXPECT_FALSE(lastStatus().highlightIssue) << "a normal end is no skip";
}

TEST_F(ClipsHighlightsTest, TwoEntriesNeverRepeatBackToBack) {
    start();
    waitingScreen(playlist(2, 0.1));
    for (int round = 0; round < 12; ++round) {
        const std::int64_t ready = answer();
        // A highlight of 0.1 s fills three ticks, ready + 1 to ready + 3. At ready + 4 it has
        // ended and the next one is being prepared, so the following answer() reaches a new
        // player.
        renderThroughTick(ready + 4);
    }
    ASSERT_GE(highlightPlayers.size(), 12u);
    for (std::size_t i = 1; i < highlightPlayers.size(); ++i) {
        EXPECT_NE(highlightPlayers[i]->prepared, highlightPlayers[i - 1]->prepared) << i;
    }
}

TEST_F(ClipsHighlightsTest, FailedHighlightIsNeverPreparedAgain) {
    start();
    waitingScreen(playlist(3, 0.1));
    // Read before the answer, because the failure at once brings a new player to the back of the
    // list.
    const int failedIndex = indexOf(latest());
    answer("Highlight audio decode failed");
    EXPECT_EQ(lastStatus().highlightIssue, failed);
    // Two good entries remain and take turns for ten rounds, enough for the failed one to come
    // back if it were still a candidate.
    for (int round = 0; round < 10; ++round) {
        EXPECT_NE(indexOf(latest()), failedIndex);
        renderThroughTick(answer() + 4);
    }
    EXPECT_EQ(lastStatus().highlightIssue, failed) << "the skip's message stays visible";
}

TEST_F(ClipsHighlightsTest, PreparationMayTakeThreeHundredTicks) {
    start();
    waitingScreen(playlist(2));
    // The wait is counted from the last tick sent before preparation; 300 ticks are 10 s.
    const std::int64_t began = packetTicks().back();
    renderThroughTick(began + 300);
    EXPECT_EQ(highlightPlayers.size(), 1u) << "300 ticks are still allowed";
    renderThroughTick(began + 301);
    ASSERT_EQ(highlightPlayers.size(), 2u);
    EXPECT_TRUE(highlightPlayers[0]->stopped);
    // The skip is made at the tick, but its message is read from a periodic report, which needs
    // these further ticks.
    nextEvents(7);
    EXPECT_EQ(lastStatus().highlightIssue, timedOut);
}

TEST_F(ClipsHighlightsTest, MissingFrameStallsAndEveryFailureExhaustsThePlaylist) {
    start();
    waitingScreen(playlist(2));
    // Frames end at 0.2 s although the entry claims 2 s. That moment is tick ready + 7, so
    // rendering to ready + 10 goes past the gap.
    latest().framesUntil = 0.2;
    const std::int64_t ready = answer();
    renderThroughTick(ready + 10);
    nextEvents(7);
    EXPECT_EQ(lastStatus().highlightIssue, stalled);
    ASSERT_EQ(highlightPlayers.size(), 2u);
    // The stalled entry is already out, so this failure takes the last one, and the general
    // message replaces the one about a single skip.
    answer("Invalid highlight duration");
    EXPECT_EQ(highlightPlayers.size(), 2u) << "nothing left to prepare";
    EXPECT_EQ(lastStatus().highlightIssue, exhausted);
    renderThroughTick(packetTicks().back() + 1);
    EXPECT_EQ(composer->pregameSources.back(), nullptr);
    // 3200 floats are one tick of stereo: packets keep going out, filled with silence.
    EXPECT_EQ(newestPacket().samples, std::vector<float>(3200, 0.0f));
}

TEST_F(ClipsHighlightsTest, TakingTheWaitingScreenOffDropsALatePreparation) {
    start();
    waitingScreen(playlist(2));
    // Puts an issue on the status first, so that the checks below can see it cleared along with
    // the waiting screen.
    answer("Highlight audio decode failed");
    ASSERT_EQ(lastStatus().highlightIssue, failed);
    // Holds on to the player that is still preparing, to answer it after the engine has given it
    // up.
    auto pending = highlightPlayers.back();
    engine->setPregame(false, nullptr, std::nullopt);
    executor->runUntilIdle();
    EXPECT_TRUE(pending->stopped);
    EXPECT_FALSE(lastStatus().pregame);
    EXPECT_FALSE(lastStatus().highlightTitle);
    EXPECT_FALSE(lastStatus().highlightIssue);
    const std::size_t reports = statuses.size();
    // Reports success, the answer that would start the highlight if the engine still listened to
    // it.
    pending->completion(nullptr);
    executor->runUntilIdle();
    EXPECT_EQ(statuses.size(), reports) << "the late result changes nothing";
    EXPECT_FALSE(lastStatus().highlightTitle);
}

TEST_F(ClipsHighlightsTest, HighlightGainIsClampedToItsRange) {
    struct Case {
        float decibels;
        float expected;
    };
    // The player's samples are 0.25. +10 dB is held at +6 dB, a factor of about 1.995, giving
    // 0.499; -80 dB is held at -60 dB, giving 0.00025; a gain that is not a number acts as 0 dB;
    // -6.0206 dB halves the sample.
    const Case cases[] = {
        {10.0f, 0.25f * std::pow(10.0f, 6.0f / 20)},
        {-80.0f, 0.25f * 0.001f},
        {std::nanf(""), 0.25f},
        {-6.0206f, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decibels);
        build();
        start();
        engine->setHighlightGain(c.decibels);
        // Ten seconds keep the highlight on air well past the tick that is measured.
        waitingScreen(playlist(1, 10));
        const std::int64_t ready = answer();
        renderThroughTick(ready + 1);
        EXPECT_NEAR(packet(ready + 1).samples[0], c.expected, 1e-5);
    }
}

TEST_F(ClipsHighlightsTest, WaitingScreenNeedsARunningProgramAndAQuietReplay) {
    engine->setPregame(true, nullptr, playlist(1));
    executor->runUntilIdle();
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(highlightPlayers.empty());

    // Capturing and saving are tried one at a time, since either alone has to keep the waiting
    // screen off.
    for (const bool capturing : {true, false}) {
        build();
        start();
        ReplayStatus buffer;
        buffer.capturing = capturing;
        buffer.saving = !capturing;
        replay->onStatus(buffer);
        executor->runUntilIdle();
        const std::size_t reports = statuses.size();
        // The request is dropped without a word: no report goes out and the pregame flag stays
        // false.
        waitingScreen(std::nullopt);
        EXPECT_EQ(statuses.size(), reports);
        EXPECT_FALSE(lastStatus().pregame);
    }

    build();
    start();
    auto source = std::make_shared<ProgramFrameStore>();
    const FrameRef page = std::make_shared<ProgramFrame>(4, 4);
    source->publish(page);
    engine->setPregame(true, source, std::nullopt);
    renderThroughTick(1);
    EXPECT_TRUE(lastStatus().pregame);
    ASSERT_FALSE(composer->pregameSources.empty());
    EXPECT_EQ(composer->pregameSources.back(), page) << "the source's latest frame";
}

TEST_F(ClipsHighlightsTest, ClipTogglesRespectTheProgramAndTheReplay) {
    const BroadcastClip video{"/c/v.mov", "Intro", BroadcastClip::Kind::video, 4};
    const BroadcastClip sound{"/c/a.m4a", "Horn", BroadcastClip::Kind::audio, 2};
    engine->toggleClip(video, 0);
    executor->runUntilIdle();
    EXPECT_TRUE(statuses.empty()) << "stopped";

    start();
    ReplayStatus buffer;
    // playReplay() needs a clip that the replay buffer has announced; the completion below then
    // puts it on air.
    buffer.clipURL = "/r/Replay-1.mov";
    replay->onStatus(buffer);
    engine->playReplay();
    executor->runUntilIdle();
    replayPlayers.back()->completion(nullptr);
    executor->runUntilIdle();
    ASSERT_TRUE(lastStatus().replay.playing);
    // Both are asked for during the replay: the video clip would compete with it for the picture
    // and is dropped, while the sound clip in slot 1 goes through.
    engine->toggleClip(video, 0);
    engine->toggleClip(sound, 1);
    executor->runUntilIdle();
    ASSERT_EQ(clips->toggles.size(), 1u) << "only the audio clip during a replay";
    EXPECT_EQ(clips->toggles[0].second, 1);
    EXPECT_EQ(lastStatus().clips.preparingAudio, 1);

    // Leaves a message behind, so the comparison with a default status below shows that clearing
    // removes it as well.
    clips->state.issue = "Clip 2 could not play. Reload the file and try again.";
    engine->clearClipPlayback();
    executor->runUntilIdle();
    EXPECT_EQ(clips->visualStops, 1);
    EXPECT_EQ(clips->audioStops, 1);
    EXPECT_EQ(lastStatus().clips, ClipPlayoutStatus{});
}

TEST_F(ClipsHighlightsTest, ClipImportGoesIntoTheSessionClipsFolder) {
    std::vector<Outcome<BroadcastClip>> answers;
    auto import = [&](const fs::path& into) {
        spawn(*executor, engine->importBroadcastClip("/drop/intro.mov", into),
              [&](Outcome<BroadcastClip> clip) { answers.push_back(std::move(clip)); });
        executor->runUntilIdle();
    };
    // A regular file can't have a folder beneath it, so creating the session folder has to fail
    // before the preparer is asked.
    const fs::path blocked = root->write("file", "x");
    import(blocked / "under");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok()) << "no session folder: the folder's error";
    EXPECT_TRUE(clipPreparer->requests.empty());

    import(root->path());
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[1].ok());
    ASSERT_EQ(clipPreparer->requests.size(), 1u);
    const fs::path folder = clipPreparer->requests[0].second;
    EXPECT_EQ(folder.filename(), "Clips");
    // Exactly one folder lies between the given root and "Clips": the session's own.
    EXPECT_EQ(folder.parent_path().parent_path(), root->path());
    EXPECT_EQ(answers[1].value().url, folder / "intro.mov");
    EXPECT_TRUE(statuses.empty()) << "the engine keeps nothing of an import";
}

}  // namespace
}  // namespace quelvo
