/*
 * Drives the engine's replay controls (capture, import, play, return to live, reset) against the
 * fixture's fake buffer, importer and players. A test calls a control, runs the executor until
 * idle and then reads lastStatus(). Preparation and import stay open until the test itself calls
 * the stored completion, which is how the states in between are held still for checking. What went
 * on air is read from the label of the latest program frame and from the published packets.
 */
#include "EngineFixture.hpp"
#include "base/QuelvoError.hpp"
#include "platform/Task.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

// These texts are compared in full with the reported error, so a change of wording in the engine
// has to be made here as well.
constexpr const char* fellBehind =
    "Replay fell behind — returned to live. The broadcast continues.";
constexpr const char* renderFailed = "Replay render failed — returned to live.";
constexpr const char* waitText =
    "Wait for the current capture, import or replay to finish before dropping a clip.";

class ReplayControlTest : public EngineFixture {
  protected:
    // Hands the engine a status as if the replay buffer had sent it. Fields the caller leaves
    // unset arrive with their defaults, so a test must fill in bufferedSeconds again in each
    // report.
    void bufferReports(ReplayStatus buffer) {
        replay->onStatus(std::move(buffer));
        executor->runUntilIdle();
    }
    // The path is fixed, so a second call reports the same file. Once the engine has forgotten
    // that file the call loads nothing, and a test then needs a report with another path.
    void loadClip(double duration = 1.0) {
        ReplayStatus buffer;
        buffer.bufferedSeconds = 10;
        buffer.clipURL = "/r/Replay-1.mov";
        buffer.clipDuration = duration;
        bufferReports(buffer);
    }
    // Plays the loaded clip and returns the tick after which it became ready.
    std::int64_t playReady() {
        // The null exception pointer means that preparation succeeded. The replay's first picture
        // belongs to the tick after the returned one. At least one packet must already be out,
        // because back() is called on the list of ticks.
        engine->playReplay();
        executor->runUntilIdle();
        replayPlayers.back()->completion(nullptr);
        executor->runUntilIdle();
        return packetTicks().back();
    }
    void run(std::function<void(QuelvoEngine&)> control) {
        control(*engine);
        executor->runUntilIdle();
    }
    // Drops `file` for import as the model does, and counts the engine's answers.
    void importReplay(fs::path file, fs::path into) {
        // The answer says that the request was received, not that the import went well: a refused
        // drop is counted here too, and its reason appears in replay.error.
        spawn(*executor, engine->importReplay(std::move(file), std::move(into)),
              [this](Outcome<void> taken) { acknowledged += taken.ok(); });
        executor->runUntilIdle();
    }
    // The label spells out the layers of the picture, such as "banner over camera", so tests can
    // compare composition as text.
    std::string programLabel() { return composer->label(engine->frames().latest()); }

    int acknowledged = 0;
};

// The cases fit a limit two seconds below the chosen length: eight is accepted from 6.0 buffered
// seconds, and ten is refused at 7.9 but accepted at 8.0.
TEST_F(ReplayControlTest, CaptureNeedsTheSecondsBeforeTheMoment) {
    using D = ReplayOptions::Duration;
    struct Case {
        double buffered;
        D duration;
        bool accepted;
    };
    const Case cases[] = {
        {5.9, D::eight, false}, {5.9, D::five, true}, {6.0, D::eight, true},
        {2.9, D::five, false},  {7.9, D::ten, false}, {8.0, D::ten, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buffered);
        // A new engine and new fakes for each case; otherwise a capture accepted earlier would be
        // counted again.
        build();
        start();
        ReplayStatus buffer;
        buffer.bufferedSeconds = c.buffered;
        bufferReports(buffer);
        // Taken after the buffer's own report, so the comparison below covers the capture call
        // alone.
        const std::size_t reports = statuses.size();
        run([&](QuelvoEngine& e) { e.captureReplay(root->path(), {c.duration, {}}); });
        EXPECT_EQ(replay->captures.size(), c.accepted ? 1u : 0u);
        EXPECT_EQ(statuses.size(), reports) << "capture reports only through the buffer";
        if (c.accepted) {
            // The capture is anchored to the tick of the last published packet.
            EXPECT_EQ(replay->captures[0].tick, packetTicks().back());
            EXPECT_EQ(replay->captures[0].folder.filename(), "Replays");
            EXPECT_EQ(replay->captures[0].options.duration, c.duration);
        }
    }
}

