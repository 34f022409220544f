/*
 * Drives the health journal through its real files: begin opens a folder's history and summary,
 * append queues samples, and finish writes the closing line. The journal works asynchronously, so
 * a test has to wait for flush or finish to complete before it reads files or counters. The
 * history gets a line for each sample taken in, while the summary is rewritten at longer
 * intervals. Later tests cover a blocked queue, a read-only disk, a full disk and a process killed
 * while writing, with the same rule throughout: what was written stays readable, and a failure is
 * reported once.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "healthhistory/BroadcastHealthJournal.hpp"
#include "peers/HealthJournalLines.hpp"
#include "peers/ScratchDisk.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using peers::healthJournalLines;

// Exactly noon in UTC, so the expected times are easy to derive: ending an hour later gives
// 13:00:00Z, ten minutes later 12:10:00Z.
const WallTime noon{std::chrono::seconds(1772366400)};
// A ceiling and not a delay: each wait ends as soon as its work is done, so a passing run doesn't
// pay for the large value.
constexpr auto generous = 60s;

BroadcastHealthSample sampleAt(double elapsed, std::int64_t droppedVideo = 0,
                               std::int64_t incident = 0) {
    BroadcastHealthSample sample;
    // The wall time drops the fraction that elapsedSeconds keeps: 39.9 gives noon plus 39 s here
    // and 39.9 there.
    sample.health.time = noon + std::chrono::seconds(static_cast<int>(elapsed));
    sample.health.droppedVideo = droppedVideo;
    sample.elapsedSeconds = elapsed;
    // The operations are optional and must exist before the incident number is set through them.
    sample.operations = QuelvoHealthOperations{};
    sample.operations->incidentSequence = incident;
    return sample;
}

BetaDiagnosticReport header() {
    BetaDiagnosticReport report;
    report.createdAt = noon;
    report.operatingSystem = "Debian GNU/Linux 12";
    return report;
}

// A journal whose failures are counted and whose free space the test sets.
struct JournalUnderTest {
    // Atomic because the journal's callbacks need not run on the test's thread. Both values are
    // declared before the journal, so they are destroyed after it and its callbacks never reach a
    // dead member.
    std::atomic<int> failures{0};
    std::atomic<std::int64_t> freeBytes{5'000'000};
    BroadcastHealthJournal journal{[this] { ++failures; },
                                   [this](const std::filesystem::path&) {
                                       return std::optional<std::int64_t>(freeBytes.load());
                                   }};

    // Waits until everything scheduled so far has run.
    void settle() {
        std::promise<void> done;
        journal.flush([&] { done.set_value(); });
        // A failed assertion leaves only this helper, not the test that called it, so later checks
        // still run after a timeout.
        ASSERT_EQ(done.get_future().wait_for(generous), std::future_status::ready);
    }
    // The state becomes both the kind of the closing line and the state in the summary. Returns
    // once the journal reports that it has finished.
    void finish(const std::string& state, WallTime at = noon + 1h) {
        std::promise<void> done;
        journal.finish(at, state, [&] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(generous), std::future_status::ready);
    }
};

// Reads the file anew on each call, so a check sees what is on disk at that moment and not what
// the journal holds in memory.
nlohmann::json summaryIn(const std::filesystem::path& folder) {
    return nlohmann::json::parse(
        AtomicFile::read(folder / BroadcastHealthJournal::summaryFile).value_or(""));
}

class BroadcastHealthJournalTest : public testing::Test {
  protected:
    // Declared before the journal so that the journal is destroyed first, while its folder still
    // exists.
    peers::TemporaryFolder folder;
    JournalUnderTest under;
    std::filesystem::path history() const { return folder.path() / "health-history.jsonl"; }
};

TEST_F(BroadcastHealthJournalTest, WritesStartSamplesAndClosingEachOnItsOwnLine) {
    under.journal.begin(folder.path(), header(), noon);
    under.journal.append(sampleAt(0, 4));
    // The incident number 1 turns this line's kind from "sample" into "incident".
    under.journal.append(sampleAt(5, 9, 1));
    under.finish("finished");

    // Exactly read and write for the owner: a bit for the group or for others fails the check.
    EXPECT_EQ(std::filesystem::status(history()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string text = folder.read("health-history.jsonl");
    ASSERT_EQ(text.back(), '\n');
    const auto lines = healthJournalLines(history());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["kind"], "start");
    EXPECT_EQ(lines[0]["metadata"]["operatingSystem"], "Debian GNU/Linux 12");
    EXPECT_EQ(lines[1]["kind"], "sample");
    EXPECT_EQ(lines[1]["freeDiskBytes"], 5'000'000);
    EXPECT_EQ(lines[2]["kind"], "incident");
    EXPECT_EQ(lines[3]["kind"], "finished");
    EXPECT_EQ(lines[3]["omittedSamples"], 0);

    const nlohmann::json summary = summaryIn(folder.path());
    EXPECT_EQ(summary["state"], "finished");
    EXPECT_EQ(summary["endedAt"], "2026-03-01T13:00:00Z");
    EXPECT_EQ(summary["sampleCount"], 2);
    // The first sample only sets the base, so its own 4 doesn't count: 9 - 4 = 5.
    EXPECT_EQ(summary["droppedVideoIncrease"], 5);
    EXPECT_EQ(summary["minFreeDiskBytes"], 5'000'000);
    EXPECT_EQ(under.failures, 0);
}

TEST_F(BroadcastHealthJournalTest, SummaryIsSavedByTheFirstSampleThenEveryThirtySeconds) {
    under.journal.begin(folder.path(), header(), noon);
    under.settle();
    EXPECT_EQ(summaryIn(folder.path())["sampleCount"], 0);
    // Until a sample arrives, the start time stands in for the last sample's time.
    EXPECT_EQ(summaryIn(folder.path())["lastSampleAt"], "2026-03-01T12:00:00Z");

    struct Step {
        double elapsed;
        int savedCount;
    };
    // Saved at 10 (first), not at 39.9, at 40.0, not at 69.9.
    for (const Step step : {Step{10, 1}, Step{39.9, 1}, Step{40.0, 3}, Step{69.9, 3}}) {
        under.journal.append(sampleAt(step.elapsed));
        // Without this wait the summary could be read before the sample was handled. At 39.9 only
        // 29.9 s have passed since the save at 10, so the file still says 1; at 40.0 it catches up
        // with all three samples.
        under.settle();
        EXPECT_EQ(summaryIn(folder.path())["sampleCount"], step.savedCount) << step.elapsed;
    }
    // The start line and four samples: the summary's interval holds back no history lines.
    EXPECT_EQ(healthJournalLines(history()).size(), 5u);
}

TEST_F(BroadcastHealthJournalTest, AnExistingJournalIsNeverOpened) {
    folder.write("health-history.jsonl", "kept\n");
    under.journal.begin(folder.path(), header(), noon);
    under.journal.append(sampleAt(0));
    under.finish("finished");
    EXPECT_EQ(folder.read("health-history.jsonl"), "kept\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "health-summary.json"));
    // Only begin reports the failure. The append and finish that follow find no open journal and
    // add neither a failure nor a file.
    EXPECT_EQ(under.failures, 1);
    EXPECT_EQ(under.journal.pendingSamples(), 0);
}

TEST_F(BroadcastHealthJournalTest, ANewFolderClosesTheOldJournalFirst) {
    peers::TemporaryFolder next;
    under.journal.begin(folder.path(), header(), noon);
    under.journal.append(sampleAt(0));
    // Beginning while another journal is open closes that one as "recording_changed", with the new
    // start time as its end.
    under.journal.begin(next.path(), header(), noon + 10min);
    under.journal.append(sampleAt(1));
    // Also closes the journal in the second folder before that folder goes away, which happens
    // ahead of the fixture's own members.
    under.finish("app_quit");

    const auto old = healthJournalLines(history());
    ASSERT_EQ(old.size(), 3u);
    EXPECT_EQ(old[2]["kind"], "recording_changed");
    EXPECT_EQ(summaryIn(folder.path())["state"], "recording_changed");
    EXPECT_EQ(summaryIn(folder.path())["endedAt"], "2026-03-01T12:10:00Z");
    const auto fresh = healthJournalLines(next.path() / "health-history.jsonl");
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_EQ(fresh[0]["kind"], "start");
    EXPECT_EQ(fresh[2]["kind"], "app_quit");
    // The count starts afresh with the new journal; the sample in the first folder isn't carried
    // over.
    EXPECT_EQ(summaryIn(next.path())["sampleCount"], 1);
}

TEST_F(BroadcastHealthJournalTest, NothingOpenWritesNothingAndStillCompletes) {
    // Must complete even with no journal open, or the wait inside would run into its limit.
    under.finish("finished");
    under.journal.append(sampleAt(0));
    under.settle();
    EXPECT_EQ(under.failures, 0);
    EXPECT_EQ(under.journal.pendingSamples(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(BroadcastHealthJournalTest, MoreThanFifteenWaitingAreDroppedAndCounted) {
    // These locals stand before the journal, whose free-space reader refers to them, so they
    // outlive it.
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> asked{0};
    // A journal of the test's own, since its free-space reader must block on demand. It also
    // returns no value, which is why freeDiskBytes and minFreeDiskBytes are missing from the files
    // later on.
    BroadcastHealthJournal journal([] {},
                                   [&](const std::filesystem::path&) {
                                       ++asked;
                                       std::unique_lock guard(mutex);
                                       // Holds the first sample in the middle of its handling, so
                                       // the queue can't drain while the test fills it. Once open
                                       // is true, later reads pass straight through.
                                       released.wait(guard, [&] { return open; });
                                       return std::optional<std::int64_t>();
                                   });
    journal.begin(folder.path(), header(), noon);
    {
        // Begun before the samples come, so that its fresh count is the one they add to.
        std::promise<void> begun;
        journal.flush([&] { begun.set_value(); });
        ASSERT_EQ(begun.get_future().wait_for(generous), std::future_status::ready);
    }
    // Sixteen wait (the first held in the free-space read); the seventeenth is dropped.
    for (int i = 0; i < 17; ++i) journal.append(sampleAt(i));
    EXPECT_EQ(journal.pendingSamples(), 16);
    {
        // Changed under the mutex, so the reader can't test the flag, miss the notification and
        // then sleep for good.
        const std::lock_guard guard(mutex);
        open = true;
    }
    released.notify_all();
    // The first round drains the waiting samples. Only then is the sample at 40 added, since a
    // queue that was still full would drop it too.
    for (bool second : {false, true}) {
        if (second) journal.append(sampleAt(40));
        std::promise<void> done;
        journal.flush([&] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(generous), std::future_status::ready);
    }

    const auto lines = healthJournalLines(history());
    // The start line, the sixteen samples that waited, and the one at 40.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_FALSE(lines[1].contains("freeDiskBytes"));
    EXPECT_EQ(lines.back()["omittedSamples"], 1);
    EXPECT_EQ(lines.back()["sample"]["elapsedSeconds"], 40);
    // The sample at 40 is 30 s past the first save: the summary counts the drop.
    EXPECT_EQ(summaryIn(folder.path())["omittedSamples"], 1);
    EXPECT_FALSE(summaryIn(folder.path()).contains("minFreeDiskBytes"));
    EXPECT_EQ(journal.pendingSamples(), 0);
}

// The scratch disk as given, or read-only.
void remountReadOnly(const std::filesystem::path& mountPoint) {
    // For a remount the kernel goes by the mount point and the flags, so source and file system
    // type can stay null.
    ASSERT_EQ(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
}

TEST(BroadcastHealthJournalDiskTest, AReadOnlyFolderFailsOnceAndTheNextBeginWorks) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::tmpfs, 1'000'000);
    if (!disk) return;
    remountReadOnly(disk->path());
    JournalUnderTest under;
    under.journal.begin(disk->path(), header(), noon);
    under.journal.append(sampleAt(0));
    under.finish("finished");
    // One failure for the whole sequence: begin can't create its file, and the calls after it have
    // nothing open.
    EXPECT_EQ(under.failures, 1);

    peers::TemporaryFolder writable;
    under.journal.begin(writable.path(), header(), noon);
    under.finish("finished");
    EXPECT_EQ(under.failures, 1);
    // Start and closing line, with no sample between them. The failed begin has left the journal
    // usable.
    EXPECT_EQ(healthJournalLines(writable.path() / "health-history.jsonl").size(), 2u);
}

TEST(BroadcastHealthJournalDiskTest, AFullDiskClosesTheJournalAndKeepsWhatWasWritten) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::tmpfs, 256 * 1024);
    if (!disk) return;
    JournalUnderTest under;
    under.journal.begin(disk->path(), header(), noon);
    under.journal.append(sampleAt(0));
    // The start line, the first sample and its summary have to be on disk before the filler takes
    // the space.
    under.settle();
    {
        // Fill what is left, so that the next line cannot be written whole.
        std::ofstream filler(disk->path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Runs until a write fails, which on this small disk means that it is full. The file stays
        // in place after the stream closes, so the space stays taken.
        while (filler.write(block.data(), block.size())) {
        }
    }
    // Many samples, because the page already allocated to the history may still take a few lines
    // before a write fails.
    for (int i = 1; i <= 30; ++i) under.journal.append(sampleAt(i));
    under.finish("finished");
    EXPECT_EQ(under.failures, 1);
    EXPECT_EQ(under.journal.pendingSamples(), 0);
    const auto history = disk->path() / "health-history.jsonl";
    const auto read = peers::readHealthJournal(history);
    EXPECT_EQ(read.tornLines, 0u) << "a line was left torn";
    const auto& lines = read.entries;
    // How many of the later lines still fit isn't fixed, but the start line and the first sample
    // were written before the disk filled up.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "start");
    // The summary saved with the first sample is still there and still parses.
    EXPECT_EQ(summaryIn(disk->path())["sampleCount"], 1);
}

// The parent forks with no thread of its own running (no journal of the fixture), so the child
// may start threads and allocate.
TEST(BroadcastHealthJournalKillTest, KillDuringWritingLeavesEveryWrittenLineReadable) {
    peers::TemporaryFolder folder;
    const std::filesystem::path history = folder.path() / "health-history.jsonl";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A journal failure ends the child with a normal exit, which the parent tells apart from
        // the kill below.
        BroadcastHealthJournal journal([] { ::_exit(3); },
                                       [](const std::filesystem::path&) { return 1; });
        journal.begin(folder.path(), header(), noon);
        for (int i = 0;; ++i) {
            journal.append(sampleAt(i));
            // Gives the journal time to catch up before the queue reaches the limit at which
            // samples are dropped. Sample time moves on one second per turn, so summary saves fall
            // among the history lines too.
            if (journal.pendingSamples() > 8) std::this_thread::yield();
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + generous;
    // Waits for a sizeable history so that the kill lands in the midst of steady writing. The
    // deadline keeps a stuck child from hanging the test.
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(history) || std::filesystem::file_size(history) < 200'000)) {
        std::this_thread::yield();
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if the child left through its failure callback instead of being killed.
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto lines = healthJournalLines(history);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0]["kind"], "start");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // No closing line can appear, as the child never finishes its journal, and no incident, as
        // its samples carry number 0.
        EXPECT_EQ(lines[i]["kind"], "sample");
    }
}

}  // namespace
}  // namespace quelvo
