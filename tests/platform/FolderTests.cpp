#include "platform/Folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& error) {
        return error.errorNumber();
    }
    return 0;
}

class FolderTest : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(temporary.path() / "session");
        temporary.write("session/manifest.json", "{\"schemaVersion\":1}");
        temporary.write("outside.json", "secret");
        std::filesystem::create_directory(temporary.path() / "elsewhere");
        std::filesystem::create_symlink(temporary.path() / "outside.json",
                                        temporary.path() / "session" / "linked.json");
        std::filesystem::create_directory_symlink(temporary.path() / "elsewhere",
                                                  temporary.path() / "session" / "linkedFolder");
        std::filesystem::create_directory_symlink(temporary.path() / "session",
                                                  temporary.path() / "sessionLink");
    }

    peers::TemporaryFolder temporary;
};

TEST_F(FolderTest, ReadsARegularFileUpToTheCap) {
    const Folder session = Folder::open(temporary.path() / "session");
    EXPECT_EQ(session.readFile("manifest.json", 19), "{\"schemaVersion\":1}");
    EXPECT_EQ(errorOf([&] { session.readFile("manifest.json", 18); }), EFBIG);
}

TEST_F(FolderTest, RefusesEverySymbolicLinkInsteadOfFollowingIt) {
    const Folder session = Folder::open(temporary.path() / "session");
    EXPECT_EQ(errorOf([&] { session.readFile("linked.json", 1024); }), ELOOP);
    // A link where a folder is expected is "not a folder" to O_DIRECTORY | O_NOFOLLOW.
    EXPECT_EQ(errorOf([&] { session.folder("linkedFolder"); }), ENOTDIR);
    EXPECT_EQ(errorOf([&] { Folder::open(temporary.path() / "sessionLink"); }), ENOTDIR);
}

TEST_F(FolderTest, RefusesNamesThatLeaveTheFolder) {
    const Folder session = Folder::open(temporary.path() / "session");
    for (const std::string name : {"../outside.json", "..", ".", "", "sub/file"}) {
        EXPECT_EQ(errorOf([&] { session.readFile(name, 1024); }), EINVAL) << name;
        EXPECT_EQ(errorOf([&] { session.entry(name); }), EINVAL) << name;
    }
}

TEST_F(FolderTest, RefusesAFifoWithoutWaitingForAWriter) {
    ASSERT_EQ(::mkfifo((temporary.path() / "session" / "pipe").c_str(), 0600), 0);
    const Folder session = Folder::open(temporary.path() / "session");
    EXPECT_THROW(session.readFile("pipe", 1024), FileError);
}

TEST_F(FolderTest, ListsEntriesWithTheKindOfTheEntryItselfAndHiddenOnesIncluded) {
    temporary.write("session/.hidden", "12345");
    std::filesystem::create_directory(temporary.path() / "session" / "Replays");

    auto entries = Folder::open(temporary.path() / "session").list();
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });

    using Kind = FolderEntry::Kind;
    const std::vector<std::tuple<std::string, Kind, std::uint64_t>> expected = {
        {".hidden", Kind::regular, 5},          {"Replays", Kind::directory, 0},
        {"linked.json", Kind::symbolicLink, 0}, {"linkedFolder", Kind::symbolicLink, 0},
        {"manifest.json", Kind::regular, 19},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].kind, std::get<1>(expected[i])) << entries[i].name;
        EXPECT_EQ(entries[i].size, std::get<2>(expected[i])) << entries[i].name;
    }
}

TEST_F(FolderTest, EntryOfAMissingNameIsNone) {
    const Folder session = Folder::open(temporary.path() / "session");
    EXPECT_EQ(session.entry("absent"), std::nullopt);
    ASSERT_TRUE(session.entry("linked.json"));
    EXPECT_EQ(session.entry("linked.json")->kind, FolderEntry::Kind::symbolicLink);
}

mode_t permissionsOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_F(FolderTest, PrivateFoldersAreTheOwnersAloneAndExistingOnesAreKept) {
    const auto root = temporary.path() / "private";
    Folder::makePrivatePath(root / "a" / "b");
    for (const auto& made : {root, root / "a", root / "a" / "b"}) {
        EXPECT_EQ(permissionsOf(made), 0700u) << made;
        EXPECT_TRUE(Folder::isOwnPrivate(made)) << made;
    }
    // An existing folder keeps its modes: only what is made is made private.
    ::chmod(temporary.path().c_str(), 0755);
    Folder::makePrivatePath(temporary.path() / "c");
    EXPECT_EQ(permissionsOf(temporary.path()), 0755u);
    EXPECT_FALSE(Folder::isOwnPrivate(temporary.path()));
    EXPECT_NO_THROW(Folder::makePrivate(root));
    EXPECT_EQ(errorOf([&] { Folder::makeNewPrivate(root); }), EEXIST);
    Folder::makeNewPrivate(root / "fresh");
    EXPECT_EQ(permissionsOf(root / "fresh"), 0700u);
}

TEST_F(FolderTest, ALinkToAPrivateFolderIsNotOneOfOurOwn) {
    Folder::makePrivate(temporary.path() / "private");
    std::filesystem::create_directory_symlink(temporary.path() / "private",
                                              temporary.path() / "privateLink");
    EXPECT_FALSE(Folder::isOwnPrivate(temporary.path() / "privateLink"));
    EXPECT_EQ(errorOf([&] { Folder::isOwnPrivate(temporary.path() / "absent"); }), ENOENT);
}

}  // namespace
}  // namespace quelvo
