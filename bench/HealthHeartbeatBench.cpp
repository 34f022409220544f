// The health heartbeat's work on the main executor per call (operations snapshot, diagnostic
// sample into the ring, the point handed to the school health reporter), beside the bare copy
// of the engine and publisher status the heartbeat starts from; and the health outbox writing
// and reading 400 entries, beside plain write+fsync and read of the same bytes (the file
// system's own cost). Wall-time percentiles per call; CPU seconds from getrusage.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ExchangeFigures.hpp"
#include "diagnostics/DiagnosticRing.hpp"
#include "diagnostics/HealthOperationsSnapshot.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/WorkerPool.hpp"
#include "schoolhealth/SchoolHealthReporter.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

const SystemTime noon{std::chrono::seconds(1772366400)};
// The parse results are dereferenced unchecked, so both literals must stay well formed.
const QuelvoOrganizationScope school{"Northfield",
                                     {QuelvoOrganizationBinding::Kind::schools,
                                      *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c")},
                                     *Url::parse("https://org.example.test")};

// Stands in for delivery: it finishes at once with false and sends nothing, so no network time
// enters the figures.
Task<bool> keep(QuelvoHealthOutbox::Item) {
    co_return false;
}

// The reporter is built from the executor, workers, clock and folder, so those are declared before
// it and destroyed after it.
struct Heartbeat {
    ManualExecutor main;
    WorkerPool workers{1, "quelvo.bench"};
    ManualWallClock wall{noon};
    peers::TemporaryFolder folder;
    EngineStatus status;
    PublisherStatus publisher;
    ScoreQueueHealth queue;
    HealthOperationsSnapshot snapshot;
    DiagnosticRing ring;
    SchoolHealthReporter reporter{
        {main, workers, wall, folder.path() / "HealthOutbox", nullptr, nullptr, "42", "x86_64",
         [](QuelvoHealthOutbox::Item item) { return keep(std::move(item)); }}};

    Heartbeat() {
        status.running = status.recording = true;
        snapshot.scoreRoute = ScoreUpdateDiagnostics::Route::publicScore;
        // Points into this same object, so a Heartbeat must stay where it was built and not be
        // copied or moved.
        snapshot.scoreQueueHealth = &queue;
        reporter.enabled = true;
        reporter.scopes = {school};
        reporter.begin(school, Uuid::random(), noon);
    }

    // One call: a heartbeat 5 s after the last.
    void beat(int n) {
        // Wall time and uptime are computed from n, not waited for: 2000 beats cover 10,000
        // simulated seconds in as long as the work takes. n has to rise from call to call to keep
        // the 5 s spacing.
        const SystemTime at = noon + std::chrono::seconds(5 * n);
        const Nanoseconds uptime = std::chrono::seconds(5 * n);
        const QuelvoHealthOperations operations = snapshot.operations(toSeconds(uptime));
        ring.appendSpaced(uptime, [&] {
            return DiagnosticSample::take(at, status, publisher, ScoreUpdateDiagnostics(),
                                          std::nullopt, operations);
        });
        QuelvoHealthPoint point(at);
        point.operations = operations;
        reporter.append(std::move(point));
        // Runs what the append left on the main executor inside the timed call, so that this work
        // counts towards the beat.
        main.runUntilIdle();
    }
};

// Measures 2000 beats, then 2000 status copies through the same loop, so both carry the same
// timing overhead. RUSAGE_THREAD leaves out CPU spent on the worker pool's thread.
void HeartbeatOnTheMainExecutor(benchmark::State& state) {
    for (auto _ : state) {
        Heartbeat heartbeat;
        int n = 0;
        const auto ours = bench::measure(2000, RUSAGE_THREAD, [&] { heartbeat.beat(++n); });
        const auto copy = bench::measure(2000, RUSAGE_THREAD, [&] {
            EngineStatus status = heartbeat.status;
            PublisherStatus publisher = heartbeat.publisher;
            // Without this the compiler could drop the unused copies and the loop would time
            // nothing.
            benchmark::DoNotOptimize(status);
            benchmark::DoNotOptimize(publisher);
        });
        // Lets pending writes finish before the reporter and its temporary folder are destroyed.
        // It comes after both measurements, so the wait is in neither.
        heartbeat.main.runUntil([&] { return heartbeat.reporter.pendingWrites() == 0; }, 60s);
        state.counters["heartbeat_median_us"] = bench::percentile(ours.milliseconds, 0.5) * 1e3;
        state.counters["heartbeat_p99_us"] = bench::percentile(ours.milliseconds, 0.99) * 1e3;
        // The divisor must match the count given to measure: 0.1 CPU seconds over 2000 beats is 50
        // us a beat.
        state.counters["heartbeat_cpu_us"] = ours.cpuSeconds / 2000 * 1e6;
        state.counters["status_copy_p99_us"] = bench::percentile(copy.milliseconds, 0.99) * 1e3;
        state.counters["status_copy_cpu_us"] = copy.cpuSeconds / 2000 * 1e6;
    }
}

// Builds a report of 12 points, 5 s apart, so the last lies 55 s after noon. Random ids and the
// sequence number keep the entries distinct.
QuelvoHealthOutbox::Item entry(int sequence) {
    std::vector<QuelvoHealthPoint> points;
    for (int i = 0; i < 12; ++i) {
        QuelvoHealthPoint point(noon + std::chrono::seconds(i * 5));
        point.operations = QuelvoHealthOperations();
        points.push_back(point);
    }
    QuelvoHealthReport report(Uuid::random(), Uuid::random(), sequence, noon, "running", "42",
                              "x86_64", std::move(points));
    return QuelvoHealthOutbox::Item(school.server, school.binding, std::move(report), noon);
}

// Writes and syncs one file per string, then reads them all back. The folder must exist and hold
// none of these names, because O_EXCL refuses an existing file.
void plainWriteAndRead(const std::filesystem::path& folder, const std::vector<std::string>& data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto path = folder / (std::to_string(i) + ".json");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Also catches a failed open, since writing to descriptor -1 fails.
        if (::write(fd, data[i].data(), data[i].size()) < 0) std::abort();
        ::fsync(fd);
        ::close(fd);
    }
    // One buffer and a single read call serve each file, so at most 20,001 bytes of an entry are
    // read back.
    std::string buffer(20'001, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto path = folder / (std::to_string(i) + ".json");
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
    }
}

