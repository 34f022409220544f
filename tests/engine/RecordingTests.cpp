/*
 * Checks how the engine starts, finishes and names recordings, with a fake recorder that can hold
 * back or fail its answers. A recording goes from recording to finalizing to done, and requests
 * made in between are ignored or wait for the one answer. The tests also follow the session
 * folder, which is kept until a manifest marks it as used or the game is set again. Most steps run
 * the executor before they look, because calls on the engine take effect there.
 */
#include <fstream>
#include <regex>

#include "EngineFixture.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

// The games differ only in title, so comparing two of them tells which one a recording got.
RecordingManifest::GameIdentity game(const char* title) {
    return RecordingManifest::GameIdentity{*Uuid::parse("0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9"),
                                           "12345", title, "https://watch.example/g"};
}

// Adds the steps that recording tests share; the helpers that call the engine run the executor to
// idle, so their effect is visible on return.
class RecordingTest : public EngineFixture {
  protected:
    // Directory order is unspecified, so the paths are sorted. Names begin with the time, which
    // puts older sessions first, but two from the same second are ordered by their random ending.
    std::vector<fs::path> sessionFolders() const {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(root->path())) folders.push_back(entry);
        std::sort(folders.begin(), folders.end());
        return folders;
    }
    // Stops the recording as a task on the media executor would; `answered` runs at its answer.
    void stopRecording(std::function<void()> answered) {
        spawn(*executor, engine->stopRecording(), [answered](Outcome<void>) {
            if (answered) answered();
        });
        // Runs what is ready without moving time on, so a held finish stays in finalizing and its
        // deadline does not fire.
        executor->runUntilIdle();
    }
    void setGame(std::optional<RecordingManifest::GameIdentity> value) {
        engine->setRecordingGame(std::move(value));
        executor->runUntilIdle();
    }
    // What the recorder does when it starts: a manifest in the session folder.
    void writeManifest(const fs::path& folder) { std::ofstream(folder / "manifest.json") << "{}"; }
};

