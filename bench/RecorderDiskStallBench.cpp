// What a segment change on a frozen disk and a recording's start cost the media queue. First, a
// disk that freezes for 600 ms across a segment change: the
// recorder fed at the frame clock's pace across the change to its second segment, beside the
// same run with the manifest also written on the media queue at the change (a synchronous
// atomic write of the same bytes, as the recorder once did). Per run: the longest tick (append
// and the queue's work, wall time), pictures dropped, and the media thread's CPU seconds from
// getrusage.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "outputs/ManifestWriter.hpp"
#include "outputs/SegmentRecorder.hpp"
#include "peers/ScratchFilesystem.hpp"
#include "peers/SyntheticProgram.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t segmentSeconds = 2;
constexpr std::int64_t changeTick = segmentSeconds * 30;
constexpr std::int64_t freezeTick = changeTick - 8;
constexpr std::int64_t lastTick = changeTick + 60;
constexpr auto freezeLength = 600ms;

double threadCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
    double longestTickMs = 0;
    std::int64_t dropped = 0;
    double mediaCpuSeconds = 0;
};

Run acrossAFrozenChange(peers::ScratchFilesystem& disk, bool manifestOnMediaQueue,
                        const std::vector<I420FrameRef>& pictures) {
    ManualExecutor queue;
    ManualWallClock clock{WallTime{std::chrono::seconds(1'798'225'200)}};
    const auto folder = disk.path() / (manifestOnMediaQueue ? "on-media-queue" : "handed-over");
    SegmentRecorder recorder(folder, queue, segmentSeconds, std::nullopt, clock);
    Run run;
    std::thread thaw;
    const double cpuBefore = threadCpuSeconds();
    auto next = std::chrono::steady_clock::now();
    for (std::int64_t tick = 0; tick <= lastTick; ++tick) {
        next += 33'333'333ns;
        std::this_thread::sleep_until(next);
        if (tick == freezeTick) {
            disk.freeze();
            thaw = std::thread([&disk] {
                std::this_thread::sleep_for(freezeLength);
                disk.thaw();
            });
        }
        const auto start = std::chrono::steady_clock::now();
        recorder.append(pictures[std::size_t(tick) % pictures.size()],
                        peers::SyntheticProgram::audio(tick), tick);
        if (manifestOnMediaQueue && tick == changeTick) {
            ManifestWriter::writeNow(folder / "manifest-on-media-queue.json",
                                     recorder.manifest().encoded());
        }
        queue.runUntilIdle();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        run.longestTickMs = std::max(run.longestTickMs, took.count());
    }
    run.mediaCpuSeconds = threadCpuSeconds() - cpuBefore;
    thaw.join();
    run.dropped = recorder.manifest().droppedVideoFrames;
    bool done = false;
    recorder.stop(std::nullopt, [&](RecordingResult) { done = true; });
    queue.runUntil([&] { return done; }, 60s);
    return run;
}

void BM_FrozenDiskAtASegmentChange(benchmark::State& state) {
    std::string refusal;
    auto disk = peers::ScratchFilesystem::ext4(256'000'000, refusal);
    if (!disk) {
        state.SkipWithError(refusal.c_str());
        return;
    }
    peers::SyntheticProgram program;
    std::vector<I420FrameRef> pictures;
    for (std::int64_t i = 0; i < 30; ++i) {
        pictures.push_back(I420Frame::fromBGRA(*program.frame(i)));
    }
    const bool manifestOnMediaQueue = state.range(0) != 0;
    Run run;
    for (auto _ : state) run = acrossAFrozenChange(*disk, manifestOnMediaQueue, pictures);
    state.SetLabel(manifestOnMediaQueue ? "manifest written on the media queue (peer)"
                                        : "manifest handed to the recorder's writer");
    state.counters["longest_tick_ms"] = run.longestTickMs;
    state.counters["dropped_pictures"] = double(run.dropped);
    state.counters["media_cpu_s"] = run.mediaCpuSeconds;
}
BENCHMARK(BM_FrozenDiskAtASegmentChange)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// One spinning thread per core for as long as it lives: a busy machine.
class BusyCores {
  public:
    BusyCores() {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyCores() {
        stop_ = true;
        for (auto& thread : threads_) thread.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Ten recording starts on a busy machine, each fed at the frame clock's pace for its first two
// seconds, beside the same starts where pictures that come while the encoders open count
// against the usual eight-picture queue (as they once did).
void BM_RecordingStarts(benchmark::State& state) {
    peers::SyntheticProgram program;
    std::vector<I420FrameRef> pictures;
    for (std::int64_t i = 0; i < 30; ++i) {
        pictures.push_back(I420Frame::fromBGRA(*program.frame(i)));
    }
    const bool openingHeldAgainstTheQueue = state.range(0) != 0;
    SegmentRecorderSettings settings;
    if (openingHeldAgainstTheQueue) {
        settings.writer.openingVideoQueueLimit = settings.writer.videoQueueLimit;
    }
    std::int64_t dropped = 0;
    int startsWithDrops = 0;
    const BusyCores busy;
    for (auto _ : state) {
        for (int start = 0; start < 10; ++start) {
            peers::TemporaryFolder folder;
            ManualExecutor queue;
            ManualWallClock clock{WallTime{std::chrono::seconds(1'798'225'200)}};
            SegmentRecorder recorder(folder.path() / "session", queue, 60, std::nullopt, clock,
                                     settings);
            auto next = std::chrono::steady_clock::now();
            for (std::int64_t tick = 0; tick < 60; ++tick) {
                next += 33'333'333ns;
                std::this_thread::sleep_until(next);
                recorder.append(pictures[std::size_t(tick) % pictures.size()],
                                peers::SyntheticProgram::audio(tick), tick);
                queue.runUntilIdle();
            }
            dropped += recorder.manifest().droppedVideoFrames;
            if (recorder.manifest().droppedVideoFrames > 0) ++startsWithDrops;
            bool done = false;
            recorder.stop(std::nullopt, [&](RecordingResult) { done = true; });
            queue.runUntil([&] { return done; }, 60s);
        }
    }
    state.SetLabel(openingHeldAgainstTheQueue ? "opening held against the queue (peer)"
                                              : "pictures wait while the encoders open");
    state.counters["starts_with_drops_of_10"] = startsWithDrops;
    state.counters["dropped_pictures"] = double(dropped);
}
BENCHMARK(BM_RecordingStarts)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quelvo
