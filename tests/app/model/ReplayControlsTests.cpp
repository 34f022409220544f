/*
 * Tests how the model captures, imports, reveals and pictures replays, with a scripted engine,
 * file chooser and thumbnail reader. An import runs in two steps: the file is looked at and the
 * engine asked, then the engine acknowledges and replayImportRequested() falls; startImport() and
 * acknowledge() do one step each. Thumbnails follow the engine's status, so reportReplay() is what
 * starts a read, and the answers are held in harness.thumbnails.reads until the test gives them.
 * The last test uses the real reader on a movie made by ffmpeg.
 */
#include <gtest/gtest.h>

#include <thread>

#include "HeldCalls.hpp"
#include "ModelHarness.hpp"
#include "ScriptedEngine.hpp"
#include "model/BroadcastState.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ReplayControls.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::model_test {
namespace {

class ReplayControlsTest : public ::testing::Test {
  protected:
    ReplayControls& replays() { return harness.model().replays(); }
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    OperatorNotices& notices() { return harness.model().notices(); }

    void reportReplay(std::optional<std::filesystem::path> file, bool still = false) {
        EngineStatus status = harness.healthyStatus();
        status.replay.clipURL = std::move(file);
        status.replay.isStill = still;
        harness.report(status);
    }
    // Imports the test's file and waits for the engine to be asked.
    void startImport() {
        // Waits for one call more than before, so it can be used again in a test. An earlier
        // import must have been acknowledged, or this one is ignored and the wait fails.
        const std::size_t before = importCalls().size();
        replays().importReplay(replayFile);
        ASSERT_TRUE(harness.settleUntil([&] { return importCalls().size() == before + 1; }));
    }
    // The engine takes the request on its own queue.
    void acknowledge(std::size_t call) {
        // Runs the stored callback on a thread of its own, then lets the main loop finish what
        // that posted. The index counts import calls from 0, and at() throws when there is no such
        // call.
        std::thread engineQueue(harness.engine->replayAcknowledgements.at(call), Outcome<void>());
        engineQueue.join();
        harness.main.runUntilIdle();
    }
    std::vector<std::string> importCalls() {
        return harness.engine->callsStartingWith("importReplay");
    }
    static ReplayThumbnail picture(int width) {
        // One row of pixels, as many as the width, so the size and the data agree. Tests tell
        // pictures apart by their width.
        return ReplayThumbnail(width, 1, std::vector<std::uint32_t>(width, 0xff00ff00u));
    }

