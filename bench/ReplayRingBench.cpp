// The replay ring's cost beside ffmpeg's libx264 at the same settings, on the same BGRA frames:
//   ffmpeg -f rawvideo -pix_fmt bgra -s 1280x720 -r 30 -i - -c:v libx264 -preset veryfast
//          -tune zerolatency -threads 4 -b:v 10M -g 1 -bf 0 -f null -
// "ring_cpu_ms_per_tick_median" and "_p99": CPU (getrusage, every thread of this process) of
// one tick through the ring: BGRA→I420 and the all-intra encode; "ring_cores" is its CPU per
// program second, which is what the program needs beyond its run without the ring. Beside it
// "handover_us_p99": how long the media queue's `append` takes (a slot tried and the frame
// posted) with the capture queue on its own thread at 30 Hz, in wall time (which on a loaded
// machine includes being preempted by the capture thread it wakes) and in the calling thread's
// own CPU time; and "request_to_movie_ms": from a
// 10-second request to its finished movie and description, the two seconds after the request
// counted in program time.

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "peers/ResourceUsage.hpp"
#include "peers/SyntheticProgram.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/SerialQueue.hpp"
#include "replays/ReplayBuffer.hpp"

namespace quelvo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t ticks = 600;
constexpr std::size_t distinctFrames = 60;

const std::vector<FrameRef>& frames() {
    static const std::vector<FrameRef> made = [] {
        peers::SyntheticProgram program;
        std::vector<FrameRef> out;
        for (std::size_t tick = 0; tick < distinctFrames; ++tick) {
            out.push_back(program.frame(std::int64_t(tick)));
        }
        return out;
    }();
    return made;
}

const FrameRef& frameAt(std::int64_t tick) {
    return frames()[std::size_t(tick) % distinctFrames];
}

double cpuSeconds(int who) {
    return peers::ResourceUsage::of(who).cpuSeconds;
}

double threadMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

struct Ring {
    std::shared_ptr<ManualExecutor> capture = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualExecutor> exports = std::make_shared<ManualExecutor>();
    ReplayBuffer buffer{capture, exports};
    ReplayStatus last;

    Ring() {
        buffer.setOnStatus([this](ReplayStatus status) { last = std::move(status); });
        buffer.reset(true);
        capture->runUntilIdle();
    }
    void feed(std::int64_t tick) {
        buffer.append(frameAt(tick), tick);
        capture->runUntilIdle();
    }
};

std::vector<double> ringSecondsPerTick() {
    Ring ring;
    std::vector<double> costs;
    for (std::int64_t tick = 0; tick < ticks; ++tick) {
        const double before = cpuSeconds(RUSAGE_SELF);
        ring.feed(tick);
        costs.push_back(cpuSeconds(RUSAGE_SELF) - before);
    }
    return costs;
}

double ffmpegSecondsPerTick() {
    const double start = cpuSeconds(RUSAGE_CHILDREN);
    FILE* ffmpeg = ::popen(
        "ffmpeg -v error -f rawvideo -pix_fmt bgra -s 1280x720 -r 30 -i - -c:v libx264 "
        "-preset veryfast -tune zerolatency -threads 4 -b:v 10M -g 1 -bf 0 -f null -",
        "w");
    if (ffmpeg == nullptr) throw std::runtime_error("ffmpeg cannot be started");
    for (std::int64_t tick = 0; tick < ticks; ++tick) {
        const FrameRef& frame = frameAt(tick);
        for (std::int32_t y = 0; y < frame->height(); ++y) {
            std::fwrite(frame->row(y).data(), 1, std::size_t(frame->width()) * 4, ffmpeg);
        }
    }
    if (::pclose(ffmpeg) != 0) throw std::runtime_error("ffmpeg failed");
    return (cpuSeconds(RUSAGE_CHILDREN) - start) / double(ticks);
}

void RingVersusFfmpeg(benchmark::State& state) {
    frames();
    std::vector<double> ring;
    double reference = 0;
    for (auto _ : state) {
        ring = ringSecondsPerTick();
        reference = ffmpegSecondsPerTick();
    }
    double total = 0;
    for (const double cost : ring) total += cost;
    const double perTick = total / double(ring.size());
    state.counters["ring_cpu_ms_per_tick_median"] = percentile(ring, 0.5) * 1000;
    state.counters["ring_cpu_ms_per_tick_p99"] = percentile(ring, 0.99) * 1000;
    state.counters["ring_cores"] = perTick * 30;
    state.counters["ffmpeg_cpu_ms_per_tick"] = reference * 1000;
    state.counters["ratio"] = perTick / reference;
}

void MediaQueueHandover(benchmark::State& state) {
    frames();
    std::vector<double> handovers;
    std::vector<double> handoverCpu;
    for (auto _ : state) {
        ReplayBuffer buffer{std::make_shared<SerialQueue>(ReplayBuffer::captureQueueLabel),
                            std::make_shared<SerialQueue>(ReplayBuffer::exportQueueLabel)};
        buffer.reset(true);
        auto next = Clock::now();
        for (std::int64_t tick = 0; tick < 300; ++tick) {
            next += std::chrono::nanoseconds(33'333'333);
            std::this_thread::sleep_until(next);
            const auto start = Clock::now();
            const double cpuStart = threadMicroseconds();
            buffer.append(frameAt(tick), tick);
            handoverCpu.push_back(threadMicroseconds() - cpuStart);
            handovers.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    state.counters["handover_us_median"] = percentile(handovers, 0.5);
    state.counters["handover_us_p99"] = percentile(handovers, 0.99);
    state.counters["handover_cpu_us_median"] = percentile(handoverCpu, 0.5);
    state.counters["handover_cpu_us_p99"] = percentile(handoverCpu, 0.99);
}

void RequestToMovie(benchmark::State& state) {
    frames();
    double saving = 0;
    for (auto _ : state) {
        peers::TemporaryFolder folder;
        Ring ring;
        for (std::int64_t tick = 0; tick <= 240; ++tick) ring.feed(tick);
        ring.buffer.capture(240, folder.path(),
                            {ReplayOptions::Duration::ten, ReplayOptions::Speed::full});
        ring.capture->runUntilIdle();
        // The two seconds after the request pass in program time, not here.
        for (std::int64_t tick = 241; tick <= 300; ++tick) ring.feed(tick);
        const auto start = Clock::now();
        ring.exports->runUntilIdle();
        ring.capture->runUntilIdle();
        saving = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!ring.last.clipURL) throw std::runtime_error("no replay movie");
    }
    state.counters["save_ms"] = saving;
    state.counters["request_to_movie_ms"] = 2000 + saving;
}

BENCHMARK(RingVersusFfmpeg)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MediaQueueHandover)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RequestToMovie)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
