// The storage sheet's listing of a full recordings folder: 200 saved broadcasts of 120 segments
// each. Measures the listing's CPU time on its worker beside `du` walking the same tree (the
// reference: a bare walk that only reads sizes), and the longest gap of a 5 ms main-loop timer
// meanwhile, which shows whether the listing holds up the window.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <glib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "outputs/RecordingManifest.hpp"
#include "outputs/RecordingStorage.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// Together 24,000 segment files of 4096 bytes, about 98 MB, plus one manifest per session. The
// session count is also what the listing is checked against.
constexpr int sessions = 200;
constexpr int segmentsPerSession = 120;

// Builds one folder per session, Quelvo-000 to Quelvo-199, with start times an hour apart. The
// manifest is written after its segments have been added and its state set, so the file on disk
// describes the complete folder.
void fillRecordings(const peers::TemporaryFolder& root) {
    const SystemTime start{std::chrono::seconds(1'798'225'200)};
    for (int s = 0; s < sessions; ++s) {
        const std::string name = fmt::format("Quelvo-{:03d}", s);
        std::filesystem::create_directories(root.path() / name);
        auto manifest = RecordingManifest::begun(
            start + std::chrono::hours(s),
            RecordingManifest::GameIdentity{Uuid::random(), "48213", "Eagles vs Hawks", ""});
        for (int n = 1; n <= segmentsPerSession; ++n) {
            const std::string file = fmt::format("program-{:04d}.mov", n);
            // Segments follow one another without gaps: number 1 starts at 0 s, number 2 at 60 s
            // and number 120 at 7140 s. The stated 60 s is independent of the file's content,
            // which is filler.
            manifest.segments.push_back({file, double(n - 1) * 60, 60, true, std::nullopt});
            root.write(name + "/" + file, std::string(4096, 'v'));
        }
        manifest.state = "complete";
        root.write(name + "/manifest.json", manifest.encoded());
    }
}

// The CPU figure is that of the whole process, the timer's ticks included. The stall is the
// longest time between two ticks, so an undisturbed loop reads about 5 ms rather than 0.
struct Listing {
    double cpuSeconds = 0;
    double longestStallMs = 0;
};

// Lists on a worker while the main loop ticks every 5 ms, as the window's would.
Listing listWhileTheMainLoopRuns(const std::filesystem::path& root) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GLibMainExecutor main;
    WorkerPool workers(1);
    // `last` starts at construction, so a delay before the first tick counts as a gap as well.
    struct Ticks {
        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration longest{};
    } ticks;
    const guint timer = g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            auto& t = *static_cast<Ticks*>(data);
            const auto now = std::chrono::steady_clock::now();
            t.longest = std::max(t.longest, now - t.last);
            t.last = now;
            return G_SOURCE_CONTINUE;
        },
        &ticks);
    const double before = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
    std::size_t listed = 0;
    // The listing runs on the pool's single worker and its outcome comes back through the main
    // executor. The lambdas refer to locals of this function, which stay alive because the
    // function does not go on until the loop has been quit.
    runOn(
        workers, [&root] { return RecordingStorage::inventory(root); }, main,
        [&](Outcome<std::vector<StoredBroadcast>> outcome) {
            // A failed listing counts as zero entries, which the check after the loop turns into
            // an exception.
            listed = outcome.ok() ? outcome.value().size() : 0;
            g_main_loop_quit(loop);
        });
    g_main_loop_run(loop);
    const double cpu = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - before;
    // The timer holds a pointer to `ticks` on this stack, so it has to go before the function
    // returns. The count is checked after this cleanup, so throwing leaves neither the timer nor
    // the loop behind.
    g_source_remove(timer);
    g_main_loop_unref(loop);
    if (listed != sessions) throw std::runtime_error("the listing missed saved broadcasts");
    return {cpu, std::chrono::duration<double, std::milli>(ticks.longest).count()};
}

// RUSAGE_CHILDREN takes in a child once it has been waited for, so the second reading has to come
// after the run has finished. The difference leaves out children reaped earlier.
double duCpuSeconds(const std::filesystem::path& root) {
    const double before = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds;
    const auto outcome =
        peers::ChildProcess::run({"du", "-s", "--apparent-size", root.string()}, 60s);
    if (outcome.exit.code != 0) throw std::runtime_error("du failed");
    return peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds - before;
}

// The folder is filled once, before the timed loop. The counters are assigned, not summed, so they
// show the last iteration.
void StorageInventoryOfAFullFolder(benchmark::State& state) {
    peers::TemporaryFolder root;
    fillRecordings(root);
    for (auto _ : state) {
        const Listing listing = listWhileTheMainLoopRuns(root.path());
        state.counters["inventory_cpu_s"] = listing.cpuSeconds;
        state.counters["longest_main_loop_gap_ms"] = listing.longestStallMs;
        state.counters["du_cpu_s"] = duCpuSeconds(root.path());
    }
}

// The iteration time also includes the `du` run, so the listing is to be judged by its counters
// and not by the time column.
BENCHMARK(StorageInventoryOfAFullFolder)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
