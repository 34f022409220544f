/*
 * Checks how saved recordings are listed, protected and moved to the Trash, and how free disk
 * space is judged before a recording. The fixture writes small session folders under a temporary
 * root; `RecordingStorage::inventory` turns them into StoredBroadcast values, and these go to
 * `validateForTrash` or `moveToTrash`, which must refuse a folder that is protected or differs
 * from what was listed. The space tests need no session folders: they try byte counts around the
 * thresholds, the formatting of sizes, and a measurement on a small scratch disk.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/QuelvoError.hpp"
#include "outputs/RecordingManifest.hpp"
#include "outputs/RecordingStorage.hpp"
#include "outputs/RecordingStorageSpace.hpp"
#include "peers/ScratchDisk.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

// 2026-12-25T19:00:00Z.
const SystemTime christmas{std::chrono::seconds(1'798'225'200)};
// Protected folders and changed ones are refused with this same text, so the tests compare against
// it in both cases.
const std::string refusal =
    "This recording changed or is protected. Refresh Storage and review it again.";

// Meets every condition for the Trash: state "complete", and each segment completed without an
// error. The protection cases below each spoil one thing about it. The game id is random, so two
// calls give manifests with different text.
RecordingManifest wholeManifest(SystemTime createdAt = christmas) {
    auto manifest = RecordingManifest::begun(
        createdAt, RecordingManifest::GameIdentity{Uuid::random(), "48213", "Eagles vs Hawks", ""});
    manifest.segments = {{"program-0001.mov", 0, 60, true, std::nullopt},
                         {"program-0002.mov", 60, 5, true, std::nullopt}};
    manifest.state = "complete";
    return manifest;
}

class RecordingStorageTest : public ::testing::Test {
  protected:
    // A whole recording: its manifest and both segment files.
    fs::path session(const std::string& name, const RecordingManifest& manifest = wholeManifest()) {
        // On a folder that already exists this rewrites the manifest and both segment files but
        // leaves other files alone. The segment files are the same whatever `manifest` lists, so a
        // manifest naming others describes files that are missing.
        fs::create_directories(root() / name);
        root.write(name + "/manifest.json", manifest.encoded());
        root.write(name + "/program-0001.mov", std::string(1000, 'a'));
        root.write(name + "/program-0002.mov", std::string(200, 'b'));
        return root() / name;
    }

    // The single broadcast under the root. A function that returns a value cannot use ASSERT_EQ,
    // so a wrong count is recorded as a failure, and an empty list gives a blank broadcast instead
    // of a call to `front()` on nothing.
    StoredBroadcast only() {
        const auto broadcasts = RecordingStorage::inventory(root.path());
        EXPECT_EQ(broadcasts.size(), 1u);
        return broadcasts.empty() ? StoredBroadcast{} : broadcasts.front();
    }

    // Lets the tests write `root()` for the path, next to `root.write` and `root.read`. GoogleTest
    // makes a new fixture for each test, so each starts with a folder of its own.
    struct Root : peers::TemporaryFolder {
        using TemporaryFolder::TemporaryFolder;
        const fs::path& operator()() const { return path(); }
    } root;
};

TEST_F(RecordingStorageTest, AWholeRecordingMayBeTrashedAndIsMeasured) {
    const auto folder = session("Quelvo-2026-12-25T19-00-00Z-ABCDEF");
    root.write("Quelvo-2026-12-25T19-00-00Z-ABCDEF/.hidden", "12345");
    fs::create_directories(folder / "Replays");
    root.write("Quelvo-2026-12-25T19-00-00Z-ABCDEF/Replays/Replay-1.mov", std::string(300, 'r'));
    const auto manifestBytes = root.read("Quelvo-2026-12-25T19-00-00Z-ABCDEF/manifest.json");

    const auto broadcast = only();
    EXPECT_EQ(broadcast.folder, folder);
    EXPECT_EQ(broadcast.title, "Eagles vs Hawks");
    EXPECT_EQ(broadcast.createdAt, christmas);
    // Hidden files and files in subfolders count too: 1000 + 200 + 5 + 300 = 1505 bytes besides
    // the manifest. The folders themselves add nothing.
    EXPECT_EQ(broadcast.bytes, std::int64_t(manifestBytes.size() + 1000 + 200 + 5 + 300));
    EXPECT_FALSE(broadcast.protectedReason);
    EXPECT_TRUE(broadcast.canTrash());
    EXPECT_EQ(broadcast.manifestHash.size(), 64u);
    EXPECT_NO_THROW(RecordingStorage::validateForTrash(broadcast, root()));
}

TEST_F(RecordingStorageTest, TheLongestRecordingIsAWholeRecording) {
    const std::string name = "Quelvo-2026-12-25T19-00-00Z-ABCDEF";
    RecordingManifest manifest = wholeManifest();
    manifest.segments.clear();
    fs::create_directories(root() / name);
    for (std::size_t number = 1; number <= RecordingManifest::maximumSegments; ++number) {
        const std::string file = fmt::format("program-{:04d}.mov", number);
        manifest.segments.push_back({file, 60.0 * double(number - 1), 60, true, std::nullopt});
        // An empty file is enough: the inventory wants the listed segments to be there and does
        // not ask that they play.
        root.write(name + "/" + file, "");
    }
    root.write(name + "/manifest.json", manifest.encoded());
    // Over 1 MiB (1,048,576 bytes), so an inventory that read no more than that would take this
    // recording for an unrecognized session.
    ASSERT_GT(fs::file_size(root() / name / "manifest.json"), 1u << 20);

    const StoredBroadcast broadcast = only();
    EXPECT_EQ(broadcast.protectedReason, std::nullopt);
    EXPECT_EQ(broadcast.title, "Eagles vs Hawks");
}

TEST_F(RecordingStorageTest, ProtectsEveryFolderThatIsNotAWholeRecording) {
    using Setup = std::function<void(const fs::path&)>;
    // Makes a setup that replaces the folder's manifest with a whole one changed in a single
    // respect. `change` is captured by value because the setup runs later, in the loop, when this
    // call's parameter is gone.
    auto withManifest = [](std::function<void(RecordingManifest&)> change) {
        return Setup([change](const fs::path& folder) {
            auto manifest = wholeManifest();
            change(manifest);
            std::ofstream(folder / "manifest.json", std::ios::trunc) << manifest.encoded();
        });
    };
    // Each case spoils a whole recording in one way and names the reason expected for it. Two of
    // the file names are chosen to get past a simple check: "program-../../x.mov" has the right
    // beginning and ending but leads out of the folder, and "manifest.json" does exist in the
    // folder but is no segment.
    const std::tuple<const char*, Setup, const char*> cases[] = {
        {"no manifest", [](const fs::path& f) { fs::remove(f / "manifest.json"); },
         "Unrecognized session — review in the file manager"},
        {"unreadable manifest",
         [](const fs::path& f) { std::ofstream(f / "manifest.json", std::ios::trunc) << "{"; },
         "Unrecognized session — review in the file manager"},
        {"newer version", withManifest([](auto& m) { m.schemaVersion = 2; }),
         "Unrecognized session — review in the file manager"},
        {"oversized manifest",
         [](const fs::path& f) {
             // Spaces after the closing brace are still valid JSON, so the size is all that is
             // wrong with this manifest.
             std::ofstream(f / "manifest.json", std::ios::app)
                 << std::string(RecordingManifest::maximumBytes, ' ');
         },
         "Unrecognized session — review in the file manager"},
        {"still recording", withManifest([](auto& m) { m.state = "recording"; }),
         "Unfinished recording — protected"},
        {"ended in error", withManifest([](auto& m) { m.state = "error"; }),
         "Unfinished recording — protected"},
        {"no segments", withManifest([](auto& m) { m.segments.clear(); }),
         "Incomplete segments — protected"},
        {"segment not finalized", withManifest([](auto& m) { m.segments[1].completed = false; }),
         "Incomplete segments — protected"},
        {"segment with an error",
         withManifest([](auto& m) { m.segments[0].error = "Recording finalization failed"; }),
         "Incomplete segments — protected"},
        {"missing segment file", withManifest([](auto& m) {
             // Starts at 65, where the second segment ends (60 + 5), so the entry fits the others
             // and lacks nothing but its file.
             m.segments.push_back({"program-0003.mov", 65, 1, true, {}});
         }),
         "Missing or unrecognized recording files — protected"},
        {"segment outside the folder",
         withManifest([](auto& m) { m.segments[0].file = "program-../../x.mov"; }),
         "Missing or unrecognized recording files — protected"},
        {"foreign file name", withManifest([](auto& m) { m.segments[0].file = "manifest.json"; }),
         "Missing or unrecognized recording files — protected"},
        {"link inside",
         [](const fs::path& f) {
             // The link lies a level down, so the search for links has to go into subfolders.
             fs::create_directories(f / "Clips");
             fs::create_symlink("/etc/passwd", f / "Clips" / "clip.mov");
         },
         "Contains a linked file — review in the file manager"},
        {"manifest as a link",
         [](const fs::path& f) {
             // The link leads to the real, whole manifest beside it. Reading through it would find
             // nothing wrong, so the link itself has to be noticed.
             fs::rename(f / "manifest.json", f / "real.json");
             fs::create_symlink("real.json", f / "manifest.json");
         },
         "Contains a linked file — review in the file manager"},
    };
    int n = 0;
    for (const auto& [name, setup, reason] : cases) {
        SCOPED_TRACE(name);
        const auto folder = session("Quelvo-case-" + std::to_string(n++));
        setup(folder);
        const auto broadcasts = RecordingStorage::inventory(root());
        const auto found = std::find_if(broadcasts.begin(), broadcasts.end(),
                                        [&](const auto& b) { return b.folder == folder; });
        ASSERT_NE(found, broadcasts.end());
        EXPECT_EQ(found->protectedReason, std::optional<std::string>(reason));
        EXPECT_FALSE(found->canTrash());
        try {
            // Passes on the very broadcast the inventory gave, so the refusal is due to its
            // protection and not to a change since the listing.
            RecordingStorage::moveToTrash(*found, root());
            ADD_FAILURE() << "trashed a protected folder";
        } catch (const QuelvoError& error) {
            EXPECT_EQ(error.message(), refusal);
        }
        EXPECT_TRUE(fs::exists(folder));
        // Leaves the root empty for the next case.
        fs::remove_all(folder);
    }
}

TEST_F(RecordingStorageTest, AFolderWithoutManifestIsListedByItsNameAndDate) {
    fs::create_directories(root() / "Quelvo-replays-only" / "Replays");
    // Taken after the folder was made, then set back five seconds, so that a file system whose
    // timestamps run slightly behind the clock still gives a later creation date.
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(5);
    const auto broadcast = only();
    EXPECT_EQ(broadcast.title, "Quelvo-replays-only");
    EXPECT_TRUE(broadcast.manifestHash.empty());
    EXPECT_EQ(broadcast.protectedReason, "Unrecognized session — review in the file manager");
    // The folder's creation date where the file system keeps one, else the far past.
    EXPECT_TRUE(broadcast.createdAt > before || broadcast.createdAt == SystemTime::min());
}

// "Other-folder" and ".Quelvo-hidden" hold whole recordings, so their names alone keep them off
// the list. The plain file and the link have a fitting name but are not folders themselves. The
// order follows the manifests' dates, a day apart.
TEST_F(RecordingStorageTest, ListsOnlySessionFoldersNewestFirst) {
    session("Quelvo-old", wholeManifest(christmas));
    session("Quelvo-new", wholeManifest(christmas + std::chrono::hours(24)));
    session("Other-folder");
    session(".Quelvo-hidden");
    root.write("Quelvo-plain-file", "not a folder");
    fs::create_symlink(root() / "Quelvo-old", root() / "Quelvo-link");

    const auto broadcasts = RecordingStorage::inventory(root());
    ASSERT_EQ(broadcasts.size(), 2u);
    EXPECT_EQ(broadcasts[0].folder.filename(), "Quelvo-new");
    EXPECT_EQ(broadcasts[1].folder.filename(), "Quelvo-old");
    // A root that does not exist yet gives an empty list, not an exception.
    EXPECT_TRUE(RecordingStorage::inventory(root() / "absent").empty());
}

TEST_F(RecordingStorageTest, TrashCheckRefusesAFolderThatChangedSinceItWasShown) {
    const auto folder = session("Quelvo-changing");
    // Stands for what the user saw before the folder changed; the loop checks it against the
    // folder as it is afterwards.
    const auto shown = only();
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"replay saved into it", [&] { root.write("Quelvo-changing/Replays-1.mov", "x"); }},
        {"manifest rewritten",
         [&] {
             auto manifest = wholeManifest();
             manifest.droppedVideoFrames = 1;
             std::ofstream(folder / "manifest.json", std::ios::trunc) << manifest.encoded();
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        session("Quelvo-changing");
        // `session()` does not remove what the first change added, so it is done here. In the
        // first round there is no such file, and `fs::remove` just returns false.
        fs::remove(folder / "Replays-1.mov");
        // The folder must pass before the change. A fresh listing is used because `session()` has
        // just written a manifest with a new random game id, which `shown` does not describe.
        ASSERT_NO_THROW(RecordingStorage::validateForTrash(only(), root()));
        change();
        try {
            RecordingStorage::validateForTrash(shown, root());
            ADD_FAILURE() << "a changed folder passed";
        } catch (const QuelvoError& error) {
            EXPECT_EQ(error.message(), refusal);
        }
    }
    // A listing whose path no longer fits is refused as well, though everything else in it is as
    // the inventory gave it.
    StoredBroadcast renamed = shown;
    renamed.folder = root() / "Other";
    EXPECT_THROW(RecordingStorage::validateForTrash(renamed, root()), QuelvoError);
}

TEST_F(RecordingStorageTest, AWholeRecordingGoesToTheTrash) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Without the test session the recording would land in the Trash of whoever runs the tests, so
    // the test is skipped.
    if (dataHome == nullptr || std::getenv("QUELVO_TEST_SESSION") == nullptr) {
        GTEST_SKIP() << "needs scripts/with-test-session, whose Trash is private";
    }
    fs::create_directories(dataHome);
    // On the file system of the Trash, as the recordings folder is.
    peers::TemporaryFolder recordings(fs::path(dataHome).parent_path());
    const auto folder = recordings.path() / "Quelvo-to-trash";
    fs::create_directories(folder);
    recordings.write("Quelvo-to-trash/manifest.json", wholeManifest().encoded());
    recordings.write("Quelvo-to-trash/program-0001.mov", "a");
    recordings.write("Quelvo-to-trash/program-0002.mov", "b");
    const auto broadcasts = RecordingStorage::inventory(recordings.path());
    ASSERT_EQ(broadcasts.size(), 1u);
    RecordingStorage::moveToTrash(broadcasts[0], recordings.path());
    EXPECT_FALSE(fs::exists(folder));
    // The freedesktop.org layout: the item itself under "files", and a note of the same name
    // ending in .trashinfo under "info".
    const auto trashed = fs::path(dataHome) / "Trash" / "files" / "Quelvo-to-trash";
    EXPECT_TRUE(fs::is_regular_file(trashed / "program-0001.mov"));
    // Both parts go, or the next run would find this run's files in the Trash and could pass on
    // them.
    fs::remove_all(trashed);
    fs::remove(fs::path(dataHome) / "Trash" / "info" / "Quelvo-to-trash.trashinfo");
}

TEST(RecordingStorageSpaceTest, ThresholdsAndTexts) {
    struct Case {
        std::optional<std::int64_t> bytes;
        bool blocks;
        bool attention;
        const char* label;
        std::optional<std::string> warning;
    };
    // Recording is blocked up to and including 10,000,000,000 bytes and allowed from one byte
    // more; attention ends at exactly 20,000,000,000. The bytes decide, not the rounded label:
    // 19,999,999,999 reads "20 GB available" and still brings the warning. An unknown amount
    // blocks like a full disk but has its own texts, and a negative one counts as 0.
    const Case cases[] = {
        {std::nullopt, true, true, "Storage not verified",
         "Recording disk space could not be checked. Open Storage and refresh before recording."},
        {-5, true, true, "0 bytes available",
         "Recording disk: 0 bytes available. Free more than 10 GB before recording. Open Storage "
         "to review saved broadcasts."},
        {10'000'000'000, true, true, "10 GB available",
         "Recording disk: 10 GB available. Free more than 10 GB before recording. Open Storage to "
         "review saved broadcasts."},
        {10'000'000'001, false, true, "10 GB available",
         "Recording disk: 10 GB available. At least 20 GB is recommended before a game. Review "
         "Storage before recording."},
        {19'999'999'999, false, true, "20 GB available",
         "Recording disk: 20 GB available. At least 20 GB is recommended before a game. Review "
         "Storage before recording."},
        {20'000'000'000, false, false, "20 GB available", std::nullopt},
        {512'340'000'000, false, false, "512.34 GB available", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RecordingStorageSpace space(c.bytes);
        EXPECT_EQ(space.blocksRecording(), c.blocks);
        EXPECT_EQ(space.needsAttention(), c.attention);
        EXPECT_EQ(space.label(), c.label);
        EXPECT_EQ(space.warning(), c.warning);
    }
    EXPECT_EQ(RecordingStorageSpace(-1), RecordingStorageSpace(0));
    // Unknown space is a state of its own, although it blocks recording just as zero does.
    EXPECT_NE(RecordingStorageSpace(std::nullopt), RecordingStorageSpace(0));
}

TEST(RecordingStorageSpaceTest, FormatsInDecimalUnits) {
    // Units step by 1000, not 1024. Kilobytes are shown whole (523,400 gives 523 KB), gigabytes
    // with up to two decimals (12,345,678,901 gives 12.35 GB), and trailing zeros are dropped.
    const std::pair<std::int64_t, const char*> cases[] = {
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {523'400, "523 KB"},
        {1'500'000, "1.5 MB"},
        {1'000'000'000, "1 GB"},
        {12'345'678'901, "12.35 GB"},
        {2'000'000'000'000, "2 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(RecordingStorageSpace::format(bytes), text);
}

TEST(RecordingStorageSpaceTest, MeasuresTheNearestExistingFolderOfAMissingRoot) {
    // The disk is tiny, 4,194,304 bytes, so the exact figure below can hardly come from another
    // file system by chance.
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::tmpfs, 4 * 1024 * 1024);
    if (!disk) return;
    // Neither folder in this path exists, so the reading has to climb to the disk's own root.
    // Nothing is created on the way, and the whole disk is still free.
    const auto space = RecordingStorageSpace::read(disk->path() / "Videos" / "Zorvanta Quelvo");
    EXPECT_EQ(space.availableBytes, std::optional<std::int64_t>(4 * 1024 * 1024));
    EXPECT_TRUE(space.blocksRecording());
}

}  // namespace
}  // namespace quelvo
