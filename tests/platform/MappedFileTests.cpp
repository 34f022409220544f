/*
 * Maps files written to a temporary folder and checks both sides of the size limit: a file exactly
 * as long as the maximum is shown whole, and one that is longer fails with FileError.
 */
#include "platform/MappedFile.hpp"

#include <gtest/gtest.h>

#include <string>

#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

std::string textOf(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(MappedFileTest, ShowsEveryByteOfTheFileUpToTheMaximum) {
    peers::TemporaryFolder folder;
    // The explicit length keeps the bytes after the embedded zero, and the literal is split
    // because "\xffb" would read the b as another hex digit.
    const std::string content(
        "archive\0with\xff"
        "bytes",
        18);
    const MappedFile whole(folder.write("update.tar.gz", content), content.size());
    EXPECT_EQ(textOf(whole.bytes()), content);
    const MappedFile empty(folder.write("empty", ""), 0);
    EXPECT_TRUE(empty.bytes().empty());
}

TEST(MappedFileTest, RefusesAFileItCannotMapWhole) {
    peers::TemporaryFolder folder;
    const std::filesystem::path file = folder.write("update.tar.gz", "0123456789");
    // Ten bytes against a maximum of nine: it throws instead of showing the first nine.
    EXPECT_THROW(MappedFile(file, 9), FileError);
    EXPECT_THROW(MappedFile(folder.path() / "missing", 100), FileError);
    EXPECT_THROW(MappedFile(folder.path(), 1 << 20), FileError);
}

}  // namespace
}  // namespace quelvo
