/*
 * Exercises AppendOnlyFile on a real file system: creation must be exclusive and private, and a
 * file must only ever hold whole records. Failures come from names already taken, a missing folder
 * and a cap on file size, and each test then reads the files back to see that nothing else
 * changed.
 */
#include "platform/AppendOnlyFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "peers/FileSizeCap.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

// Returns 0 when creation succeeds, which differs from the expected codes and so shows up as a
// failed case.
int creationError(const std::filesystem::path& path) {
    try {
        AppendOnlyFile::createNew(path);
    } catch (const FileError& error) {
        return error.errorNumber();
    }
    return 0;
}

TEST(AppendOnlyFile, MakesANewFileOnlyItsOwnerMayUseAndAddsEachRecordAfterTheLast) {
    peers::TemporaryFolder folder;
    const auto path = folder.path() / "history.jsonl";
    AppendOnlyFile file = AppendOnlyFile::createNew(path);
    file.append("{\"first\":1}\n");
    file.append("{\"second\":2}\n");

    EXPECT_EQ(folder.read("history.jsonl"), "{\"first\":1}\n{\"second\":2}\n");
    struct stat status {};
    // lstat does not follow links, so the check below is about the name itself.
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(AppendOnlyFile, NeverOpensWhatIsAlreadyThere) {
    peers::TemporaryFolder folder;
    const auto existing = folder.write("existing.jsonl", "kept\n");
    const auto target = folder.write("target.jsonl", "target\n");
    std::filesystem::create_symlink(target, folder.path() / "link.jsonl");
    // A plain create would follow this link and make the file it points to; the last expectation
    // of the test checks that it did not.
    std::filesystem::create_symlink(folder.path() / "nowhere.jsonl",
                                    folder.path() / "dangling.jsonl");
    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {{"existing.jsonl", EEXIST},
                          {"link.jsonl", EEXIST},
                          {"dangling.jsonl", EEXIST},
                          {"missing/history.jsonl", ENOENT}};
    for (const Case& c : cases) EXPECT_EQ(creationError(folder.path() / c.name), c.error) << c.name;

    EXPECT_EQ(folder.read("existing.jsonl"), "kept\n");
    EXPECT_EQ(folder.read("target.jsonl"), "target\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere.jsonl"));
}

TEST(AppendOnlyFile, ARecordThatDoesNotFitIsTakenBackAndTheNextFollowsTheLastWholeOne) {
    peers::TemporaryFolder folder;
    AppendOnlyFile file = AppendOnlyFile::createNew(folder.path() / "history.jsonl");
    file.append("whole\n");
    {
        // The six bytes of the first record leave room for 4090 more, so part of the large record
        // can land before the error. The inner scope lifts the cap before the next append.
        peers::FileSizeCap cap(4096);
        try {
            file.append(std::string(64 * 1024, 'x'));
            FAIL() << "a record past the cap was written";
        } catch (const FileError& error) {
            EXPECT_EQ(error.errorNumber(), EFBIG);
        }
    }
    EXPECT_EQ(folder.read("history.jsonl"), "whole\n");

    file.append("next\n");
    const std::string after = folder.read("history.jsonl");
    // Compared as a boolean so that a failure prints a size (6 + 5 = 11 expected) instead of
    // thousands of x characters.
    EXPECT_TRUE(after == "whole\nnext\n")
        << after.size() << " bytes, not the 11 of the two whole records";
}

}  // namespace
}  // namespace quelvo
