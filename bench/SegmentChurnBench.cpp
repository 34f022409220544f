// Resident memory of a recording across many segment changes: each segment has its own writer,
// so memory that is not given back at a change shows as growth per segment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "outputs/SegmentRecorder.hpp"
#include "peers/SyntheticProgram.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

// Records `segments` one-second segments, feeding each tick once its encoder is ready.
void record(std::int64_t segments, std::vector<I420FrameRef>& pictures) {
    ManualExecutor queue;
    ManualWallClock clock{WallTime{std::chrono::seconds(1'798'225'200)}};
    peers::TemporaryFolder folder;
    SegmentRecorder recorder(folder.path() / "session", queue, 1, std::nullopt, clock);
    for (std::int64_t tick = 0; tick < segments * 30; ++tick) {
        while (!recorder.readyForMoreVideo())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        recorder.append(pictures[std::size_t(tick) % pictures.size()],
                        peers::SyntheticProgram::audio(tick), tick);
        queue.runUntilIdle();
        // The previous segment finalizes before the next change, as it does at real speed.
        if (tick % 30 == 29 && tick > 30) {
            const auto& segments = recorder.manifest().segments;
            queue.runUntil([&] { return segments[segments.size() - 2].completed; },
                           std::chrono::seconds(30));
        }
    }
    bool done = false;
    recorder.stop(std::nullopt, [&](RecordingResult) { done = true; });
    queue.runUntil([&] { return done; }, std::chrono::seconds(60));
}

void BM_RecordingSegmentChanges(benchmark::State& state) {
    peers::SyntheticProgram program;
    std::vector<I420FrameRef> pictures;
    for (std::int64_t i = 0; i < 30; ++i)
        pictures.push_back(I420Frame::fromBGRA(*program.frame(i)));
    const std::int64_t segments = state.range(0);
    record(2, pictures);  // warm up: the first encoders' lasting allocations
    const double before = residentMegabytes();
    for (auto _ : state) record(segments, pictures);
    state.counters["rss_before_mb"] = before;
    state.counters["rss_after_mb"] = residentMegabytes();
    state.counters["rss_growth_mb_per_segment"] =
        (residentMegabytes() - before) / double(segments * state.iterations());
}
BENCHMARK(BM_RecordingSegmentChanges)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quelvo