TEST_F(RecordingTest, StartMakesTheSessionFolderWithItsGameAndReports) {
    start();
    setGame(game("Lions at Bears"));
    const std::size_t reports = statuses.size();
    startRecording();
    ASSERT_EQ(statuses.size(), reports + 1);
    EXPECT_TRUE(lastStatus().recording);
    EXPECT_FALSE(lastStatus().lastError);
    const auto folders = sessionFolders();
    ASSERT_EQ(folders.size(), 1u);
    // The time comes from the manual wall clock and can be matched exactly; only the six hex
    // digits vary. The id given in lower case is written in upper case.
    EXPECT_TRUE(std::regex_match(folders[0].filename().string(),
                                 std::regex("Quelvo-2026-12-25T19-00-00Z-[0-9A-F]{6}")));
    EXPECT_EQ(lastStatus().recordingDirectory, folders[0]);
    EXPECT_EQ(root->read(folders[0].filename() / "game.json"),
              R"({"code":"12345","id":"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9",)"
              R"("title":"Lions at Bears","watchURL":"https://watch.example/g"})");
    ASSERT_EQ(recorder->made.size(), 1u);
    EXPECT_EQ(recorder->made[0].directory, folders[0]);
    EXPECT_EQ(recorder->made[0].segmentSeconds, 60);
    EXPECT_EQ(recorder->made[0].game, game("Lions at Bears"));
}

TEST_F(RecordingTest, StartIsIgnoredWhileStoppedRecordingOrFinalizing) {
    // Called before `start`, so there is no program to record.
    startRecording();
    EXPECT_TRUE(statuses.empty()) << "stopped: no message, no report";
    EXPECT_TRUE(recorder->made.empty());

    start();
    startRecording();
    const std::size_t reports = statuses.size();
    startRecording();
    EXPECT_EQ(statuses.size(), reports) << "recording";
    recorder->answerStopAtOnce = false;
    stopRecording(nullptr);
    ASSERT_TRUE(lastStatus().finalizing);
    // A third start, now during finalizing. The recorder was made once, so neither this one nor
    // the one made while recording got through.
    startRecording();
    EXPECT_EQ(recorder->made.size(), 1u) << "finalizing";
    EXPECT_TRUE(fs::is_empty(sessionFolders()[0])) << "no game: no game.json";
}

// Later requests join the finish that is already under way: the recorder is told to stop once, and
// its single answer releases all three in the order they came, with one report.
TEST_F(RecordingTest, FinishRequestsDuringFinalizingAreAnsweredInOrderOnce) {
    start();
    startRecording();
    recorder->answerStopAtOnce = false;
    std::vector<int> answered;
    stopRecording([&] { answered.push_back(1); });
    EXPECT_FALSE(lastStatus().recording);
    EXPECT_TRUE(lastStatus().finalizing);
    stopRecording([&] { answered.push_back(2); });
    stopRecording([&] { answered.push_back(3); });
    EXPECT_EQ(recorder->stops.size(), 1u) << "one finish at a time";
    EXPECT_TRUE(answered.empty());
    const std::size_t reports = statuses.size();
    recorder->answerStop();
    executor->runUntilIdle();
    EXPECT_EQ(answered, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(statuses.size(), reports + 1);
    EXPECT_FALSE(lastStatus().finalizing);
    EXPECT_FALSE(lastStatus().lastError) << "a successful finish keeps the last error";

    // A request after the finish has nothing to wait for and is answered without touching the
    // recorder or the status.
    stopRecording([&] { answered.push_back(4); });
    EXPECT_EQ(answered.back(), 4) << "nothing recorded: answered at once";
    EXPECT_EQ(statuses.size(), reports + 1) << "and nothing reported";
}

TEST_F(RecordingTest, FailedFinishStillAnswersEveryone) {
    start();
    startRecording();
    // The recorder answers at once here, but with a failure. That becomes the last error, and the
    // caller is answered all the same, so nobody waits for a finish that went wrong.
    recorder->stopFailure = "Recording finalization failed";
    int answered = 0;
    stopRecording([&] { ++answered; });
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(lastStatus().finalizing);
    EXPECT_EQ(lastStatus().lastError, "Recording finalization failed");
}

TEST_F(RecordingTest, TheFirstFailureOfARecordingStaysItsMessage) {
    // A full disk: the segment file's failure ends the recording, and what fails after it (the
    // manifest, told through the recorder's errors and its answer) must not replace it.
    const std::string cause = "Video write failed";
    const std::string manifest =
        "The recording manifest could not be written: No space left on device.";
    start();
    startRecording();
    // Tick 3 fails to append, which makes the engine stop the recorder with that failure as the
    // reason. Rendering through tick 4 takes the loop past it.
    recorder->failingTicks = {3};
    recorder->answerStopAtOnce = false;
    recorder->stopFailure = manifest;
    renderThroughTick(4);
    EXPECT_EQ(recorder->stops, std::vector<std::optional<std::string>>{cause});
    // The manifest failure arrives twice, here through the error callback and then with the answer
    // to the stop. Neither may replace the first cause.
    recorder->made[0].onError(QuelvoError(manifest));
    executor->runUntilIdle();
    recorder->answerStop();
    executor->runUntilIdle();
    EXPECT_FALSE(lastStatus().finalizing);
    EXPECT_EQ(lastStatus().lastError, cause);
    EXPECT_EQ(lastStatus().recordingFailure, cause);

    // The next recording starts with no failure, and ends whole with none.
    recorder->stopFailure.reset();
    recorder->answerStopAtOnce = true;
    // Starting clears the old failure along with the last error; a good finish leaves the last
    // error as it is.
    startRecording();
    EXPECT_FALSE(lastStatus().recordingFailure);
    stopRecording(nullptr);
    EXPECT_FALSE(lastStatus().recordingFailure);
    EXPECT_FALSE(lastStatus().lastError);
}

// The deadline is 45 s after the finish was asked for: at 44 s everything still waits, and one
// second later the engine gives up, answers the request and lets the program's stop complete.
TEST_F(RecordingTest, RecorderThatNeverAnswersIsGivenUpAfterItsDeadline) {
    start();
    startRecording();
    recorder->answerStopAtOnce = false;
    int recordingAnswers = 0;
    bool stopped = false;
    stopRecording([&] { ++recordingAnswers; });
    spawn(*executor, engine->stop(), [&](Outcome<void>) { stopped = true; });
    executor->advance(std::chrono::seconds(44));
    EXPECT_TRUE(lastStatus().finalizing);
    EXPECT_FALSE(stopped);
    executor->advance(std::chrono::seconds(1));
    EXPECT_EQ(recordingAnswers, 1);
    EXPECT_TRUE(stopped) << "the program's stop is not held up for ever";
    EXPECT_FALSE(lastStatus().finalizing);
    EXPECT_EQ(lastStatus().lastError, "Recording finalization failed");

    const std::size_t reports = statuses.size();
    // The finish was already settled by the deadline, so this answer must not send a report or
    // answer the request again.
    recorder->answerStop();  // the recorder answers after all
    executor->runUntilIdle();
    EXPECT_EQ(statuses.size(), reports);
    EXPECT_EQ(recordingAnswers, 1);

    start();
    startRecording();
    recorder->answerStopAtOnce = true;
    stopRecording(nullptr);
    // Goes beyond the 45 s. A deadline left running would now set its error on a recording that
    // ended well.
    executor->advance(std::chrono::seconds(46));
    EXPECT_FALSE(lastStatus().lastError) << "a finish in time cancels the deadline";
}

TEST_F(RecordingTest, StopOfTheProgramFinishesTheRecordingLast) {
    start();
    startRecording();
    recorder->answerStopAtOnce = false;
    bool stopped = false;
    spawn(*executor, engine->stop(), [&](Outcome<void>) { stopped = true; });
    executor->runUntilIdle();
    // A stop of the program is no failure, so the recorder is given no reason.
    EXPECT_EQ(recorder->stops, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_FALSE(stopped) << "the program's stop waits for the files";
    recorder->answerStop();
    executor->runUntilIdle();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(lastStatus().finalizing);
}

TEST_F(RecordingTest, UsedFolderIsNotReusedButReplaysStayInIt) {
    start();
    startRecording();
    const fs::path first = *lastStatus().recordingDirectory;
    // The fake recorder writes no manifest, so the test puts one there; it is what marks the
    // folder as used.
    writeManifest(first);
    stopRecording(nullptr);

    ReplayStatus buffer;
    // Something must be buffered, or the capture below would be skipped.
    buffer.bufferedSeconds = 9;
    replay->onStatus(buffer);
    engine->captureReplay(root->path(), {});
    executor->runUntilIdle();
    ASSERT_EQ(replay->captures.size(), 1u);
    EXPECT_EQ(replay->captures[0].folder, first / "Replays") << "the replay joins the old folder";

    // Moves the time in the next folder's name on, from 19-00-00 to 19-01-30, so the new folder
    // sorts after the first.
    wallClock->advance(std::chrono::seconds(90));
    startRecording();
    const fs::path second = *lastStatus().recordingDirectory;
    EXPECT_NE(second, first);
    EXPECT_EQ(sessionFolders().size(), 2u);
}

TEST_F(RecordingTest, GameChangesOnlyBetweenRecordings) {
    start();
    setGame(game("First"));
    startRecording();
    const fs::path first = *lastStatus().recordingDirectory;
    setGame(game("Second"));  // ignored while recording
    recorder->answerStopAtOnce = false;
    stopRecording(nullptr);
    setGame(game("Third"));  // ignored while finalizing
    recorder->answerStop();
    recorder->answerStopAtOnce = true;
    executor->runUntilIdle();
    writeManifest(first);
    startRecording();
    // Both later games were ignored, one while recording and one while finalizing, and they are
    // not kept for afterwards.
    EXPECT_EQ(recorder->made.back().game, game("First"));
    stopRecording(nullptr);

    setGame(std::nullopt);
    EXPECT_EQ(replay->resets.back(), true) << "a new game empties the running buffer";
    startRecording();
    // The second recording's folder has no manifest and would be used again, with the first game's
    // game.json in it, if the change of game had not asked for a new folder.
    const fs::path fresh = *lastStatus().recordingDirectory;
    EXPECT_FALSE(fs::exists(fresh / "game.json")) << "no game: no game.json";
    EXPECT_FALSE(recorder->made.back().game);
}

// Setting a game counts as a new session even if it equals the old one: the replay clip and its
// buffered seconds are forgotten, and the next recording gets its own folder.
TEST_F(RecordingTest, SameGameAgainStillRenewsTheFolderAndForgetsTheReplay) {
    start();
    setGame(game("One"));
    ReplayStatus buffer;
    buffer.bufferedSeconds = 9;
    buffer.clipURL = "/r/Replay-1.mov";
    replay->onStatus(buffer);
    // Creates the first session folder, since a replay needs one even when nothing is recorded.
    engine->captureReplay(root->path(), {});
    executor->runUntilIdle();
    ASSERT_TRUE(lastStatus().replay.clipURL);
    setGame(game("One"));
    engine->captureReplay(root->path(), {});
    // Needed for a fresh report, through which the cleared replay state can be seen.
    engine->clearClipPlayback();  // reports, touching no replay state
    executor->runUntilIdle();
    EXPECT_FALSE(lastStatus().replay.clipURL);
    EXPECT_EQ(lastStatus().replay.bufferedSeconds, 0.0);
    EXPECT_EQ(sessionFolders().size(), 1u) << "the buffer is empty, so nothing was captured";
    startRecording();
    EXPECT_EQ(sessionFolders().size(), 2u);
}

TEST_F(RecordingTest, FailuresToStartLeaveTheProgramUnrecorded) {
    start();
    // The folder is made before the recorder, so this failure leaves one behind. It has no
    // manifest, and the next try takes it instead of piling up empty folders.
    recorder->createError = "Could not create the recording.";
    startRecording();
    EXPECT_FALSE(lastStatus().recording);
    EXPECT_EQ(lastStatus().lastError, "Could not create the recording.");
    const auto folders = sessionFolders();
    ASSERT_EQ(folders.size(), 1u) << "the folder stays";
    recorder->createError.reset();
    startRecording();
    EXPECT_EQ(lastStatus().recordingDirectory, folders[0]) << "and is used by the next try";

    build();
    start();
    // A plain file where the root folder should be, so no session folder can be made in it. The
    // message must name the path, and the program goes on without a recording.
    const fs::path blocked = root->write("not-a-folder", "x");
    engine->startRecording(blocked);
    executor->runUntilIdle();
    EXPECT_FALSE(lastStatus().recording);
    ASSERT_TRUE(lastStatus().lastError);
    EXPECT_NE(lastStatus().lastError->find("not-a-folder"), std::string::npos);
    EXPECT_TRUE(lastStatus().running);
}

TEST_F(RecordingTest, RecorderErrorsReachTheStatusWithoutAReport) {
    start();
    startRecording();
    const std::size_t reports = statuses.size();
    // An error from the recorder is only noted and does not end the recording. It waits for the
    // next periodic report, which seven events, 0.233 s, are enough to bring.
    recorder->made[0].onError(QuelvoError("Storage is too slow to finalize recordings"));
    executor->runUntilIdle();
    EXPECT_EQ(statuses.size(), reports);
    nextEvents(7);
    EXPECT_EQ(lastStatus().lastError, "Storage is too slow to finalize recordings");
    EXPECT_TRUE(lastStatus().recording);
}

// Conversion is done only when a recorder or the publisher will use it, and then once for both.
// Without either, the packets carry no converted picture.
TEST_F(RecordingTest, EachTickIsConvertedOnceForEveryEncoderThatTakesIt) {
    struct Case {
        bool recording;
        bool publishing;
    };
    for (const Case c :
         {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "recording " << c.recording << ", publishing " << c.publishing);
        build();
        publisher->publishing = c.publishing;
        start();
        if (c.recording) startRecording();
        // Packets sent before the recording began, such as tick 0 from the start, are left out,
        // because they may have gone out without a conversion.
        const std::size_t first = publisher->packets.size();
        renderThroughTick(publisher->packets.back().tick + 5);

        for (std::size_t i = first; i < publisher->packets.size(); ++i) {
            const ProgramPacket& sent = publisher->packets[i];
            EXPECT_EQ(bool(sent.i420), c.recording || c.publishing) << "tick " << sent.tick;
            if (sent.i420) {
                EXPECT_EQ(sent.i420->width(), sent.video->width());
                EXPECT_EQ(sent.i420->height(), sent.video->height());
            }
        }
        if (!c.recording) {
            EXPECT_TRUE(recorder->pictures.empty());
            continue;
        }
        // The recorder took every packet from `first` on, so its entry i belongs to packet first +
        // i. The loop below depends on that pairing.
        ASSERT_EQ(recorder->appended.size(), publisher->packets.size() - first);
        for (std::size_t i = 0; i < recorder->appended.size(); ++i) {
            const ProgramPacket& sent = publisher->packets[first + i];
            ASSERT_EQ(recorder->appended[i], sent.tick);
            ASSERT_TRUE(recorder->pictures[i]);
            // The recorder and the publisher hold the very same conversion.
            EXPECT_EQ(recorder->pictures[i], sent.i420) << "tick " << sent.tick;
        }
    }
}

}  // namespace
}  // namespace quelvo
