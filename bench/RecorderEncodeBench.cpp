// CPU cost per tick of the segment recorder (BGRA→I420, H.264 at 4 Mb/s, AAC, fragmented MOV
// to a file), beside ffmpeg's libx264 at the same preset ("veryfast") on the same BGRA frames:
//   ffmpeg -f rawvideo -pix_fmt bgra -s 1280x720 -r 30 -i - -c:v libx264 -preset veryfast
//          -b:v 4M -g 60 -bf 0 -f null -
// Both are measured in the same run in CPU seconds (getrusage: this process for the recorder,
// its reaped children for ffmpeg), so a loaded machine slows them without changing the figures
// much; "ratio" is recorder CPU / ffmpeg CPU per tick.

#include <benchmark/benchmark.h>

#include <stdio.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "outputs/SegmentRecorder.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/SyntheticProgram.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

constexpr std::int64_t ticks = 600;

const std::vector<FrameRef>& frames() {
    static const std::vector<FrameRef> made = [] {
        peers::SyntheticProgram program;
        std::vector<FrameRef> out;
        for (std::int64_t tick = 0; tick < ticks; ++tick) out.push_back(program.frame(tick));
        return out;
    }();
    return made;
}

double recorderSecondsPerTick() {
    peers::TemporaryFolder folder;
    ManualExecutor queue;
    SystemWallClock wall;
    SegmentRecorder recorder(folder.path() / "session", queue, 60, std::nullopt, wall);
    I420FramePool pool;
    const double start = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
    for (std::int64_t tick = 0; tick < ticks; ++tick) {
        while (!recorder.readyForMoreVideo())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        recorder.append(I420Frame::fromBGRA(*frames()[std::size_t(tick)], pool),
                        peers::SyntheticProgram::audio(tick), tick);
        queue.runUntilIdle();
    }
    bool stopped = false;
    recorder.stop(std::nullopt, [&](RecordingResult) { stopped = true; });
    if (!queue.runUntil([&] { return stopped; }, std::chrono::seconds(60))) {
        throw std::runtime_error("the recorder did not stop");
    }
    if (recorder.manifest().droppedVideoFrames != 0) throw std::runtime_error("frames dropped");
    return (peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - start) / double(ticks);
}

double ffmpegSecondsPerTick() {
    const double start = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds;
    FILE* ffmpeg = ::popen(
        "ffmpeg -v error -f rawvideo -pix_fmt bgra -s 1280x720 -r 30 -i - -c:v libx264 "
        "-preset veryfast -b:v 4M -g 60 -bf 0 -f null -",
        "w");
    if (ffmpeg == nullptr) throw std::runtime_error("ffmpeg cannot be started");
    for (const auto& frame : frames()) {
        for (std::int32_t y = 0; y < frame->height(); ++y) {
            const auto row = frame->row(y);
            std::fwrite(row.data(), 1, std::size_t(frame->width()) * 4, ffmpeg);
        }
    }
    if (::pclose(ffmpeg) != 0) throw std::runtime_error("ffmpeg failed");
    return (peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds - start) / double(ticks);
}

void RecorderVersusFfmpeg(benchmark::State& state) {
    frames();
    double recorder = 0;
    double reference = 0;
    for (auto _ : state) {
        recorder = recorderSecondsPerTick();
        reference = ffmpegSecondsPerTick();
        state.SetIterationTime(recorder * double(ticks));
    }
    state.counters["recorder_cpu_ms_per_tick"] = recorder * 1000;
    state.counters["ffmpeg_cpu_ms_per_tick"] = reference * 1000;
    state.counters["ratio"] = recorder / reference;
}

BENCHMARK(RecorderVersusFfmpeg)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
