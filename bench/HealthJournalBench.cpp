// The broadcast health journal on the caller's thread (the heartbeat's append: a lock and a
// hand-off to the journal's queue) beside the bare copy of the sample it hands over; and the
// latency of one synchronised line, from append to the line on disk, beside a plain write and
// fsync of the same bytes on the same file system. Wall-time percentiles per call; CPU seconds
// from getrusage.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "ExchangeFigures.hpp"
#include "healthhistory/BroadcastHealthEntry.hpp"
#include "healthhistory/BroadcastHealthJournal.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

const WallTime noon{std::chrono::seconds(1772366400)};

BroadcastHealthSample sampleAt(int n) {
    EngineStatus status;
    status.running = status.recording = true;
    for (CameraSignal& camera : status.cameras) camera.configured = camera.healthy = true;
    PublisherStatus publisher;
    publisher.state = "sending";
    return BroadcastHealthSample::take({.now = noon + std::chrono::seconds(5 * n),
                                        .elapsedSeconds = 5.0 * n,
                                        .status = status,
                                        .publisher = publisher,
                                        .scoreUpdates = {},
                                        .scoreboardTrace = std::nullopt,
                                        .power = {},
                                        .operations = {}});
}

// Waits until everything handed to the journal so far is written.
void settle(BroadcastHealthJournal& journal) {
    std::mutex mutex;
    std::condition_variable done;
    bool flushed = false;
    journal.flush([&] {
        const std::lock_guard guard(mutex);
        flushed = true;
        done.notify_all();
    });
    std::unique_lock guard(mutex);
    done.wait(guard, [&] { return flushed; });
}

void AppendOnTheCallersThread(benchmark::State& state) {
    for (auto _ : state) {
        peers::TemporaryFolder folder;
        BroadcastHealthJournal journal([] {});
        journal.begin(folder.path(), BetaDiagnosticReport{}, noon);
        settle(journal);
        const BroadcastHealthSample sample = sampleAt(1);
        // In batches of 8 with the journal caught up between them, so that every sample is
        // taken in and the waiting is never part of an append.
        bench::Figures ours;
        for (int batch = 0; batch < 64; ++batch) {
            const auto figures = bench::measure(8, RUSAGE_THREAD, [&] { journal.append(sample); });
            ours.milliseconds.insert(ours.milliseconds.end(), figures.milliseconds.begin(),
                                     figures.milliseconds.end());
            ours.cpuSeconds += figures.cpuSeconds;
            settle(journal);
        }
        const auto copy = bench::measure(512, RUSAGE_THREAD, [&] {
            BroadcastHealthSample copied = sample;
            benchmark::DoNotOptimize(copied);
        });
        settle(journal);
        state.counters["append_median_us"] = bench::percentile(ours.milliseconds, 0.5) * 1e3;
        state.counters["append_p99_us"] = bench::percentile(ours.milliseconds, 0.99) * 1e3;
        state.counters["append_cpu_us"] = ours.cpuSeconds / 512 * 1e6;
        state.counters["sample_copy_p99_us"] = bench::percentile(copy.milliseconds, 0.99) * 1e3;
        state.counters["sample_copy_cpu_us"] = copy.cpuSeconds / 512 * 1e6;
    }
}

void SynchronisedLine(benchmark::State& state) {
    for (auto _ : state) {
        peers::TemporaryFolder folder;
        BroadcastHealthJournal journal([] {});
        journal.begin(folder.path(), BetaDiagnosticReport{}, noon);
        settle(journal);
        int n = 0;
        const auto ours = bench::measure(200, RUSAGE_SELF, [&] {
            journal.append(sampleAt(++n));
            settle(journal);
        });
        const std::string line = BroadcastHealthEntry::sampled(sampleAt(1), 1, 0).line();
        const int fd = ::open((folder.path() / "plain.jsonl").c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const auto plain = bench::measure(200, RUSAGE_SELF, [&] {
            if (::write(fd, line.data(), line.size()) < 0) std::abort();
            ::fsync(fd);
        });
        ::close(fd);
        bench::report(state, "journal_line", ours);
        bench::report(state, "plain_write_fsync", plain);
        state.counters["line_bytes"] = double(line.size());
    }
}

BENCHMARK(AppendOnTheCallersThread)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SynchronisedLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
