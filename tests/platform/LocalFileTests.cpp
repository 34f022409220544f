#include "platform/LocalFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

TEST(LocalFile, OnlyAnAbsoluteRegularFileCounts) {
    peers::TemporaryFolder folder;
    const std::filesystem::path file = folder.write("clip.mov", "movie");
    std::filesystem::create_symlink(file, folder.path() / "link.mov");
    std::filesystem::create_symlink(folder.path() / "gone.mov", folder.path() / "dangling.mov");
    const std::filesystem::path pipe = folder.path() / "pipe.mov";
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

}  // namespace
}  // namespace quelvo
