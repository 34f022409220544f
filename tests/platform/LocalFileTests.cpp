/*
 * Checks which paths count as a local regular file and what size is read for them. Both tests
 * build real files, links and a pipe in a temporary folder and run a table of cases over them. The
 * two functions differ on a path that leads nowhere: isLocalRegularFile answers false, while
 * regularFileSize throws.
 */
#include "platform/LocalFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

TEST(LocalFile, OnlyAnAbsoluteRegularFileCounts) {
    peers::TemporaryFolder folder;
    const std::filesystem::path file = folder.write("clip.mov", "movie");
    std::filesystem::create_symlink(file, folder.path() / "link.mov");
    // A link can be made to a target that does not exist; this one is there itself but leads to
    // nothing.
    std::filesystem::create_symlink(folder.path() / "gone.mov", folder.path() / "dangling.mov");
    const std::filesystem::path pipe = folder.path() / "pipe.mov";
    // A pipe has a name in the folder like a file, yet opening it to read could block until a
    // writer comes.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        bool counts;
    };
    const Case cases[] = {
        {file, true},
        {folder.path() / "link.mov", true},
        {folder.path() / "dangling.mov", false},
        {folder.path(), false},
        {pipe, false},
        {"/dev/zero", false},
        {folder.path() / "missing.mov", false},
        {"clip.mov", false},
        {"https://example.com/clip.mov", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isLocalRegularFile(c.path), c.counts) << c.path;
}

// A chosen file is read through links; what is no regular file has no size to read.
TEST(LocalFile, TheSizeIsOfTheRegularFileAPathLeadsTo) {
    peers::TemporaryFolder folder;
    // Five characters are five bytes, the size expected for the file and for the link to it.
    const std::filesystem::path file = folder.write("logo.png", "12345");
    std::filesystem::create_symlink(file, folder.path() / "link.png");
    std::filesystem::create_symlink(folder.path() / "gone.png", folder.path() / "dangling.png");
    const std::filesystem::path pipe = folder.path() / "pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        std::optional<std::uint64_t> size;
    };
    const Case cases[] = {
        {file, 5},
        {folder.path() / "link.png", 5},
        {folder.path(), std::nullopt},
        {pipe, std::nullopt},
        {"/dev/zero", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(regularFileSize(c.path), c.size) << c.path;

    for (const auto& missing : {folder.path() / "missing.png", folder.path() / "dangling.png"}) {
        try {
            regularFileSize(missing);
            ADD_FAILURE() << "a size for " << missing;
        } catch (const FileError& error) {
            // The dangling link gives ENOENT too, because the link is followed and its target is
            // what is missing.
            EXPECT_EQ(error.errorNumber(), ENOENT) << missing;
        }
    }
}

}  // namespace
}  // namespace quelvo
