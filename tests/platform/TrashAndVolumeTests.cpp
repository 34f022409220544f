/*
 * Checks moving a folder to the Trash, reading the space of a volume and finding the user's
 * folders, against the real file system. Most tests build a temporary folder, make one platform
 * call, then look at the result or at the FileError it raises. The Trash test depends on the
 * environment of the test session, and the test of the temporary folder changes TMPDIR for the
 * whole process and puts it back before it checks anything.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "peers/ReadOnlyFolder.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"
#include "platform/Trash.hpp"
#include "platform/UserFolders.hpp"
#include "platform/VolumeSpace.hpp"

namespace quelvo {
namespace {

// The Trash is the one of $XDG_DATA_HOME, which the test session points at a private folder;
// without it the test would fill the user's own Trash.
std::filesystem::path privateDataHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Both variables are required: XDG_DATA_HOME alone may be the user's own setting, so without
    // the session marker the result is an empty path, which the caller takes as a refusal to run.
    if (dataHome == nullptr || std::getenv("QUELVO_TEST_SESSION") == nullptr) return {};
    return dataHome;
}

TEST(Trash, MovesAFolderIntoTheTrashWithARecordOfItsOrigin) {
    const std::filesystem::path dataHome = privateDataHome();
    ASSERT_FALSE(dataHome.empty()) << "run under scripts/with-test-session";
    // Confirms that the code under test resolves the same data folder before anything is moved; a
    // mismatch stops the test here, with no folder trashed elsewhere.
    ASSERT_EQ(UserFolders::dataFolder(), dataHome);
    std::filesystem::create_directories(dataHome);
    // On the file system of the Trash, as the recordings folder is.
    peers::TemporaryFolder temporary(dataHome.parent_path());
    const std::filesystem::path session = temporary.path() / "Quelvo-2026-12-31T01-00-00Z";
    std::filesystem::create_directory(session);
    temporary.write("Quelvo-2026-12-31T01-00-00Z/program-0001.mov", "frames");

    Trash::move(session);

    EXPECT_FALSE(std::filesystem::exists(session));
    const std::filesystem::path trash = dataHome / "Trash";
    const std::string name = session.filename().string();
    // GIO adds a number when the name is taken already; this name is new for every run.
    const std::filesystem::path moved = trash / "files" / name;
    ASSERT_TRUE(std::filesystem::is_directory(moved));
    EXPECT_TRUE(std::filesystem::is_regular_file(moved / "program-0001.mov"));
    const std::filesystem::path info = trash / "info" / (name + ".trashinfo");
    ASSERT_TRUE(std::filesystem::is_regular_file(info));
    std::ifstream infoFile(info);
    // Reads the whole record, so that each failed check below can print it.
    const std::string record((std::istreambuf_iterator<char>(infoFile)), {});
    EXPECT_NE(record.find("[Trash Info]"), std::string::npos) << record;
    EXPECT_NE(record.find("Path="), std::string::npos) << record;
    EXPECT_NE(record.find(name), std::string::npos) << record;
    // The item and its record are removed together, which keeps the fixed name free for the next
    // run.
    std::filesystem::remove_all(moved);
    std::filesystem::remove(info);
}

TEST(Trash, AMissingItemIsReported) {
    peers::TemporaryFolder temporary;
    EXPECT_THROW(Trash::move(temporary.path() / "absent"), FileError);
}

TEST(VolumeSpace, ReadsAvailableSpaceNoLargerThanTheFileSystem) {
    peers::TemporaryFolder temporary;
    const VolumeSpace space = VolumeSpace::read(temporary.path());
    EXPECT_GT(space.availableBytes, 0u);
    EXPECT_LE(space.availableBytes, space.totalBytes);
    EXPECT_FALSE(space.readOnly);
}

// In a mount namespace of its own (cmake/QuelvoTargets.cmake), as a drive remounted read-only.
TEST(ReadOnlyVolumeTest, AFolderMountedReadOnlyIsSeenSoAndWritableAgainAfter) {
    peers::TemporaryFolder temporary;
    std::optional<peers::ReadOnlyFolder> readOnly =
        peers::ReadOnlyFolder::makeOrSkip(temporary.path());
    // Without a read-only mount there is nothing to check, and the lines below use the optional's
    // value.
    if (!readOnly) return;
    EXPECT_TRUE(VolumeSpace::read(temporary.path()).readOnly);
    readOnly->end();
    EXPECT_FALSE(VolumeSpace::read(temporary.path()).readOnly);
}

TEST(VolumeSpace, AMissingPathIsReported) {
    peers::TemporaryFolder temporary;
    // A try block in place of EXPECT_THROW, because the error number is checked as well as the
    // type.
    try {
        VolumeSpace::read(temporary.path() / "absent");
        FAIL() << "read the space of a missing path";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
    }
}

TEST(UserFolders, TheTemporaryFolderOfThisUserIsNamedForTheUserInTheSystemsTemporaryFolder) {
    peers::TemporaryFolder temporary;
    const char* saved = std::getenv("TMPDIR");
    // Copied before setenv, since the pointer from getenv may no longer hold the old value once
    // the variable changes.
    const std::string previous = saved ? saved : "";
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    const std::filesystem::path folder = UserFolders::temporaryFolderOfThisUser("quelvo-test");
    // An unset variable is unset again, not set to an empty text, as the two differ for later
    // readers.
    if (saved) {
        ::setenv("TMPDIR", previous.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }

    // For user id 1000 the expected name is quelvo-test-1000, directly inside the folder TMPDIR
    // named during the call.
    EXPECT_EQ(folder, temporary.path() / ("quelvo-test-" + std::to_string(::getuid())));
    EXPECT_FALSE(std::filesystem::exists(folder)) << "nothing is made";
}

TEST(UserFolders, VideosFallBackToTheHomeFolderWithoutUserDirectories) {
    // The fallback applies only without this file; where it exists, the folder it names may differ
    // from the one expected below.
    if (std::filesystem::exists(UserFolders::configFolder() / "user-dirs.dirs")) {
        GTEST_SKIP() << "the session names its own Videos folder";
    }
    EXPECT_EQ(UserFolders::videosFolder(), std::filesystem::path(std::getenv("HOME")) / "Videos");
}

}  // namespace
}  // namespace quelvo
