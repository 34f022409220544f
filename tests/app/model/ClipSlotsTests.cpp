/*
 * Exercises the clip slots of the model against a scripted engine. A load runs in stages: the file
 * is checked on a worker, the engine is then asked to import it, and the answer returns on the
 * main queue to fill the slot or post a notice. The fixture lets a test stop between those stages,
 * so it can clear the model, toggle, reload or remove while an import is pending. Tests then
 * compare the slots, the set of pending imports, the notices and the calls the engine received.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "ModelHarness.hpp"
#include "ScriptedEngine.hpp"
#include "base/QuelvoError.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/OperatorNotices.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/Task.hpp"

namespace quelvo::model_test {
namespace {

using Kind = BroadcastClip::Kind;

// Takes the number shown to the operator, which counts from one: a failure in slot 0 is expected
// as Clip 1.
std::string loadFailure(int number) {
    return "Clip " + std::to_string(number) +
           " could not load. Use a local JPG/PNG, or video/audio up to 30 seconds and 150 MB. "
           "The previous clip is unchanged.";
}

BroadcastClip clipOf(Kind kind, const std::string& name) {
    return {"/recordings/Zorvanta Quelvo/Clips/" + name, name, kind, 4};
}

class ClipSlotsTest : public ::testing::Test {
  protected:
    ClipSlots& clips() { return harness.model().clips(); }
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    OperatorNotices& notices() { return harness.model().notices(); }
    const std::optional<BroadcastClip>& slot(int index) { return clips().clipSlots()->at(index); }

    // Each call starts again from a healthy status, so a flag set by an earlier adjust does not
    // carry over into the next report.
    void runProgram(const std::function<void(EngineStatus&)>& adjust = {}) {
        EngineStatus status = harness.healthyStatus();
        if (adjust) adjust(status);
        harness.report(status);
    }
    // Loads the test's file into `index` and waits for the engine to be asked.
    void startImport(int index, const std::filesystem::path& file) {
        // The count is taken before loading because the engine is asked only after the file check
        // answers, and earlier imports may already be listed.
        const std::size_t before = harness.engine->clipImports.size();
        clips().loadClip(file, index);
        ASSERT_TRUE(
            harness.settleUntil([&] { return harness.engine->clipImports.size() == before + 1; }));
    }
    void startImport(int index) { startImport(index, clipFile); }
    // Answers the engine's import `call`, as from its own queue.
    void answerImport(std::size_t call, std::optional<BroadcastClip> clip) {
        // Imports are numbered from zero in the order the engine received them, and calls made by
        // fill count too. An empty clip is delivered as an exception, which is how a failed import
        // looks to the model.
        harness.engine->clipImports.at(call)(clip ? Outcome<BroadcastClip>(*clip)
                                                  : Outcome<BroadcastClip>(std::make_exception_ptr(
                                                        QuelvoError("Clip is too large"))));
        // The answer takes effect on the main queue, so it has to be drained before the slot is
        // inspected.
        harness.main.runUntilIdle();
    }
    void fill(int index, const BroadcastClip& clip) {
        startImport(index);
        // The newest import is the one just started, so this works even when older ones are still
        // unanswered.
        answerImport(harness.engine->clipImports.size() - 1, clip);
        ASSERT_EQ(slot(index), clip);
    }
    // Every file check posted so far has answered.
    void settleFileChecks() {
        // Tests call this before asserting that nothing happened; otherwise a check still in
        // flight would look the same as a load that was refused. It posts an empty job along the
        // same route, worker then main, and waits for its answer.
        bool done = false;
        runOn(
            harness.workers, [] { return 0; }, harness.main, [&](Outcome<int>) { done = true; });
        ASSERT_TRUE(harness.settleUntil([&] { return done; }));
    }
    std::vector<std::string> importCalls() {
        return harness.engine->callsStartingWith("importBroadcastClip");
    }

    // Members are built in this order, and clipFile is written through folder, so folder has to
    // come first. Destruction runs in reverse, so the harness goes while the file still exists.
    peers::TemporaryFolder folder;
    const std::filesystem::path clipFile = folder.write("clip.mov", "movie");
    ModelHarness harness;
};

TEST_F(ClipSlotsTest, SlotsOutsideZeroToThreeDoNothing) {
    runProgram();
    for (int index = 0; index < ClipSlots::slotCount; ++index) {
        fill(index, clipOf(Kind::video, "Clip-" + std::to_string(index) + ".mov"));
    }
    const ClipSlots::Slots filled = clips().clipSlots().get();
    // Covers the values just outside either end of the range and the extremes of int, where index
    // arithmetic could overflow.
    for (int bad : {-1, 4, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(clips().canPlayClip(bad)) << bad;
        const auto calls = harness.engineCallsOf([&] {
            clips().toggleClip(bad);
            clips().loadClip(clipFile, bad);
            clips().removeClip(bad);
        });
        settleFileChecks();
        EXPECT_TRUE(calls.empty()) << bad;
        EXPECT_TRUE(clips().clipImports()->empty()) << bad;
        EXPECT_EQ(clips().clipSlots().get(), filled) << bad;
    }
    // The four imports are those that filled the slots. A bad index whose file check led to a late
    // import would raise this total.
    EXPECT_EQ(importCalls().size(), 4u);
}

TEST_F(ClipSlotsTest, AnImportedClipFillsItsSlotAndPlays) {
    runProgram();
    startImport(2);
    // The slot is listed as importing from the load until the engine's answer, and is removed
    // again after it.
    EXPECT_EQ(clips().clipImports().get(), std::set<int>{2});
    EXPECT_EQ(importCalls(), std::vector<std::string>{"importBroadcastClip " + clipFile.string() +
                                                      " " + harness.recordingRoot.string()});
    const BroadcastClip clip = clipOf(Kind::video, "Clip-2.mov");
    answerImport(0, clip);
    EXPECT_EQ(slot(2), clip);
    EXPECT_TRUE(clips().clipImports()->empty());
    // Toggling passes the slot's index along with the file the import returned, not the file that
    // was originally picked.
    EXPECT_EQ(harness.engineCallsOf([&] { clips().toggleClip(2); }),
              std::vector<std::string>{"toggleClip 2 " + clip.url.string()});
    EXPECT_EQ(notices().of(NoticeSource::clips), std::nullopt);
}

TEST_F(ClipSlotsTest, WhileImportingTheSlotCanNeitherPlayReloadNorEmpty) {
    runProgram();
    const BroadcastClip sound = clipOf(Kind::audio, "Audio-1.m4a");
    fill(1, sound);
    // The slot is already filled, so this is a replacement in progress: the old sound must stay in
    // place, yet not be playable, until the answer arrives.
    startImport(1);
    const auto calls = harness.engineCallsOf([&] {
        clips().toggleClip(1);
        clips().loadClip(clipFile, 1);
        clips().removeClip(1);
    });
    settleFileChecks();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(slot(1), sound);
    EXPECT_EQ(clips().clipImports().get(), std::set<int>{1});
}

TEST_F(ClipSlotsTest, AFailedImportNamesTheSlotFromOneAndKeepsThePreviousClip) {
    const BroadcastClip previous = clipOf(Kind::image, "Still.png");
    fill(0, previous);
    startImport(0);
    // Call 0 belonged to fill, so the replacement is call 1.
    answerImport(1, std::nullopt);
    EXPECT_EQ(notices().of(NoticeSource::clips), loadFailure(1));
    EXPECT_EQ(slot(0), previous);
    EXPECT_TRUE(clips().clipImports()->empty());
}

TEST_F(ClipSlotsTest, AnImportFinishingAfterCleanupFillsNoSlot) {
    fill(3, clipOf(Kind::video, "Old.mov"));
    startImport(3);
    startImport(2);
    // Two imports are pending here, calls 1 and 2, since call 0 filled slot 3. Cleanup has to
    // empty the slots, forget both imports and change the revision.
    const Uuid revision = clips().clipSlotRevision();
    const auto calls = harness.engineCallsOf([&] { harness.model().reset().clear(); });
    EXPECT_NE(std::find(calls.begin(), calls.end(), "clearClipPlayback"), calls.end());
    EXPECT_NE(clips().clipSlotRevision(), revision);
    EXPECT_TRUE(clips().clipImports()->empty());
    EXPECT_EQ(clips().clipSlots().get(), ClipSlots::Slots{});

    // Both late answers are tried: a success must not fill the cleared slot, and a failure must
    // not post a notice about a broadcast that is gone.
    answerImport(1, clipOf(Kind::video, "Late.mov"));
    answerImport(2, std::nullopt);
    EXPECT_EQ(clips().clipSlots().get(), ClipSlots::Slots{});
    EXPECT_TRUE(clips().clipImports()->empty());
    EXPECT_EQ(notices().of(NoticeSource::clips), std::nullopt);
}

// Cleared while the file is still being looked at, the import never reaches the engine.
TEST_F(ClipSlotsTest, AFileCheckAnsweringAfterCleanupStartsNoImport) {
    // Calls loadClip directly because startImport would wait until the engine had been asked,
    // which is past the moment this test needs.
    clips().loadClip(clipFile, 0);
    harness.model().reset().clear();
    settleFileChecks();
    EXPECT_TRUE(importCalls().empty());
    EXPECT_TRUE(clips().clipImports()->empty());
    EXPECT_EQ(notices().of(NoticeSource::clips), std::nullopt);
}

TEST_F(ClipSlotsTest, AnAddressThatIsNotALocalRegularFileIsNotImported) {
    const BroadcastClip previous = clipOf(Kind::audio, "Audio.m4a");
    fill(1, previous);
    // In order: a directory, a device file, a relative path, a web address and an absent file.
    // Each is refused by the file check, before the engine hears of it.
    const std::filesystem::path addresses[] = {folder.path(), "/dev/zero", "clip.mov",
                                               "https://example.com/clip.mov",
                                               folder.path() / "missing.mov"};
    for (const std::filesystem::path& address : addresses) {
        // Cleared on each pass, so the notice found below must come from this address and not from
        // the previous one.
        notices().clear(NoticeSource::clips);
        clips().loadClip(address, 1);
        ASSERT_TRUE(harness.settleUntil([&] { return clips().clipImports()->empty(); })) << address;
        EXPECT_EQ(notices().of(NoticeSource::clips), loadFailure(2)) << address;
        EXPECT_EQ(slot(1), previous) << address;
    }
    // The single import is the one made by fill.
    EXPECT_EQ(importCalls().size(), 1u);
}

TEST_F(ClipSlotsTest, AClipOnTheProgramOrBeingPreparedCannotBeReplacedOrRemoved) {
    const BroadcastClip clip = clipOf(Kind::video, "Clip.mov");
    fill(0, clip);
    using Lane = std::optional<int> ClipPlayoutStatus::*;
    // Each lane is tested alone. Its value is a slot index, so 0 means the clip in the first slot
    // is showing, sounding or being prepared there.
    for (Lane lane : {&ClipPlayoutStatus::visualSlot, &ClipPlayoutStatus::audioSlot,
                      &ClipPlayoutStatus::preparingVisual, &ClipPlayoutStatus::preparingAudio}) {
        runProgram([&](EngineStatus& status) { status.clips.*lane = 0; });
        clips().loadClip(clipFile, 0);
        clips().removeClip(0);
        settleFileChecks();
        EXPECT_EQ(slot(0), clip);
        EXPECT_TRUE(clips().clipImports()->empty());
        // Another slot is free all the while.
        clips().removeClip(1);
        EXPECT_EQ(slot(1), std::nullopt);
    }
    EXPECT_EQ(importCalls().size(), 1u);
    // A healthy status with no lane occupied releases the slot, which proves that the lanes alone
    // were holding it.
    runProgram();
    clips().removeClip(0);
    EXPECT_EQ(slot(0), std::nullopt);
}

TEST_F(ClipSlotsTest, OnlyAnAudioClipPlaysDuringAReplayAndOnlyAPictureEndsTheWaitingRequest) {
    fill(0, clipOf(Kind::audio, "Audio.m4a"));
    fill(1, clipOf(Kind::image, "Still.png"));
    fill(2, clipOf(Kind::video, "Clip.mov"));
    using Flag = bool ReplayStatus::*;
    // Any one of these phases is enough to hold back pictures. Slot 3 is empty and is refused as
    // well, although it counts as playable once no replay is under way.
    for (Flag active : {&ReplayStatus::playing, &ReplayStatus::preparing, &ReplayStatus::capturing,
                        &ReplayStatus::saving}) {
        runProgram([&](EngineStatus& status) { status.replay.*active = true; });
        EXPECT_TRUE(clips().canPlayClip(0));
        EXPECT_FALSE(clips().canPlayClip(1));
        EXPECT_FALSE(clips().canPlayClip(2));
        EXPECT_FALSE(clips().canPlayClip(3));
    }
    runProgram();
    EXPECT_TRUE(clips().canPlayClip(3))
        << "an empty slot is playable, though toggling it does nothing";
    EXPECT_TRUE(harness.engineCallsOf([&] { clips().toggleClip(3); }).empty());

    // The request is set directly so that the toggles are the only thing that can end it. Sound
    // leaves it standing; the video takes over the picture and clears it.
    setForTest(harness.model().content().waitingRequested(), true);
    clips().toggleClip(0);
    EXPECT_TRUE(harness.model().content().waitingRequested().get());
    clips().toggleClip(2);
    EXPECT_FALSE(harness.model().content().waitingRequested().get());
    // Two calls are the audio and the video; toggling the empty slot added none.
    EXPECT_EQ(harness.engine->callsStartingWith("toggleClip").size(), 2u);
}

TEST_F(ClipSlotsTest, NothingPlaysWithoutTheProgramOrDuringAnUpdate) {
    // Filling works before the program runs: importing does not depend on it, while playing does.
    fill(0, clipOf(Kind::audio, "Audio.m4a"));
    EXPECT_FALSE(clips().canPlayClip(0)) << "the program is not running";
    runProgram();
    EXPECT_TRUE(clips().canPlayClip(0));
    // The program is still running here, so the update session alone is what blocks both playing
    // and loading.
    broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(clips().canPlayClip(0));
    const auto calls = harness.engineCallsOf([&] {
        clips().toggleClip(0);
        clips().loadClip(clipFile, 1);
    });
    settleFileChecks();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(clips().clipImports()->empty());
}

}  // namespace
}  // namespace quelvo::model_test
