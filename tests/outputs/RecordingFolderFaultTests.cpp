#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <thread>

#include "outputs/RecorderFixture.hpp"
#include "outputs/RecordingStorage.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/ReadOnlyFolder.hpp"

namespace quelvo::testing {
namespace {

using namespace std::chrono_literals;

const std::string sessionName = "Quelvo-2026-12-25T19-00-00Z-5A1E0C";

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(input)), {});
}

// Puts what stands at `replacement` where `folder` stands in one step, the folder going to
// `replacement`'s place: the recorder's watch, looking at any moment, never finds the place
// empty, as it would between a rename away and a making anew.
void exchange(const std::filesystem::path& replacement, const std::filesystem::path& folder) {
    if (::renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) !=
        0) {
        throw std::system_error(errno, std::generic_category(), "exchanging " + folder.string());
    }
}

std::int64_t framesIn(const std::filesystem::path& file) {
    return peers::MediaProbe::ofFile(file.string()).firstStream("video").readFrames;
}

// The recorder over real files in a recordings root of the test's own, whose session folder
// fails while it records.
class RecordingFolderFaultTest : public RecorderFixture {
  protected:
    const std::filesystem::path root = scratch / "Recordings";
    const std::filesystem::path session = root / sessionName;

    // Whether the manifest on disk lists `count` segments, all finalized.
    bool finalizedOnDisk(std::size_t count) {
        return eventually([&] {
            const auto segments = manifestOnDisk(session).segments;
            return segments.size() == count &&
                   std::all_of(segments.begin(), segments.end() - 1,
                               [](const auto& segment) { return segment.completed; });
        });
    }
};

TEST_F(RecordingFolderFaultTest, AFolderMadeReadOnlyEndsTheRecordingAndItsManifestIsMendedLater) {
    auto recorder = makeRecorder(session, 2);
    feed(*recorder, 0, 45);
    ASSERT_TRUE(segmentListed(*recorder, session));

    // Read-only across the change to the second segment, as a remounted drive is.
    auto readOnly = peers::ReadOnlyFolder::makeOrSkip(root);
    if (!readOnly) return;
    const std::optional<QuelvoError> failure = recordUntilRefused(*recorder, 45);
    ASSERT_TRUE(failure) << "the recording went on in a read-only folder";
    const std::string cause = failure->message();
    // The folder's watch or the next segment's file, whichever met it first, in the system's
    // words.
    EXPECT_TRUE(cause.starts_with("Recording folder " + sessionName) ||
                cause.starts_with("Recording file program-0002.mov"))
        << cause;
    EXPECT_TRUE(cause.ends_with(" could not be written: Read-only file system.")) << cause;

    const RecordingResult result = stop(*recorder, failure);
    EXPECT_EQ(messageOf(result.error(), ""), cause);
    EXPECT_EQ(manifestOnDisk(session).state, "recording");
    // Long enough that the waits between attempts reach their longest.
    std::this_thread::sleep_for(16s);
    EXPECT_EQ(manifestOnDisk(session).state, "recording");

    readOnly->end();
    ASSERT_TRUE(eventually([&] { return manifestOnDisk(session).state == "error"; }))
        << "the manifest still says the recording goes on";
    const RecordingManifest mended = manifestOnDisk(session);
    EXPECT_EQ(mended.encoded(), recorder->manifest().encoded());
    // The segment open when the folder turned read-only, finished in place, is whole and as
    // long as the manifest says.
    ASSERT_GE(mended.segments.size(), 1u);
    const auto& first = mended.segments[0];
    EXPECT_TRUE(first.completed);
    EXPECT_GE(first.durationSeconds, 1.5);
    // A busy encoder may have been handed a picture too many; the manifest counts what it
    // dropped.
    EXPECT_EQ(framesIn(session / first.file) + mended.droppedVideoFrames,
              std::lround(first.durationSeconds * 30));
}

TEST_F(RecordingFolderFaultTest, ARecordingIsRefusedAFolderItCannotWriteWithTheSystemsReason) {
    std::filesystem::create_directories(root);
    auto readOnly = peers::ReadOnlyFolder::makeOrSkip(root);
    if (!readOnly) return;
    try {
        makeRecorder(session);
        ADD_FAILURE() << "a recorder was made in a read-only folder";
    } catch (const QuelvoError& refusal) {
        EXPECT_EQ(refusal.message(),
                  "Recording folder " + sessionName + " could not be made: Read-only file system.");
    }
    EXPECT_FALSE(std::filesystem::exists(session));
}