TEST_F(ReplayControlTest, CaptureIsRefusedSilentlyWhileSomethingElseRuns) {
    // The arrangements are stored first and run after build(), so they reach the engine through
    // the fixture and not through a pointer taken early, which would refer to the previous one.
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"waiting screen",
         [this] { run([](QuelvoEngine& e) { e.setPregame(true, nullptr, std::nullopt); }); }},
        {"visual clip",
         [this] {
             run([](QuelvoEngine& e) {
                 e.toggleClip({"/c/v.mov", "v", BroadcastClip::Kind::video, 3}, 0);
             });
         }},
        {"buffer saving",
         [this] {
             // The buffered seconds are sent again so that saving is the one reason left for
             // refusing.
             ReplayStatus buffer;
             buffer.bufferedSeconds = 10;
             buffer.saving = true;
             bufferReports(buffer);
         }},
        {"replay preparing",
         [this] {
             // The player's completion is not called, which keeps the replay in preparation. The
             // import in the next case is left open in the same way.
             loadClip();
             run([](QuelvoEngine& e) { e.playReplay(); });
         }},
        {"import running", [this] { importReplay("/drop/a.mov", root->path()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        start();
        ReplayStatus buffer;
        // Ten seconds satisfy even the ten-second length, so a refusal can only come from the
        // arranged state.
        buffer.bufferedSeconds = 10;
        bufferReports(buffer);
        c.arrange();
        // Counted after the arrangement, which may cause reports of its own.
        const std::size_t reports = statuses.size();
        run([&](QuelvoEngine& e) { e.captureReplay(root->path(), {}); });
        EXPECT_TRUE(replay->captures.empty());
        EXPECT_EQ(statuses.size(), reports);
    }
}

TEST_F(ReplayControlTest, SameFileIsTakenOverOnceAndForgottenForGood) {
    start();
    loadClip(4.0);
    EXPECT_EQ(lastStatus().replay.clipURL, fs::path("/r/Replay-1.mov"));
    run([](QuelvoEngine& e) { e.returnToLive(); });
    EXPECT_FALSE(lastStatus().replay.clipURL);
    // Forgetting the clip changes the duration from 4.0 to 80/7, about 11.43, and not to zero.
    EXPECT_NEAR(lastStatus().replay.clipDuration, 80.0 / 7, 1e-12);
    loadClip(4.0);
    EXPECT_FALSE(lastStatus().replay.clipURL) << "the same file does not come back";
}

TEST_F(ReplayControlTest, ReplayPlaysFromTheNextTickUntilItsDuration) {
    start({.audio = "mic", .ambient = "amb"});
    // With these settings the ambient enters the mix unscaled, which makes the live sum below
    // exact: 0.25 + 0.5 = 0.75.
    engine->setAmbient(0.0f, false, 0);
    loadClip(0.5);
    const std::int64_t ready = playReady();
    ASSERT_TRUE(lastStatus().replay.playing);
    EXPECT_EQ(lastStatus().replay.remainingSeconds, 0.5);
    // Sound for 20 ticks is queued ahead, so that both the replay ticks and the first live tick
    // after them have samples from both inputs.
    for (std::int64_t t = ready + 1; t <= ready + 20; ++t) {
        primary().callbacks_.onAudio(std::vector<float>(3200, 0.25f), frameTime(t));
        ambient().callbacks_.onAudio(std::vector<float>(3200, 0.5f), frameTime(t));
    }
    renderThroughTick(ready + 1);
    EXPECT_EQ(replayPlayers[0]->asked.front(), 0.0);
    EXPECT_EQ(programLabel(), "banner over replay of unnamed");
    EXPECT_EQ(packet(ready + 1).samples, std::vector<float>(3200, 0.25f))
        << "commentary only: the ambient is silent under a replay";
    EXPECT_EQ(composer->label(nullptr), "none");
    // Replay time at tick t is (t - ready - 1) / 30, so 0.5 s covers the 15 ticks from ready + 1
    // to ready + 15. At ready + 16 the time is 15/30, which equals the duration and ends the
    // replay.
    renderThroughTick(ready + 15);
    EXPECT_EQ(programLabel(), "banner over replay of unnamed") << "(t - r - 1) / 30 = 14/30";
    renderThroughTick(ready + 16);
    EXPECT_EQ(programLabel(), "banner over camera") << "0.5 s played: live again";
    EXPECT_EQ(packet(ready + 16).samples, std::vector<float>(3200, 0.75f));
    // This call serves to bring out a fresh status. It does not end a replay by itself, as the
    // still in the next test plays on after it.
    run([](QuelvoEngine& e) { e.clearClipPlayback(); });
    EXPECT_FALSE(lastStatus().replay.playing);
    EXPECT_FALSE(lastStatus().replay.clipURL) << "an ended replay forgets its clip";
    EXPECT_TRUE(replayPlayers[0]->stopped);
}

TEST_F(ReplayControlTest, StillStaysOnAirUnchangedUntilReturnToLive) {
    start();
    importReplay("/drop/p.png", root->path());
    // A still arrives with duration 0.0, so the end-of-duration rule used for video must not apply
    // to it.
    replayImport->completions[0](nullptr, {"/s/Still-1.png", 0.0, true});
    executor->runUntilIdle();
    ASSERT_TRUE(lastStatus().replay.isStill);
    const std::int64_t ready = playReady();
    EXPECT_TRUE(replayPlayers[0]->preparedStill);
    const FrameRef still = composer->name("still");
    replayPlayers[0]->picture = still;
    // At this tick 99/30 = 3.3 s have passed, far beyond the still's zero duration.
    renderThroughTick(ready + 100);
    EXPECT_EQ(programLabel(), "banner over still") << "a still is used as it is";
    run([](QuelvoEngine& e) { e.clearClipPlayback(); });
    EXPECT_TRUE(lastStatus().replay.playing);
    EXPECT_EQ(lastStatus().replay.remainingSeconds, 0.0);
    run([](QuelvoEngine& e) { e.returnToLive(); });
    // Returning to live does not redraw the frame already shown; new ticks have to be rendered
    // before the label is read.
    nextEvents(2);
    EXPECT_EQ(programLabel(), "banner over camera");
}

TEST_F(ReplayControlTest, FallingBehindOrFailingToDrawReturnsToLive) {
    struct Case {
        bool renderFails;
        const char* error;
    };
    for (const Case c : {Case{false, fellBehind}, Case{true, renderFailed}}) {
        SCOPED_TRACE(c.error);
        build();
        start();
        // Five seconds are far more than the five ticks played, so the return to live cannot come
        // from the clip's end.
        loadClip(5.0);
        const std::int64_t ready = playReady();
        if (c.renderFails) {
            composer->failReplay = true;
        } else {
            // The fake has pictures up to 0.1 s. At ready + 5 the replay time is 4/30, about 0.133
            // s, so it has nothing to show.
            replayPlayers[0]->framesUntil = 0.1;
        }
        renderThroughTick(ready + 5);
        EXPECT_EQ(programLabel(), "banner over camera") << "the live program instead";
        run([](QuelvoEngine& e) { e.clearClipPlayback(); });
        EXPECT_EQ(lastStatus().replay.error, c.error);
        EXPECT_FALSE(lastStatus().replay.playing);
        // Unlike a replay that played to its end, a broken-off one keeps its clip.
        EXPECT_TRUE(lastStatus().replay.clipURL) << "the clip can be played again";
        EXPECT_FALSE(lastStatus().lastError) << "the program itself did not fail";
        // The last rendered tick still goes out as a packet, filled with the live picture.
        EXPECT_EQ(packetTicks().back(), ready + 5);
    }
}

TEST_F(ReplayControlTest, PreparationChecksItsRevision) {
    start();
    loadClip();
    run([](QuelvoEngine& e) { e.playReplay(); });
    run([](QuelvoEngine& e) { e.playReplay(); });
    ASSERT_EQ(replayPlayers.size(), 1u) << "a second play while preparing does nothing";
    const auto first = replayPlayers[0];
    run([](QuelvoEngine& e) { e.returnToLive(); });
    EXPECT_TRUE(first->stopped);
    // The completion arrives after returnToLive has stopped the player; accepting it would put an
    // abandoned replay on air.
    first->completion(nullptr);
    executor->runUntilIdle();
    EXPECT_FALSE(lastStatus().replay.playing) << "the late result is discarded";

    loadClip();  // the file was forgotten by returnToLive, so a new one is needed
    ReplayStatus other;
    other.bufferedSeconds = 10;
    other.clipURL = "/r/Replay-2.mov";
    bufferReports(other);
    run([](QuelvoEngine& e) { e.playReplay(); });
    // The exception's text becomes replay.error, and the failed preparation must leave neither
    // preparing nor playing set.
    replayPlayers.back()->completion(std::make_exception_ptr(QuelvoError("Replay has no video")));
    executor->runUntilIdle();
    EXPECT_FALSE(lastStatus().replay.preparing);
    EXPECT_FALSE(lastStatus().replay.playing);
    EXPECT_EQ(lastStatus().replay.error, "Replay has no video");
}

TEST_F(ReplayControlTest, ImportsAreAcknowledgedAndChecked) {
    start();
    auto drop = [&](const char* file) { importReplay(file, root->path()); };
    drop("/drop/a.mov");
    EXPECT_TRUE(lastStatus().replay.importing);
    ASSERT_EQ(replayImport->requests.size(), 1u);
    EXPECT_EQ(replayImport->requests[0].second.filename(), "Replays");
    // The second drop is refused while the first is open, yet it is acknowledged too. It makes no
    // request, which is why the next accepted drop owns completions[1].
    drop("/drop/b.mov");
    EXPECT_EQ(acknowledged, 2);
    EXPECT_EQ(lastStatus().replay.error, waitText);
    EXPECT_EQ(replayImport->requests.size(), 1u);

    replayImport->completions[0](
        std::make_exception_ptr(QuelvoError("Choose a video longer than 0 and no more than 30 "
                                            "seconds. The current clip is unchanged.")),
        {});
    executor->runUntilIdle();
    EXPECT_FALSE(lastStatus().replay.importing);
    EXPECT_EQ(lastStatus().replay.error,
              "Choose a video longer than 0 and no more than 30 seconds. The current clip is "
              "unchanged.");

    drop("/drop/c.mov");
    replayImport->completions[1](nullptr, {"/s/Imported-1.mov", 7.5, false});
    executor->runUntilIdle();
    EXPECT_EQ(lastStatus().replay.clipURL, fs::path("/s/Imported-1.mov"));
    EXPECT_EQ(lastStatus().replay.clipDuration, 7.5);
    EXPECT_TRUE(lastStatus().replay.imported);
    // Capture options describe a clip cut from the buffer, so an imported one has none. The
    // earlier import's error is cleared by this success.
    EXPECT_FALSE(lastStatus().replay.capturedOptions);
    EXPECT_FALSE(lastStatus().replay.error);

    drop("/drop/d.mov");
    // The game changes while the import is still open, so its result belongs to the old game when
    // it arrives.
    run([](QuelvoEngine& e) { e.setRecordingGame(std::nullopt); });
    replayImport->completions[2](nullptr, {"/s/Imported-2.mov", 3.0, false});
    executor->runUntilIdle();
    EXPECT_NE(lastStatus().replay.clipURL, fs::path("/s/Imported-2.mov"))
        << "a new game drops the old import's result";
}

TEST_F(ReplayControlTest, DropWithoutASessionFolderReportsTheFolderError) {
    start();
    // The session folder given is a plain file, so no folder can be created inside it. The drop is
    // still acknowledged, and the error has to mention the file's name.
    const fs::path blocked = root->write("file", "x");
    importReplay("/drop/a.mov", blocked);
    EXPECT_EQ(acknowledged, 1);
    ASSERT_TRUE(lastStatus().replay.error);
    EXPECT_NE(lastStatus().replay.error->find("file"), std::string::npos);
    EXPECT_FALSE(lastStatus().replay.importing);
}

TEST_F(ReplayControlTest, ResetForgetsOnlyWhenNothingRuns) {
    start();
    loadClip();
    // Left without a completion, the replay stays in preparation and the reset must be refused.
    engine->playReplay();
    run([](QuelvoEngine& e) { e.resetReplay(); });
    EXPECT_TRUE(lastStatus().replay.clipURL) << "refused while preparing";
    run([](QuelvoEngine& e) { e.returnToLive(); });

    ReplayStatus another;
    another.bufferedSeconds = 10;
    // returnToLive has forgotten the first file, so a different path is needed to have a clip that
    // the reset can remove.
    another.clipURL = "/r/Replay-3.mov";
    bufferReports(another);
    run([](QuelvoEngine& e) { e.resetReplay(); });
    EXPECT_FALSE(lastStatus().replay.clipURL);
}

TEST_F(ReplayControlTest, RestartKeepsTheClipPlayable) {
    start();
    loadClip(2.0);
    // The clip is not reported again after this stop, so playing it later shows that the engine
    // kept it across the restart.
    stopAndWait();
    EXPECT_FALSE(lastStatus().replay.playing);
    start();
    playReady();
    EXPECT_TRUE(lastStatus().replay.playing);
    EXPECT_EQ(replayPlayers.back()->prepared, fs::path("/r/Replay-1.mov"));
}

}  // namespace
}  // namespace quelvo
