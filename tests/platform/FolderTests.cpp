#include "platform/Folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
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

TEST_F(FolderTest, EntryAtTellsOfThePathItselfAsTheListingDoes) {
    const auto session = temporary.path() / "session";
    const timespec times[2] = {{0, UTIME_OMIT}, {1'600'000'000, 250'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (session / "manifest.json").c_str(), times, 0), 0);
    ASSERT_EQ(::chmod((session / "manifest.json").c_str(), 0640), 0);

    const auto entry = Folder::entryAt(session / "manifest.json");
    ASSERT_TRUE(entry);
    struct stat status {};
    ASSERT_EQ(::stat((session / "manifest.json").c_str(), &status), 0);
    EXPECT_EQ(entry->name, "manifest.json");
    EXPECT_EQ(entry->kind, FolderEntry::Kind::regular);
    EXPECT_EQ(entry->size, 19u);
    EXPECT_EQ(entry->modified,
              std::chrono::system_clock::time_point(std::chrono::seconds(1'600'000'000) +
                                                    std::chrono::milliseconds(250)));
    EXPECT_EQ(entry->permissions, 0640u);
    EXPECT_EQ(entry->owner, status.st_uid);
    EXPECT_EQ(entry->group, status.st_gid);
    EXPECT_EQ(entry->device, status.st_dev);
    EXPECT_EQ(entry->inode, status.st_ino);

    const auto listed = Folder::open(session).entry("manifest.json");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->modified, entry->modified);
    EXPECT_EQ(listed->inode, entry->inode);

    // A link is told of as a link, not as what it leads to.
    ASSERT_TRUE(Folder::entryAt(temporary.path() / "sessionLink"));
    EXPECT_EQ(Folder::entryAt(temporary.path() / "sessionLink")->kind,
              FolderEntry::Kind::symbolicLink);
    EXPECT_EQ(Folder::entryAt(session / "absent"), std::nullopt);
    EXPECT_EQ(errorOf([&] { Folder::entryAt(session / "manifest.json" / "inside"); }), ENOTDIR);
}

TEST_F(FolderTest, RemovesAnEntryItselfAndRefusesAFolderOrAMissingName) {
    const Folder session = Folder::open(temporary.path() / "session");
    session.remove("linked.json");
    EXPECT_EQ(session.entry("linked.json"), std::nullopt);
    EXPECT_EQ(temporary.read("outside.json"), "secret") << "the link's target stays";
    session.remove("linkedFolder");
    EXPECT_TRUE(std::filesystem::is_directory(temporary.path() / "elsewhere"));

    std::filesystem::create_directory(temporary.path() / "session" / "Replays");
    EXPECT_EQ(errorOf([&] { session.remove("Replays"); }), EISDIR);
    EXPECT_EQ(errorOf([&] { session.remove("absent"); }), ENOENT);
    EXPECT_EQ(errorOf([&] { session.remove("../outside.json"); }), EINVAL);
    EXPECT_TRUE(std::filesystem::exists(temporary.path() / "outside.json"));
}

TEST_F(FolderTest, MovesAnEntryIntoAnotherFolderUnderItsName) {
    const Folder session = Folder::open(temporary.path() / "session");
    const Folder elsewhere = Folder::open(temporary.path() / "elsewhere");
    temporary.write("elsewhere/manifest.json", "older");

    session.moveTo("manifest.json", elsewhere);
    EXPECT_EQ(session.entry("manifest.json"), std::nullopt);
    EXPECT_EQ(temporary.read("elsewhere/manifest.json"), "{\"schemaVersion\":1}");
    // A link moves as itself.
    session.moveTo("linked.json", elsewhere);
    EXPECT_EQ(elsewhere.entry("linked.json")->kind, FolderEntry::Kind::symbolicLink);
    EXPECT_EQ(errorOf([&] { session.moveTo("absent", elsewhere); }), ENOENT);
}

}  // namespace
}  // namespace quelvo
