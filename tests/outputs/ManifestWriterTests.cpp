/*
 * Checks the thread that writes the manifest: the name it runs under, and how it keeps trying a
 * version that failed. The outcome comes through a callback on that thread, so the tests wait for
 * it with a promise.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "outputs/ManifestWriter.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/ThreadName.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(ManifestWriter, ItsThreadHasANameOfItsOwnWhicheverThreadMadeIt) {
    peers::TemporaryFolder folder;
    std::promise<std::string> named;
    // Made on the media queue's thread, as the recorder's is.
    std::thread([&] {
        // On Linux a new thread takes over its maker's name, so a writer thread that did not name
        // itself would report this one.
        ThreadName::setForThisThread("quelvo.media");
        ManifestWriter writer(folder.path() / "session", "{}", nullptr);
        writer.write("{\"n\":1}", [&](std::optional<QuelvoError>) {
            named.set_value(ThreadName::ofThisThread());
        });
    }).join();
    EXPECT_EQ(named.get_future().get(), "quelvo.manifest");
}

TEST(ManifestWriter, AVersionThatFailsForAnyReasonIsTriedAgainUntilWritten) {
    peers::TemporaryFolder folder;
    const auto session = folder.path() / "session";
    ManifestWriter::Timing timing;
    // Short waits, so that retries fall inside the 200 ms sleep below.
    timing.firstRetry = 20ms;
    timing.longestRetry = 80ms;
    std::promise<std::optional<QuelvoError>> first;
    {
        ManifestWriter writer(session, "{}", nullptr, timing);
        // Neither a full disk nor the folder: a folder where the manifest goes.
        std::filesystem::remove(session / "manifest.json");
        std::filesystem::create_directory(session / "manifest.json");
        // A promise takes one value, so the callback has to come once, for the first attempt, and
        // not again for each retry.
        writer.write("{\"n\":2}",
                     [&](std::optional<QuelvoError> failure) { first.set_value(failure); });
        const std::optional<QuelvoError> failure = first.get_future().get();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(),
                  "Recording folder session could not be written: Is a directory.");
    }
    // Long after the writer went, the folder takes the version it still holds.
    std::this_thread::sleep_for(200ms);
    // With the empty folder out of the way a later retry can succeed, though the writer itself is
    // gone.
    std::filesystem::remove(session / "manifest.json");
    EXPECT_TRUE(
        eventually([&] { return AtomicFile::read(session / "manifest.json") == "{\"n\":2}"; }));
}

}  // namespace
}  // namespace quelvo
