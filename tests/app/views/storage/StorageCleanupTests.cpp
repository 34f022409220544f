/*
 * Tests the cleanup model without any widgets: which activities block it, which recordings it
 * refuses, and what reaches the Trash. The fixture's listed() and cleanUp() start work that ends
 * later and wait for idle() before returning a copy of the result. Tests then change the disk or
 * the model between listing and cleanup, and compare the message with the folders left behind.
 * Moves go through a counting wrapper around the desktop Trash, and the last tests repeat the work
 * on separate volumes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "SavedSessions.hpp"
#include "app/model/ModelHarness.hpp"
#include "assembly/DesktopRecordingTrash.hpp"
#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/RecordingTrash.hpp"
#include "model/StorageCleanup.hpp"
#include "peers/ScratchDisk.hpp"

namespace quelvo::storage_test {
namespace {

namespace fs = std::filesystem;
using model_test::ModelHarness;

// The message when the check turns a recording down before anything has moved, hence the zero.
const std::string refusal =
    "Moved 0 folder(s). Cleanup stopped: This recording changed or is protected. Refresh Storage "
    "and review it again.";

// The user's real Trash; `afterMove` runs on the worker after each move, with the count so far.
class WatchedTrash final : public RecordingTrash {
  public:
    // The count goes up after the real move, so a move that throws is not counted and does not
    // reach afterMove.
    void move(const fs::path& folder) override {
        DesktopRecordingTrash().move(folder);
        afterMove(++moves);
    }
    // Does nothing by default, so move() can call it without testing for an empty function.
    std::function<void(int)> afterMove = [](int) {};
    // Atomic because the worker raises it while the test's thread reads it.
    std::atomic<int> moves{0};
};

// Public, so that a test on a volume of its own can build one by hand.
class StorageCleanupTest : public ::testing::Test {
  public:
    // The base decides which file system the recordings live on, and with it which Trash they go
    // to. The default argument lets GoogleTest build the fixture itself.
    explicit StorageCleanupTest(const fs::path& base = fs::temp_directory_path()) : sessions(base) {
        privateDataHome();
        harness.recordingRoot = sessions.root();
        harness.trash = trash;
    }

    QuelvoModel& model() { return harness.model(); }
    StorageCleanup& cleanup() { return model().storageCleanup(); }

    // Cleaning, listing and the storage refresh have to be over together. Waiting for the cleaning
    // flag alone could return before the list is taken again.
    bool idle() {
        return !cleanup().storageScanning().get() && !cleanup().storageCleaning().get() &&
               !model().storage().storageRefreshing().get();
    }

    // Returns a copy, so a test keeps the entries as they were listed even when a later scan
    // replaces the model's list.
    std::vector<StoredBroadcast> listed() {
        cleanup().scanStoredBroadcasts();
        EXPECT_TRUE(harness.settleUntil([&] { return idle(); }));
        return cleanup().storedBroadcasts().get();
    }

    // A request that is ignored returns whatever message was there before. The wait relies on the
    // cleaning flag being up by the time the request returns; otherwise idle() would hold at once.
    std::optional<std::string> cleanUp(std::vector<StoredBroadcast> broadcasts) {
        cleanup().trashStoredBroadcasts(std::move(broadcasts));
        EXPECT_TRUE(harness.settleUntil([&] { return idle(); }));
        return cleanup().storageActionMessage().get();
    }

    static fs::path homeTrash() { return privateDataHome() / "Trash"; }

    ModelHarness harness;
    std::shared_ptr<WatchedTrash> trash = std::make_shared<WatchedTrash>();
    SavedSessions sessions;
};

TEST_F(StorageCleanupTest, EachActivityBlocksCleanup) {
    using Start = std::function<void(QuelvoModel&)>;
    // Turns a change to one status field into a start action: it copies the current status,
    // applies the change and stores the result, leaving the other fields as they were.
    auto withStatus = [](std::function<void(EngineStatus&)> change) {
        return Start([change](QuelvoModel& model) {
            EngineStatus status = model.program().status().get();
            change(status);
            setForTest(model.program().status(), status);
        });
    };
    const std::pair<const char*, Start> activities[] = {
        {"program running", withStatus([](auto& s) { s.running = true; })},
        {"recording", withStatus([](auto& s) { s.recording = true; })},
        {"finalizing", withStatus([](auto& s) { s.finalizing = true; })},
        {"publisher connecting",
         [](QuelvoModel& m) {
             PublisherStatus status;
             status.state = "connecting";
             setForTest(m.output().publisherStatus(), status);
         }},
        {"checks running", [](QuelvoModel& m) { setForTest(m.checks().checksRunning(), true); }},
        {"output starting", [](QuelvoModel& m) { setForTest(m.output().outputStarting(), true); }},
        {"busy", [](QuelvoModel& m) { setForTest(m.program().busy(), true); }},
        {"update session", [](QuelvoModel& m) { m.broadcast().setUpdateSessionActive(true); }},
        {"replay importing", withStatus([](auto& s) { s.replay.importing = true; })},
        {"clip import pending", [](QuelvoModel& m) { m.clips().loadClip("/clips/goal.mov", 1); }},
        {"highlight loading",
         [](QuelvoModel& m) { setForTest(m.content().highlightLoading(), true); }},
        {"health history kept",
         [](QuelvoModel& m) { setForTest(m.healthHistory().active(), true); }},
        {"health history saving",
         [](QuelvoModel& m) { setForTest(m.healthHistory().saving(), true); }},
    };
    // An idle model must not be blocked, or the checks in the loop would prove nothing.
    EXPECT_FALSE(cleanup().storageCleanupBlocked());
    for (const auto& [name, start] : activities) {
        SCOPED_TRACE(name);
        // A new harness for each activity, so that each has to block on its own and none is hidden
        // by the one before.
        ModelHarness fresh;
        start(fresh.model());
        EXPECT_TRUE(fresh.model().storageCleanup().storageCleanupBlocked());
    }
}

TEST_F(StorageCleanupTest, WholeRecordingsGoToTheTrashAndTheListIsTakenAgain) {
    const std::string names[] = {"Quelvo-first", "Quelvo-second", "Quelvo-third"};
    for (const auto& name : names) sessions.whole(name);
    const auto before = listed();
    ASSERT_EQ(before.size(), 3u);
    // Taken after the first listing, so a higher count at the end can only come from a read made
    // during or after the cleanup.
    const std::size_t readsBefore = harness.readRoots().size();

    EXPECT_EQ(cleanUp(before),
              "Moved 3 broadcast folder(s) to Trash. Space may not be available "
              "until you empty Trash in the file manager.");
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::exists(sessions.root() / name));
        EXPECT_TRUE(fs::is_regular_file(homeTrash() / "files" / name / "program-0001.mov"));
        // The desktop Trash pairs each item under "files" with a .trashinfo record, whose Path
        // entry lets a file manager restore it to where it was.
        std::ifstream info(homeTrash() / "info" / (name + ".trashinfo"));
        std::string record((std::istreambuf_iterator<char>(info)), {});
        EXPECT_NE(record.find("Path=" + (sessions.root() / name).string()), std::string::npos)
            << record;
    }
    EXPECT_TRUE(cleanup().storedBroadcasts()->empty());
    EXPECT_GT(harness.readRoots().size(), readsBefore);
}

TEST_F(StorageCleanupTest, OneRefusedRecordingMovesNothing) {
    using Spoil = std::function<void(const fs::path&)>;
    // Writes a fresh manifest over the old one. Its random identity is new as well, so the content
    // differs from the listed one beyond the changed field.
    auto rewritten = [](std::function<void(RecordingManifest&)> change) {
        return Spoil([change](const fs::path& folder) {
            auto manifest = wholeManifest();
            change(manifest);
            std::ofstream(folder / "manifest.json", std::ios::trunc) << manifest.encoded();
        });
    };
    // Each spoils the second folder, either before the listing or after it.
    struct Case {
        const char* name;
        Spoil spoil;
        bool afterListing;
        std::optional<std::string> reason = std::nullopt;
    };
    const Case cases[] = {
        {"unfinished", rewritten([](auto& m) { m.state = "recording"; }), false},
        {"segment missing", [](const fs::path& f) { fs::remove(f / "program-0002.mov"); }, false},
        {"manifest is a link",
         [](const fs::path& f) {
             // The link leads to the same bytes, so the manifest would read correctly; being a
             // link is the only thing wrong with it.
             fs::rename(f / "manifest.json", f / "real.json");
             fs::create_symlink("real.json", f / "manifest.json");
         },
         false},
        {"manifest over the reading limit",
         [](const fs::path& f) {
             // Spaces after the JSON leave it valid, so size alone is at issue: the original
             // length plus the limit is over the limit.
             std::ofstream(f / "manifest.json", std::ios::app)
                 << std::string(RecordingManifest::maximumBytes, ' ');
         },
         false},
        {"a clip saved after listing",
         [](const fs::path& f) { std::ofstream(f / "Replays-1.mov") << "x"; }, true},
        {"manifest changed after listing", rewritten([](auto& m) { m.droppedVideoFrames = 3; }),
         true},
        {"vanished after listing", [](const fs::path& f) { fs::remove_all(f); }, true,
         "No such file or directory."},
        {"replaced by a link after listing",
         [](const fs::path& f) {
             // The whole recording is still reachable through the link, so the path exists and
             // reads as before, yet it is no longer a folder of its own.
             fs::rename(f, f.string() + "-elsewhere");
             fs::create_directory_symlink(f.string() + "-elsewhere", f);
         },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string suffix = std::to_string(n++);
        // n has already been raised, so case 0 gives the sound folder the suffix 0 and a start of
        // christmas + 1 h, against christmas for the spoilt one.
        const fs::path whole = sessions.whole("Quelvo-whole-" + suffix,
                                              wholeManifest(christmas + std::chrono::hours(n)));
        const fs::path spoilt = sessions.whole("Quelvo-spoilt-" + suffix);
        // Spoiling before the listing tests the entry's own protection. Spoiling after it tests
        // that cleanup looks at the disk again and does not rely on what was listed.
        if (!c.afterListing) c.spoil(spoilt);
        auto broadcasts = listed();
        if (c.afterListing) c.spoil(spoilt);
        if (!c.afterListing) {
            // The protected entry is handed over as if it had been ticked.
            ASSERT_EQ(broadcasts.size(), 2u);
        }
        // The vanished folder is the one case with a reason of its own, as there the inspection
        // itself fails; the others end in the common refusal.
        const std::string expected =
            c.reason ? "Moved 0 folder(s). Cleanup stopped: Could not inspect " + spoilt.string() +
                           ": " + *c.reason
                     : refusal;
        EXPECT_EQ(cleanUp(broadcasts), expected);
        // The sound folder was in the same request and must stay as well: one refusal stops the
        // whole request before its first move.
        EXPECT_TRUE(fs::exists(whole));
        EXPECT_FALSE(fs::exists(homeTrash() / "files" / whole.filename()));
        fs::remove_all(whole);
        fs::remove_all(spoilt);
        // remove_all() on a link removes the link and not its target, so the renamed folder needs
        // its own call. For the other cases the path does not exist, which is not an error.
        fs::remove_all(spoilt.string() + "-elsewhere");
    }
    // The counter is not reset between cases, so zero here covers all of them.
    EXPECT_EQ(trash->moves, 0);
}

TEST_F(StorageCleanupTest, ActivityStartingMidCleanupStopsItBeforeTheNextFolder) {
    for (const char* name : {"Quelvo-a", "Quelvo-b", "Quelvo-c"}) sessions.whole(name);
    const auto broadcasts = listed();
    ASSERT_EQ(broadcasts.size(), 3u);
    trash->afterMove = [this](int moved) {
        // afterMove runs on the worker, so the model change is posted to the main loop. The
        // expected count of 2 requires that job to run before cleanup looks at the third folder.
        if (moved == 2) harness.main.post([this] { setForTest(model().program().busy(), true); });
    };
    EXPECT_EQ(cleanUp(broadcasts),
              "Moved 2 folder(s). Cleanup stopped: Cleanup stopped because Quelvo became active.");
    // Folders are moved in the order they were handed over: entries 0 and 1 are gone and entry 2
    // stays.
    EXPECT_TRUE(fs::exists(broadcasts[2].folder));
    EXPECT_FALSE(fs::exists(broadcasts[0].folder));
    EXPECT_FALSE(fs::exists(broadcasts[1].folder));
    // Nothing moved is brought back.
    EXPECT_TRUE(fs::exists(homeTrash() / "files" / broadcasts[0].folder.filename()));
}

TEST_F(StorageCleanupTest, ARequestWhileBlockedListingOrEmptyIsIgnored) {
    sessions.whole("Quelvo-kept");
    const auto broadcasts = listed();
    ASSERT_EQ(broadcasts.size(), 1u);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"empty list", [&] { cleanup().trashStoredBroadcasts({}); }},
        {"blocked",
         [&] {
             // Busy is set only around the request, so the request must be dropped at once and not
             // held until the model is free.
             setForTest(model().program().busy(), true);
             cleanup().trashStoredBroadcasts(broadcasts);
             setForTest(model().program().busy(), false);
         }},
        {"listing",
         [&] {
             // No wait in between: the scan is still under way when the request arrives.
             cleanup().scanStoredBroadcasts();
             cleanup().trashStoredBroadcasts(broadcasts);
         }},
    };
    for (const auto& [name, request] : cases) {
        SCOPED_TRACE(name);
        // A marker: if a request were accepted, its result would replace this text.
        setForTest(cleanup().storageActionMessage(), "Earlier result");
        request();
        // Checked before the loop runs again, when an accepted request would still show as
        // cleaning.
        EXPECT_FALSE(cleanup().storageCleaning().get());
        EXPECT_TRUE(harness.settleUntil([&] { return idle(); }));
        EXPECT_EQ(cleanup().storageActionMessage().get(), "Earlier result");
        EXPECT_TRUE(fs::exists(broadcasts[0].folder));
    }
}

// The moves run on a worker: a second request meanwhile must not start a second pass over the
// same folders.
TEST_F(StorageCleanupTest, ARequestWhileACleanupRunsIsIgnored) {
    sessions.whole("Quelvo-once");
    const auto broadcasts = listed();
    cleanup().trashStoredBroadcasts(broadcasts);
    EXPECT_TRUE(cleanup().storageCleaning().get());
    // This second request is ignored, but its wait sees the first one through, so the message
    // returned belongs to the first.
    EXPECT_EQ(cleanUp(broadcasts),
              "Moved 1 broadcast folder(s) to Trash. Space may not be "
              "available until you empty Trash in the file manager.");
    EXPECT_EQ(trash->moves, 1);
}

TEST_F(StorageCleanupTest, AListingStartedWhileOneRunsIsDropped) {
    sessions.whole("Quelvo-once");
    setForTest(cleanup().storageScanError(), "Earlier failure");
    cleanup().scanStoredBroadcasts();
    // The old error is cleared as soon as a scan starts, not when it ends.
    EXPECT_FALSE(cleanup().storageScanError()->has_value());
    cleanup().scanStoredBroadcasts();
    EXPECT_TRUE(harness.settleUntil([&] { return idle(); }));
    // One read for two requests, and no listing came before them in this test, so the second was
    // dropped and not queued.
    EXPECT_EQ(harness.readRoots().size(), 1u);
    EXPECT_EQ(cleanup().storedBroadcasts()->size(), 1u);
}

TEST_F(StorageCleanupTest, AListingThatFailsClearsTheListAndSaysWhy) {
    sessions.whole("Quelvo-listed");
    ASSERT_EQ(listed().size(), 1u);
    // The root's place taken by a file, after the first listing.
    fs::remove_all(sessions.root());
    std::ofstream(sessions.root()) << "not a folder";
    // The earlier listing had one entry, so an empty list here means a failed scan does not leave
    // old entries on offer for cleanup.
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(cleanup().storageScanError().get(),
              "Could not inspect saved broadcasts. Open recordings in the file manager to review "
              "them manually.");
    fs::remove(sessions.root());
    fs::create_directory(sessions.root());
}

// The recordings on a volume of the test's own, apart from the home Trash.
struct CleanupOnVolume : StorageCleanupTest {
    explicit CleanupOnVolume(const fs::path& volume) : StorageCleanupTest(volume) {}
    // TestBody() is pure virtual in ::testing::Test, so an empty body is needed to create the
    // fixture as a plain object. GoogleTest does not run SetUp() or TearDown() for it; the
    // constructor does all the preparation.
    void TestBody() override {}
};

TEST(StorageCleanupOtherVolumeTest, AFolderOnAnotherVolumeGoesToThatVolumesOwnTrash) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::ext4, 16 * 1024 * 1024);
    // An empty result means there is no disk to test on. The body has to end here, as the next
    // line dereferences it.
    if (!disk) return;
    // Declared after the disk and so destroyed before it, which lets the session folder be removed
    // while the volume still exists.
    CleanupOnVolume test(disk->path());
    test.sessions.whole("Quelvo-elsewhere");
    const auto broadcasts = test.listed();
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(test.cleanUp(broadcasts),
              "Moved 1 broadcast folder(s) to Trash. Space may not be available until you empty "
              "Trash in the file manager.");
    // The desktop rule for a volume apart from the home one: a folder at its top named after the
    // user's id, such as .Trash-1000 for id 1000.
    const fs::path volumeTrash = disk->path() / (".Trash-" + std::to_string(getuid()));
    EXPECT_TRUE(
        fs::is_regular_file(volumeTrash / "files" / "Quelvo-elsewhere" / "program-0001.mov"));
    EXPECT_FALSE(fs::exists(StorageCleanupTest::homeTrash() / "files" / "Quelvo-elsewhere"));
}

TEST(StorageCleanupOtherVolumeTest, AVolumeWithoutATrashStopsCleanupWithTheSystemsReason) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::tmpfs, 4 * 1024 * 1024);
    if (!disk) return;
    CleanupOnVolume test(disk->path());
    const fs::path folder = test.sessions.whole("Quelvo-stays");
    const auto broadcasts = test.listed();
    ASSERT_EQ(broadcasts.size(), 1u);
    // The folder passes the check and the move itself fails, so the message names the path and
    // then gives the reason from GIO, which does not trash on mounts it regards as internal to the
    // system, such as tmpfs.
    EXPECT_EQ(test.cleanUp(broadcasts),
              "Moved 0 folder(s). Cleanup stopped: Could not move to the Trash " + folder.string() +
                  ": Trashing on system internal mounts is not supported.");
    // A failed move must leave the recording complete in its place.
    EXPECT_TRUE(fs::is_regular_file(folder / "program-0001.mov"));
}

}  // namespace
}  // namespace quelvo::storage_test
