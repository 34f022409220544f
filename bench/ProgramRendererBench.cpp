// One program tick of the renderer on one core: a 1920x1080 camera letterboxed into the frame,
// a 1920x1080 picture-in-picture, the sportsTV scoreboard and a two-line banner laid over the
// result. Reported per tick in milliseconds ("median_ms", "p99_ms") beside the floor, one
// memcpy of a 1280x720 frame, and the target: a 99th percentile under 8 ms, a quarter of the
// 33.3 ms tick, since three H.264 encoders share the machine. The camera scalers that were
// measured for the letterbox follow: ours for pictures and for graphics, libyuv's filters and
// libswscale.
#include <benchmark/benchmark.h>
#include <libyuv/scale_argb.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "graphics/FrameCompositor.hpp"
#include "graphics/ProgramRenderer.hpp"
#include "media/FramePool.hpp"

namespace quelvo {
namespace {

constexpr double targetP99Milliseconds = 8;

void pinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set)) continue;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
        return;
    }
}

// A picture with detail in it, so that nothing takes a flat-colour shortcut.
std::shared_ptr<ProgramFrame> cameraFrame(std::uint32_t seed) {
    auto frame = std::make_shared<ProgramFrame>(1920, 1080);
    for (int y = 0; y < frame->height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y).data());
        for (int x = 0; x < frame->width(); ++x) {
            row[x] = 0xff000000u | ((std::uint32_t(x * y) * 2654435761u + seed) & 0xffffff);
        }
    }
    return frame;
}

