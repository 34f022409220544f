/*
 * Exercises AtomicFile on a real file system: a write gives the complete new content or leaves the
 * old, create and moveNew refuse a name that is taken, and read tells a missing file from an
 * unreadable one. Failures are provoked by a size cap or by what already stands at the path.
 * Listing the folder afterwards reveals a temporary file left behind.
 */
#include "platform/AtomicFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "peers/FileSizeCap.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

// The iteration order is unspecified, so the result is compared only where a single name is
// expected. Hidden names are listed too, so a leftover starting with a dot is caught.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

mode_t modeOf(const std::filesystem::path& path) {
    // Zeroed first, so a failed stat gives mode 0 along with the recorded failure instead of
    // garbage.
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheContentWithTheModeAskedForAndLeavesNoTemporary) {
    peers::TemporaryFolder folder;
    const auto file = folder.write("manifest.json", "old");

    // The length is given because a string built from the literal alone would end at the zero
    // byte: 3 + 1 + 7 = 11.
    const std::string bytes("new\0content", 11);
    // 0640 is neither the usual 0644 nor the 0600 used below, so a fixed or inherited mode would
    // be noticed.
    AtomicFile::write(file, bytes, 0640);

    EXPECT_EQ(folder.read("manifest.json"), bytes);
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"manifest.json"});

    AtomicFile::write(folder.path() / "fresh.json", "{}", 0600);
    EXPECT_EQ(folder.read("fresh.json"), "{}");
    EXPECT_EQ(modeOf(folder.path() / "fresh.json"), 0600u);
}

TEST(AtomicFile, AWriteThatStopsPartWayKeepsTheOldFileWhole) {
    peers::TemporaryFolder folder;
    const std::string old(1000, 'o');
    const auto file = folder.write("game.json", old);

    {
        // The new content is sixteen times the cap, so the write fails after it may have begun.
        // The scope ends the cap before the old file is checked.
        peers::FileSizeCap cap(4096);
        EXPECT_THROW(AtomicFile::write(file, std::string(64 * 1024, 'n')), FileError);
    }

    EXPECT_EQ(folder.read("game.json"), old);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"game.json"});
}

TEST(AtomicFile, AFailedReplaceRemovesTheTemporary) {
    peers::TemporaryFolder folder;
    // A non-empty folder where the file should go: the rename fails after a complete write.
    std::filesystem::create_directory(folder.path() / "target");
    folder.write("target/keep", "kept");

    try {
        AtomicFile::write(folder.path() / "target", "content");
        FAIL() << "replacing a folder succeeded";
    } catch (const FileError& error) {
        // Only some error is asked for, not a particular number; the message must name the path
        // that could not be replaced.
        EXPECT_NE(error.errorNumber(), 0);
        EXPECT_NE(std::string(error.what()).find("target"), std::string::npos) << error.what();
    }
    EXPECT_EQ(folder.read("target/keep"), "kept");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"target"});
}

TEST(AtomicFile, CreatingNeverReplacesAFileThatIsAlreadyThere) {
    peers::TemporaryFolder folder;
    AtomicFile::create(folder.path() / "game.json", "first", 0600);
    EXPECT_EQ(folder.read("game.json"), "first");
    EXPECT_EQ(modeOf(folder.path() / "game.json"), 0600u);
    try {
        // Same name, other content: the refusal must come from the existing file, and the listing
        // below shows that the failed attempt left nothing beside it.
        AtomicFile::create(folder.path() / "game.json", "second");
        FAIL() << "created over an existing file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorNumber(), EEXIST);
    }
    EXPECT_EQ(folder.read("game.json"), "first");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"game.json"});
}

TEST(AtomicFile, AMissingFolderIsReportedWithItsPath) {
    peers::TemporaryFolder folder;
    try {
        AtomicFile::write(folder.path() / "missing" / "file.json", "x");
        FAIL() << "wrote into a missing folder";
    } catch (const FileError& error) {
        // The missing parent is reported, not created.
        EXPECT_EQ(error.errorNumber(), ENOENT);
        EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
    }
}

TEST(AtomicFile, ReadGivesTheWholeFileOrNoneWhenItIsMissing) {
    peers::TemporaryFolder folder;
    // Large enough that a reader which stops after one small buffer would return too little.
    const std::string bytes(100000, '\x01');
    folder.write("big", bytes);

    EXPECT_EQ(AtomicFile::read(folder.path() / "big"), bytes);
    EXPECT_EQ(AtomicFile::read(folder.path() / "absent"), std::nullopt);
    // A path below a regular file fails with ENOTDIR, not ENOENT, so it must be an error and not
    // pass for a missing file.
    EXPECT_THROW(AtomicFile::read(folder.path() / "big" / "below"), FileError);
}

TEST(AtomicFile, MovingANewFileNeverReplacesWhatHasItsName) {
    peers::TemporaryFolder folder;
    const auto finished = folder.write("download.partial", "movie");
    AtomicFile::moveNew(finished, folder.path() / "highlight.mp4");
    EXPECT_EQ(folder.read("highlight.mp4"), "movie");
    EXPECT_FALSE(std::filesystem::exists(finished));

    const auto another = folder.write("another.partial", "other");
    const auto target = folder.write("target.mp4", "target");
    // What counts is that the name is taken, wherever it leads: one link has a target and the next
    // has none, and neither may be replaced or followed.
    std::filesystem::create_symlink(target, folder.path() / "link.mp4");
    std::filesystem::create_symlink(folder.path() / "nowhere.mp4", folder.path() / "dangling.mp4");
    for (const char* taken : {"highlight.mp4", "link.mp4", "dangling.mp4"}) {
        try {
            AtomicFile::moveNew(another, folder.path() / taken);
            // Unlike FAIL this does not leave the test, so the remaining names are still tried.
            ADD_FAILURE() << "moved over " << taken;
        } catch (const FileError& error) {
            EXPECT_EQ(error.errorNumber(), EEXIST) << taken;
        }
    }
    // The source must survive each refusal; the loop also depends on this, as it moves the same
    // file three times.
    EXPECT_EQ(folder.read("another.partial"), "other");
    EXPECT_EQ(folder.read("highlight.mp4"), "movie");
    EXPECT_EQ(folder.read("target.mp4"), "target");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere.mp4"));
}

}  // namespace
}  // namespace quelvo
