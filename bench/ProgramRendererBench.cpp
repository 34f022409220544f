// One program tick of the renderer on one core: a 1920x1080 camera letterboxed into the frame,
// a 1920x1080 picture-in-picture, the sportsTV scoreboard and a two-line banner laid over the
// result. Reported per tick in milliseconds ("median_ms", "p99_ms") beside the floor, one
// memcpy of a 1280x720 frame, and the target: a 99th percentile under 8 ms, a quarter of the
// 33.3 ms tick, since three H.264 encoders share the machine. The camera scalers that were
// measured for the letterbox follow: ours (pixman bilinear), libyuv's filters and libswscale.
#include <benchmark/benchmark.h>
#include <libyuv/scale_argb.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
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

void reportPercentiles(benchmark::State& state, std::vector<double>& milliseconds) {
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p99_ms"] = milliseconds[milliseconds.size() * 99 / 100];
}

template <class Work>
void timeEachIteration(benchmark::State& state, Work work) {
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    reportPercentiles(state, milliseconds);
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

// 1920x1080 onto the whole frame with the scaler the renderer uses.
void BM_CameraScaleOurs(benchmark::State& state) {
    pinToOneCore();
    const auto camera = cameraFrame(1);
    ProgramFrame frame(1280, 720);
    timeEachIteration(state, [&] { FrameCompositor::scale(*camera, frame, {0, 0, 1280, 720}); });
}
BENCHMARK(BM_CameraScaleOurs)->Iterations(500)->Unit(benchmark::kMillisecond);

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