TEST_F(RecordingFolderFaultTest,
       ARemovedFolderIsNoticedWithoutAWriteAndTheRecordingGoesOnInItsPlace) {
    auto recorder = makeRecorder(session);
    feed(*recorder, 0, 45);
    ASSERT_TRUE(segmentListed(*recorder, session));

    // Nothing is written meanwhile: the next manifest would come only at the segment's end, a
    // minute on.
    const auto removed = std::chrono::steady_clock::now();
    std::filesystem::remove_all(session);
    ASSERT_TRUE(eventually([&] { return !reported.empty(); })) << "the removal went unnoticed";
    RecordProperty(
        "secondsToNotice",
        std::to_string(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - removed).count()));
    EXPECT_EQ(reported, std::vector<std::string>{"Recording folder " + sessionName +
                                                 " was removed. Recording continues in a new "
                                                 "folder of that name."});
    EXPECT_TRUE(std::filesystem::is_directory(session));

    // The next tick opens the next segment there.
    feed(*recorder, 45, 90);
    ASSERT_TRUE(stop(*recorder).ok());
    const RecordingManifest manifest = manifestOnDisk(session);
    EXPECT_EQ(manifest.state, "complete");
    ASSERT_EQ(manifest.segments.size(), 2u);
    EXPECT_EQ(manifest.segments[0].file, "program-0001.mov");
    EXPECT_EQ(manifest.segments[0].error, "Removed with the recording folder");
    EXPECT_DOUBLE_EQ(manifest.segments[0].durationSeconds, 1.5);
    EXPECT_FALSE(std::filesystem::exists(session / "program-0001.mov"));
    EXPECT_EQ(manifest.segments[1].file, "program-0002.mov");
    EXPECT_TRUE(manifest.segments[1].completed);
    EXPECT_FALSE(manifest.segments[1].error);
    EXPECT_DOUBLE_EQ(manifest.segments[1].startSeconds, 1.5);
    EXPECT_EQ(framesIn(session / "program-0002.mov"), 90);

    // The storage sees a recording with a part missing, and keeps it.
    const auto stored = RecordingStorage::inventory(root);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].protectedReason, "Missing or unrecognized recording files — protected");
}

TEST_F(RecordingFolderFaultTest, AFolderThatIsNoLongerOneOrLosesItsPermissionsEndsTheRecording) {
    const std::filesystem::path moved = scratch / "moved";
    const std::filesystem::path elsewhere = scratch / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    const std::string notAFolder = "Recording folder " + sessionName + " is no longer a folder.";
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string message;
        bool permissions = false;
    };
    const Case cases[] = {
        {"becomes a file",
         [&] {
             std::ofstream(moved) << "not a folder";
             exchange(moved, session);
         },
         notAFolder},
        {"a link to elsewhere",
         [&] {
             std::filesystem::create_directory_symlink(elsewhere, moved);
             exchange(moved, session);
         },
         notAFolder},
        {"loses its permissions",
         [&] { std::filesystem::permissions(session, std::filesystem::perms(0555)); },
         "Recording folder " + sessionName + " could not be written: Permission denied.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        std::filesystem::remove_all(moved);
        reported.clear();
        // Root too is held to the folder's permission bits, on every thread of the recorder.
        std::optional<peers::HeldToPermissions> held;
        if (c.permissions) held.emplace();
        auto recorder = makeRecorder(session, 2);
        feed(*recorder, 0, 75);
        ASSERT_TRUE(finalizedOnDisk(2));
        // The open segment's file is made with its first bytes, which a busy encoder gives late.
        ASSERT_TRUE(eventually([&] {
            return std::filesystem::exists(session / "program-0002.mov");
        })) << "the open segment's file was never made";

        c.change();
        ASSERT_TRUE(eventually([&] { return !reported.empty(); })) << "the change went unnoticed";
        EXPECT_EQ(reported.front(), c.message);
        const std::optional<QuelvoError> refused = appendUntilRefused(*recorder, 75, 30);
        ASSERT_TRUE(refused) << "the recording went on";
        EXPECT_EQ(refused->message(), c.message);
        EXPECT_EQ(messageOf(stop(*recorder, refused).error(), ""), c.message);

        // What was recorded stays whole where it is, the open segment finished in place.
        const std::filesystem::path kept = c.permissions ? session : moved;
        EXPECT_EQ(framesIn(kept / "program-0001.mov"), 60);
        EXPECT_EQ(framesIn(kept / "program-0002.mov"), 15);
        if (c.permissions) {
            std::filesystem::permissions(session, std::filesystem::perms(0755));
            ASSERT_TRUE(eventually([&] { return manifestOnDisk(session).state == "error"; }))
                << "the manifest was not mended";
            EXPECT_TRUE(manifestOnDisk(session).segments[1].completed);
        } else {
            // Past the first attempt to write the final manifest again.
            std::this_thread::sleep_for(1500ms);
            EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "written through the link";
            if (std::filesystem::is_regular_file(session)) {
                EXPECT_EQ(contentOf(session), "not a folder");
            }
        }
    }
}

}  // namespace
}  // namespace quelvo::testing