void reportPercentiles(benchmark::State& state, const char* name,
                       std::vector<double>& milliseconds) {
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters[std::string(name) + "median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters[std::string(name) + "p99_ms"] = milliseconds[milliseconds.size() * 99 / 100];
}

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall time per iteration, and the thread's own CPU time, which a busy machine's preemptions
// leave out.
template <class Work>
void timeEachIteration(benchmark::State& state, Work work) {
    std::vector<double> milliseconds;
    std::vector<double> cpuMilliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMilliseconds();
        work();
        cpuMilliseconds.push_back(threadCpuMilliseconds() - cpuStart);
        const auto end = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    reportPercentiles(state, "", milliseconds);
    reportPercentiles(state, "cpu_", cpuMilliseconds);
}

void BM_ProgramTick(benchmark::State& state) {
    pinToOneCore();
    ProgramRenderer renderer;
    Scoreboard score;
    score.style = ScoreboardStyle::sportsTV;
    score.home = "Central Valley High";
    score.away = "North Ridge";
    score.homeScore = 42;
    score.awayScore = 38;
    score.controllerClock = "04:32";
    score.stage = "Q4";
    renderer.update(ScoreboardPlacement::bottomCenter);
    renderer.update(score);
    BroadcastBanner banner;
    banner.visible = true;
    banner.position = BroadcastBanner::Position::top;
    banner.line1 = "Senior Night at Central Valley";
    banner.line2 = "Thank you to our seniors and their families";
    renderer.update(banner);
    const FrameRef camera = cameraFrame(1);
    const FrameRef secondary = cameraFrame(2);
    const PictureInPicture pip{true, PiPCorner::topRight};
    std::int64_t tick = 0;
    timeEachIteration(state, [&] {
        const FrameRef composed = renderer.render(camera, tick++, false, secondary, pip);
        benchmark::DoNotOptimize(renderer.renderBanner(composed));
    });
    state.counters["target_p99_ms"] = targetP99Milliseconds;
}
BENCHMARK(BM_ProgramTick)->Iterations(2000)->Unit(benchmark::kMillisecond);

// The floor: one copy of a program frame.
void BM_FrameCopyFloor(benchmark::State& state) {
    pinToOneCore();
    FramePool pool;
    const std::shared_ptr<ProgramFrame> source = pool.make();
    std::memset(source->bytes().data(), 0x5a, source->bytes().size());
    timeEachIteration(state, [&] {
        const std::shared_ptr<ProgramFrame> target = pool.make();
        std::memcpy(target->bytes().data(), source->bytes().data(), source->bytes().size());
        benchmark::DoNotOptimize(target->bytes().data());
    });
}
BENCHMARK(BM_FrameCopyFloor)->Iterations(2000)->Unit(benchmark::kMillisecond);

// What a change of score costs: the board painted again, between ticks.
void BM_ScoreboardRedraw(benchmark::State& state) {
    pinToOneCore();
    ProgramRenderer renderer;
    Scoreboard score;
    score.style = ScoreboardStyle::sportsTV;
    timeEachIteration(state, [&] {
        ++score.homeScore;
        renderer.update(score);
    });
}
BENCHMARK(BM_ScoreboardRedraw)->Iterations(200)->Unit(benchmark::kMillisecond);

// The tick's split: its two camera pictures, 1920x1080 letterboxed onto the whole frame and
// into the picture-in-picture's 320x180, with the scaler for pictures (libyuv's area filter,
// "picture") beside the exact one kept for graphics and pages (pixman bilinear, "exact").
// What the tick takes beyond the two is the overlay, the banner and the frame's fills.
void BM_CameraScale(benchmark::State& state) {
    pinToOneCore();
    const auto camera = cameraFrame(1);
    ProgramFrame frame(1280, 720);
    const bool picture = state.range(0) != 0;
    const FrameGeometry::PixelRect rect = state.range(1) != 0
                                              ? FrameGeometry::PixelRect{928, 508, 320, 180}
                                              : FrameGeometry::PixelRect{0, 0, 1280, 720};
    const auto scale = picture ? FrameCompositor::scalePicture : FrameCompositor::scale;
    timeEachIteration(state, [&] { scale(*camera, frame, rect); });
}
BENCHMARK(BM_CameraScale)
    ->ArgNames({"picture", "inset"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

// libyuv's filters lose up to two levels per channel, alpha included, on this library version.
void BM_CameraScaleLibyuv(benchmark::State& state) {
    pinToOneCore();
    const auto camera = cameraFrame(1);
    ProgramFrame frame(1280, 720);
    const auto filter = libyuv::FilterMode(state.range(0));
    timeEachIteration(state, [&] {
        libyuv::ARGBScale(reinterpret_cast<const std::uint8_t*>(camera->bytes().data()),
                          int(camera->bytesPerRow()), 1920, 1080,
                          reinterpret_cast<std::uint8_t*>(frame.bytes().data()),
                          int(frame.bytesPerRow()), 1280, 720, filter);
    });
}
BENCHMARK(BM_CameraScaleLibyuv)
    ->Arg(libyuv::kFilterLinear)
    ->Arg(libyuv::kFilterBilinear)
    ->Arg(libyuv::kFilterBox)
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

void BM_CameraScaleSwscale(benchmark::State& state) {
    pinToOneCore();
    const auto camera = cameraFrame(1);
    ProgramFrame frame(1280, 720);
    SwsContext* context = sws_getContext(1920, 1080, AV_PIX_FMT_BGRA, 1280, 720, AV_PIX_FMT_BGRA,
                                         int(state.range(0)), nullptr, nullptr, nullptr);
    const std::uint8_t* source[1] = {reinterpret_cast<const std::uint8_t*>(camera->bytes().data())};
    const int sourceStride[1] = {int(camera->bytesPerRow())};
    std::uint8_t* target[1] = {reinterpret_cast<std::uint8_t*>(frame.bytes().data())};
    const int targetStride[1] = {int(frame.bytesPerRow())};
    timeEachIteration(
        state, [&] { sws_scale(context, source, sourceStride, 0, 1080, target, targetStride); });
    sws_freeContext(context);
}
BENCHMARK(BM_CameraScaleSwscale)
    ->Arg(SWS_FAST_BILINEAR)
    ->Arg(SWS_BILINEAR)
    ->Arg(SWS_AREA)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