    // The order matters: replayFile is written into folder, and root is read from harness, so each
    // must be declared after what it uses.
    peers::TemporaryFolder folder;
    const std::filesystem::path replayFile = folder.write("drop.mov", "movie");
    ModelHarness harness;
    const std::string root = harness.recordingRoot.string();
};

TEST_F(ReplayControlsTest, CaptureUsesTheChosenOptionsUnlessTheWaitingScreenIsOn) {
    harness.report(harness.healthyStatus());
    replays().setReplayOptions({ReplayOptions::Duration::ten, ReplayOptions::Speed::half});
    // The chosen options reach the engine as numbers: ten seconds is 10 and half speed is 50.
    EXPECT_EQ(harness.engineCallsOf([&] { replays().captureReplay(); }),
              std::vector<std::string>{"captureReplay " + root + " 10 50"});

    EngineStatus waiting = harness.healthyStatus();
    waiting.pregame = true;
    harness.report(waiting);
    EXPECT_TRUE(harness.engineCallsOf([&] { replays().captureReplay(); }).empty());
    // Takes the waiting screen away again, so the update session alone accounts for the next
    // refusal.
    harness.report(harness.healthyStatus());
    broadcast().setUpdateSessionActive(true);
    EXPECT_TRUE(harness.engineCallsOf([&] { replays().captureReplay(); }).empty());
}

TEST_F(ReplayControlsTest, ASecondImportBeforeTheAcknowledgementIsIgnored) {
    startImport();
    EXPECT_TRUE(replays().replayImportRequested().get());
    EXPECT_EQ(importCalls(),
              std::vector<std::string>{"importReplay " + replayFile.string() + " " + root});
    // Dropped while the first import is still unacknowledged. The count stays at 1 after the
    // acknowledgement too, so the drop is discarded and not queued.
    replays().importReplay(folder.write("second.png", "picture"));
    acknowledge(0);
    EXPECT_FALSE(replays().replayImportRequested().get());
    EXPECT_EQ(importCalls().size(), 1u) << "the second drop came before the acknowledgement";

    startImport();
    EXPECT_EQ(importCalls().size(), 2u);
    // The update begins while the second import is outstanding. Its acknowledgement still lowers
    // the flag, but a new import is refused.
    broadcast().setUpdateSessionActive(true);
    acknowledge(1);
    replays().importReplay(replayFile);
    EXPECT_FALSE(replays().replayImportRequested().get()) << "refused during an update";
}

TEST_F(ReplayControlsTest, AnAddressThatIsNotALocalRegularFileIsNotImported) {
    // A folder, a device, a relative path, a web address and a missing file. The relative
    // "drop.mov" is refused although a file of that name lies in the test's folder.
    const std::filesystem::path addresses[] = {folder.path(), "/dev/zero", "drop.mov",
                                               "https://example.com/drop.mov",
                                               folder.path() / "missing.png"};
    for (const std::filesystem::path& address : addresses) {
        // Clears the last round's notice, which has the same words, so the one found below was
        // raised for this address.
        notices().clear(NoticeSource::replays);
        replays().importReplay(address);
        ASSERT_TRUE(harness.settleUntil([&] { return !replays().replayImportRequested().get(); }))
            << address;
        EXPECT_EQ(notices().of(NoticeSource::replays), "Drop a local video, JPG or PNG file.")
            << address;
    }
    EXPECT_TRUE(importCalls().empty());
}

TEST_F(ReplayControlsTest, TheChosenFileIsImportedAndACancelledPanelDoesNothing) {
    replays().chooseReplayFile();
    ASSERT_EQ(harness.chooser->requests.size(), 1u);
    EXPECT_EQ(harness.chooser->requests[0].message,
              "Choose a JPG/PNG still or video up to 30 seconds. Stills hold until Return to "
              "Live; commentary stays live.");
    EXPECT_EQ(harness.chooser->requests[0].mediaTypes,
              (std::vector<std::string>{"video/*", "image/jpeg", "image/png"}));
    // An empty choice stands for the cancelled panel. Choices are numbered by request, so the
    // second panel is answered through choices[1].
    harness.chooser->choices[0](std::nullopt);
    harness.main.runUntilIdle();
    EXPECT_FALSE(replays().replayImportRequested().get());

    replays().chooseReplayFile();
    harness.chooser->choices[1](replayFile);
    ASSERT_TRUE(harness.settleUntil([&] { return importCalls().size() == 1; }));
    EXPECT_EQ(importCalls()[0], "importReplay " + replayFile.string() + " " + root);
}

TEST_F(ReplayControlsTest, RevealShowsTheCurrentReplayFileOnly) {
    // No replay has been reported yet, so there is nothing to reveal.
    replays().revealReplay();
    EXPECT_TRUE(harness.revealed->revealed.empty());
    reportReplay(root + "/Replays/Replay-1.mov");
    replays().revealReplay();
    EXPECT_EQ(harness.revealed->revealed,
              std::vector<std::filesystem::path>{root + "/Replays/Replay-1.mov"});
}

TEST_F(ReplayControlsTest, TheThumbnailFollowsTheReplayFile) {
    HeldCalls<ReplayThumbnail>& reads = harness.thumbnails.reads;
    reportReplay(root + "/Replays/Replay-1.mov");
    ASSERT_EQ(reads.pending(), 1u);
    EXPECT_EQ(reads.argument(), root + "/Replays/Replay-1.mov");
    reads.reply(picture(640));
    harness.main.runUntilIdle();
    ASSERT_TRUE(replays().replayThumbnail().get());
    EXPECT_EQ(replays().replayThumbnail().get()->width(), 640);

    // The same file again reads nothing; a still is read as a picture file.
    reportReplay(root + "/Replays/Replay-1.mov");
    EXPECT_EQ(reads.pending(), 0u);
    reportReplay(root + "/Replays/Still-2.png", true);
    // The old picture goes as soon as the file changes, before the new one is read, so a picture
    // never stands beside another replay's file.
    EXPECT_EQ(replays().replayThumbnail().get(), nullptr);
    ASSERT_EQ(reads.pending(), 1u);
    EXPECT_EQ(reads.argument(), root + "/Replays/Still-2.png still");

    // A newer replay wins over a late answer for the older one.
    reportReplay(root + "/Replays/Replay-3.mov");
    // Two reads are held now and the older one is answered first: 1280 belongs to Still-2 and is
    // dropped, then 320 belongs to Replay-3 and is shown.
    reads.reply(picture(1280));
    harness.main.runUntilIdle();
    EXPECT_EQ(replays().replayThumbnail().get(), nullptr);
    reads.reply(picture(320));
    harness.main.runUntilIdle();
    ASSERT_TRUE(replays().replayThumbnail().get());
    EXPECT_EQ(replays().replayThumbnail().get()->width(), 320);

    // Without a replay file the picture is removed and no read is started.
    reportReplay(std::nullopt);
    EXPECT_EQ(replays().replayThumbnail().get(), nullptr);
    EXPECT_EQ(reads.pending(), 0u);
}

TEST_F(ReplayControlsTest, AFileWithoutAPictureLeavesTheThumbnailEmpty) {
    reportReplay(root + "/Replays/Replay-1.mov");
    // A failed read leaves the picture empty and raises no notice.
    harness.thumbnails.reads.fail(ReplayThumbnailError("No replay thumbnail: damaged."));
    harness.main.runUntilIdle();
    EXPECT_EQ(replays().replayThumbnail().get(), nullptr);
    EXPECT_EQ(notices().of(NoticeSource::replays), std::nullopt);
}

// The application's own reader, on the model's workers, over a real movie.
TEST_F(ReplayControlsTest, TheRealReaderMakesTheThumbnailOfAMovie) {
    // Set before the replay is reported, so the read goes to the real reader. The test needs an
    // ffmpeg with libx264.
    harness.realThumbnails = true;
    const std::filesystem::path movie = folder.path() / "Replay-1.mov";
    const peers::ChildOutcome made =
        peers::ChildProcess::run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi",
                                  "-i", "testsrc2=size=1280x720:rate=30:duration=1", "-c:v",
                                  "libx264", "-preset", "ultrafast", "-f", "mov", movie.string()},
                                 std::chrono::seconds(60));
    ASSERT_TRUE(made.exit.succeeded()) << made.standardError;
    reportReplay(movie);
    ASSERT_TRUE(harness.settleUntil([&] { return replays().replayThumbnail().get() != nullptr; }));
    // The 1280 by 720 movie comes out at half size, 640 by 360, with its proportions kept.
    EXPECT_EQ(replays().replayThumbnail().get()->width(), 640);
    EXPECT_EQ(replays().replayThumbnail().get()->height(), 360);
}

}  // namespace
}  // namespace quelvo::model_test