// Builds the entries and their serialised bytes before the CPU clock starts, then times the outbox
// and the plain files one after the other.
void OutboxOf400Entries(benchmark::State& state) {
    for (auto _ : state) {
        ManualExecutor main;
        peers::TemporaryFolder folder;
        std::vector<QuelvoHealthOutbox::Item> items;
        std::vector<std::string> data;
        for (int i = 0; i < 400; ++i) {
            items.push_back(entry(i));
            data.push_back(items.back().data());
        }
        QuelvoHealthOutbox outbox(folder.path() / "HealthOutbox", 8'000'000);
        // RUSAGE_SELF covers all threads of the process, so outbox work counts whichever thread
        // does it.
        const double before = bench::cpuSeconds(RUSAGE_SELF);
        for (auto& item : items) {
            // The entries go in one at a time: the main executor runs until the callback sets the
            // flag. The flag is captured by reference, so it has to outlive that callback.
            bool done = false;
            spawn(main, outbox.enqueue(item), [&](Outcome<void>) { done = true; });
            main.runUntil([&] { return done; }, 60s);
        }
        std::size_t read = 0;
        spawn(main, outbox.pending(noon), [&](Outcome<std::vector<QuelvoHealthOutbox::Item>> o) {
            // A failed or empty read leaves 0, which the wait below cannot tell from an unfinished
            // one; it then runs towards its 60 s limit.
            read = o.ok() ? o.value().size() : 0;
        });
        main.runUntil([&] { return read > 0; }, 60s);
        const double ours = bench::cpuSeconds(RUSAGE_SELF) - before;
        std::filesystem::create_directory(folder.path() / "plain");
        const double plainBefore = bench::cpuSeconds(RUSAGE_SELF);
        plainWriteAndRead(folder.path() / "plain", data);
        // Plain assignment, so with three iterations the counters show the last one, not a sum or
        // a mean.
        state.counters["outbox_cpu_s"] = ours;
        state.counters["plain_files_cpu_s"] = bench::cpuSeconds(RUSAGE_SELF) - plainBefore;
        // Should equal the 400 entries written; a lower number means the CPU figure covers less
        // reading.
        state.counters["entries_read"] = double(read);
        state.counters["entry_bytes"] = double(data.front().size());
    }
}

// One iteration is enough, as the function repeats its work 2000 times itself.
BENCHMARK(HeartbeatOnTheMainExecutor)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OutboxOf400Entries)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
