/*
 * Tests a file whose chunks are written by a thread of its own, so errors and delays show up in
 * later calls. The tests append chunks, close the file and compare the bytes on disk. They also
 * cover names already taken, a disk that fills and one that stalls. The last two need a scratch
 * disk and end early without one.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

#include "peers/ScratchDisk.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"
#include "platform/ThreadName.hpp"
#include "platform/WriteBehindFile.hpp"

namespace quelvo {
namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
std::vector<std::uint8_t> contentOf(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> chunk(std::size_t size, std::uint8_t value) {
    return std::vector<std::uint8_t>(size, value);
}

TEST(WriteBehindFileTest, WritesEveryChunkInOrder) {
    peers::TemporaryFolder folder;
    const auto path = folder.path() / "out.bin";
    std::vector<std::uint8_t> expected;
    {
        WriteBehindFile file(path, 2);
        for (std::uint8_t n = 1; n <= 20; ++n) {
            // Size and value both follow n, so a lost, repeated or swapped chunk changes the
            // result. The twenty chunks add up to 210,000 bytes, far more than the two the file
            // has room for at a time.
            const auto bytes = chunk(1000u * n, n);
            expected.insert(expected.end(), bytes.begin(), bytes.end());
            file.append(bytes);
        }
        file.close();
    }
    EXPECT_EQ(contentOf(path), expected);
}

TEST(WriteBehindFileTest, NeverReplacesOrFollowsAnExistingName) {
    peers::TemporaryFolder folder;
    const auto existing = folder.path() / "existing.bin";
    std::ofstream(existing) << "kept";
    const auto link = folder.path() / "link.bin";
    // The target does not exist: an open that followed the link would create elsewhere.bin, which
    // is checked at the end.
    std::filesystem::create_symlink(folder.path() / "elsewhere.bin", link);
    // A link put where the file's folder was leads nowhere either.
    const auto elsewhere = folder.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    const auto linkedFolder = folder.path() / "session";
    std::filesystem::create_directory_symlink(elsewhere, linkedFolder);
    const std::pair<std::filesystem::path, int> cases[] = {
        {existing, EEXIST}, {link, EEXIST}, {linkedFolder / "program-0001.mov", ENOTDIR}};
    for (const auto& [path, refusal] : cases) {
        try {
            // Without a callback the name is claimed in the constructor, so the refusal is thrown
            // here and not by a later call.
            WriteBehindFile file(path, 1);
            ADD_FAILURE() << path << " was opened";
        } catch (const FileError& error) {
            EXPECT_EQ(error.errorNumber(), refusal) << path;
        }
    }
    EXPECT_EQ(contentOf(existing), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere.bin"));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST(WriteBehindFileTest, ItsThreadHasANameOfItsOwnWhicheverThreadMadeIt) {
    peers::TemporaryFolder folder;
    std::promise<std::string> named;
    // Made from a thread of the media queue's name, as the recorder's segments are.
    std::thread([&] {
        // On Linux a new thread inherits its maker's name, so the writer would be called
        // quelvo.media unless it names itself. The expected quelvo.filesync is 15 characters, the
        // longest name Linux keeps.
        ThreadName::setForThisThread("quelvo.media");
        WriteBehindFile file(folder.path() / "named.bin", 1,
                             [&] { named.set_value(ThreadName::ofThisThread()); });
        file.append(chunk(10, 1));
        file.close();
    }).join();
    EXPECT_EQ(named.get_future().get(), "quelvo.filesync");
}

TEST(WriteBehindFileTest, MadeWithItsFirstChunkItNeverExistsEmpty) {
    peers::TemporaryFolder folder;
    const auto path = folder.path() / "made.bin";
    std::promise<std::vector<std::uint8_t>> madeWith;
    // Given a callback, the file is created only with its first chunk. The callback reads it back
    // at that moment and must find exactly 100 bytes, although a second chunk may already be
    // queued. The promise accepts one value, so the callback may run only once.
    WriteBehindFile file(path, 2, [&] { madeWith.set_value(contentOf(path)); });
    EXPECT_FALSE(std::filesystem::exists(path));
    file.append(chunk(100, 1));
    file.append(chunk(50, 2));
    EXPECT_EQ(madeWith.get_future().get(), chunk(100, 1)) << "told before its first chunk";
    file.close();
    auto expected = chunk(100, 1);
    expected.resize(150, 2);
    EXPECT_EQ(contentOf(path), expected);

    // A name already taken fails the file at the first call after its first chunk.
    const auto existing = folder.path() / "existing.bin";
    std::ofstream(existing) << "kept";
    WriteBehindFile refused(existing, 1, [] { ADD_FAILURE() << "made over an existing file"; });
    // Making the file and this first append both have to succeed, as the taken name is discovered
    // only when the chunk is written; close then reports it.
    refused.append(chunk(10, 3));
    try {
        refused.close();
        ADD_FAILURE() << "closed over an existing file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorNumber(), EEXIST);
    }
    EXPECT_EQ(contentOf(existing), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
}

TEST(WriteBehindFileTest, AFullDiskFailsTheNextCallsAndKeepsWhatWasWritten) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::tmpfs, 1'000'000);
    if (!disk) return;
    const auto path = disk->path() / "out.bin";
    WriteBehindFile file(path, 1);
    std::optional<FileError> failure;
    // Up to 10,000,000 bytes are offered to a disk of 1,000,000. Writing happens behind the call,
    // so the chunk that does not fit is reported by a later append.
    for (int n = 0; n < 100 && !failure; ++n) {
        try {
            file.append(chunk(100'000, std::uint8_t(n)));
        } catch (const FileError& error) {
            failure = error;
        }
    }
    // An error that follows the last append can only come out of close.
    if (!failure) {
        try {
            file.close();
        } catch (const FileError& error) {
            failure = error;
        }
    }
    ASSERT_TRUE(failure) << "the disk never filled";
    EXPECT_EQ(failure->errorNumber(), ENOSPC);
    EXPECT_THROW(file.close(), FileError) << "a failed file stays failed";
    // Eight whole chunks must have survived; the margin below the disk's size allows for what the
    // file system uses and for the chunk that failed.
    EXPECT_GE(std::filesystem::file_size(path), 800'000u);
}

TEST(WriteBehindFileTest, AStalledDiskEndsTheWaitsAtTheirDeadlinesAndThenCatchesUp) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::ext4, 64'000'000);
    if (!disk) return;
    const auto path = disk->path() / "out.bin";
    WriteBehindFile file(path, 1);
    disk->freeze();
    // Works out a new deadline at each call, so that every wait gets its own 200 ms.
    const auto soon = [] {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    };
    // The first chunk is taken by the writer and stalls there; the second finds no room.
    EXPECT_TRUE(file.append(chunk(4096, 1), soon()));
    // The room is one chunk, and the one stuck in the writer still counts against it.
    EXPECT_FALSE(file.append(chunk(4096, 2), soon()));
    // Running out of time is answered with false and does not fail the file: the close without a
    // deadline below completes it after the thaw.
    EXPECT_FALSE(file.close(soon()));
    disk->thaw();
    file.close();
    EXPECT_EQ(contentOf(path), chunk(4096, 1)) << "the refused chunk was never written";
}

}  // namespace
}  // namespace quelvo
