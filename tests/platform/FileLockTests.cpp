#include "platform/FileLock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

int lockError(const std::filesystem::path& file) {
    try {
        FileLock lock(file);
    } catch (const FileError& error) {
        return error.errorNumber();
    }
    return 0;
}

TEST(FileLock, ASecondLockInTheSameProcessIsRefusedUntilTheFirstGoes) {
    peers::TemporaryFolder temporary;
    const auto file = temporary.path() / "game.lock";
    {
        FileLock held(file);
        EXPECT_EQ(lockError(file), EWOULDBLOCK);
    }
    EXPECT_EQ(lockError(file), 0);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(FileLock, ALinkIsNeverFollowed) {
    peers::TemporaryFolder temporary;
    temporary.write("target", "");
    std::filesystem::create_symlink(temporary.path() / "target", temporary.path() / "link");
    EXPECT_EQ(lockError(temporary.path() / "link"), ELOOP);
}

}  // namespace
}  // namespace quelvo
