// One program tick of the renderer on one core: a 1920x1080 camera letterboxed into the frame,
// a 1920x1080 picture-in-picture, the sportsTV scoreboard and a two-line banner laid over the
// result. Reported per tick in milliseconds ("median_ms", "p99_ms") beside its peer, libavfilter
// making the same frame from the same pictures on the same core (both scaled with an area
// filter, the inset, the board and the banner overlaid), and beside the floor, one memcpy of a
// 1280x720 frame. The goal: a 99th percentile at or below the peer's of the same run
// ("peer_p99_ms"), and within the 33.3 ms tick either way. The camera scalers that were measured
// for the letterbox follow: ours for pictures and for graphics, libyuv's filters and
// libswscale.
#include <benchmark/benchmark.h>
#include <libyuv/scale_argb.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <fmt/format.h>

#include "graphics/FrameCompositor.hpp"
#include "graphics/FrameGeometry.hpp"
#include "graphics/ProgramRenderer.hpp"
#include "media/FramePool.hpp"

namespace quelvo {
namespace {

constexpr double tickMilliseconds = 1000.0 / 30;
// The peer's 99th percentile, measured first in the same run.
double peerP99Milliseconds = 0;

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

// The renderer with the tick's still graphics: the sportsTV board and a two-line banner.
void drawGraphics(ProgramRenderer& renderer) {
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
}

void BM_ProgramTick(benchmark::State& state) {
    pinToOneCore();
    ProgramRenderer renderer;
    drawGraphics(renderer);
    const FrameRef camera = cameraFrame(1);
    const FrameRef secondary = cameraFrame(2);
    const PictureInPicture pip{true, PiPCorner::topRight};
    std::int64_t tick = 0;
    timeEachIteration(state, [&] {
        const FrameRef composed = renderer.render(camera, tick++, false, secondary, pip);
        benchmark::DoNotOptimize(renderer.renderBanner(composed));
    });
    state.counters["peer_p99_ms"] = peerP99Milliseconds;
    state.counters["tick_ms"] = tickMilliseconds;
}

// A BGRA frame of libavfilter's holding a copy of `pixels`.
AVFrame* copiedFrame(const ProgramFrame& pixels) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = pixels.width();
    frame->height = pixels.height();
    if (av_frame_get_buffer(frame, 64) < 0) throw std::runtime_error("no frame buffer");
    for (int y = 0; y < pixels.height(); ++y) {
        std::memcpy(frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], pixels.row(y).data(),
                    std::size_t(pixels.width()) * 4);
    }
    return frame;
}

// The peer: libavfilter on one thread composing the same frame from the same two camera
// pictures and the renderer's own board and banner images, each placed where the renderer
// places it.
void BM_ProgramTickPeer(benchmark::State& state) {
    pinToOneCore();
    ProgramRenderer renderer;
    drawGraphics(renderer);
    const StillImage& board = *renderer.overlay();
    const StillImage& banner = *renderer.bannerImage();
    const Rect inset = PictureInPicture{true, PiPCorner::topRight}.rect(
        true, ScoreboardPlacement::bottomCenter, ScoreboardStyle::sportsTV, std::nullopt);
    const FrameGeometry::PixelRect box = FrameGeometry::pixels(inset);
    const auto source = [](const char* name, int width, int height) {
        return fmt::format("buffer@{0}=video_size={1}x{2}:pix_fmt=bgra:time_base=1/30[{0}];", name,
                           width, height);
    };
    const std::string description =
        source("camera", 1920, 1080) + source("inset", 1920, 1080) +
        source("board", board.pixels().width(), board.pixels().height()) +
        source("banner", banner.pixels().width(), banner.pixels().height()) +
        fmt::format(
            "[camera]scale=1280:720:flags=area[base];[inset]scale={}:{}:flags=area[small];"
            "[base][small]overlay={}:{}:format=auto[a];[a][board]overlay={}:{}:format=auto[b];"
            "[b][banner]overlay={}:{}:format=auto,buffersink@out",
            box.width, box.height, box.x, box.y, board.painted().x, board.painted().y,
            banner.painted().x, banner.painted().y);
    AVFilterGraph* graph = avfilter_graph_alloc();
    graph->nb_threads = 1;
    AVFilterInOut* inputs = nullptr;
    AVFilterInOut* outputs = nullptr;
    if (avfilter_graph_parse2(graph, description.c_str(), &inputs, &outputs) < 0 ||
        avfilter_graph_config(graph, nullptr) < 0) {
        state.SkipWithError("libavfilter refused the graph");
        avfilter_graph_free(&graph);
        return;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    const auto filter = [&](const char* name) { return avfilter_graph_get_filter(graph, name); };
    const std::pair<AVFilterContext*, AVFrame*> sources[] = {
        {filter("buffer@camera"), copiedFrame(*cameraFrame(1))},
        {filter("buffer@inset"), copiedFrame(*cameraFrame(2))},
        {filter("buffer@board"), copiedFrame(board.pixels())},
        {filter("buffer@banner"), copiedFrame(banner.pixels())}};
    AVFilterContext* sink = filter("buffersink@out");
    AVFrame* composed = av_frame_alloc();
    std::int64_t tick = 0;
    std::int64_t made = 0;
    timeEachIteration(state, [&] {
        for (const auto& [input, picture] : sources) {
            picture->pts = tick;
            if (av_buffersrc_add_frame_flags(input, picture, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
                return;
        }
        ++tick;
        if (av_buffersink_get_frame(sink, composed) < 0) return;
        av_frame_unref(composed);
        ++made;
    });
    if (made != tick || tick != std::int64_t(state.iterations())) {
        state.SkipWithError("libavfilter made fewer frames than it was given");
    }
    peerP99Milliseconds = state.counters["p99_ms"];
    for (auto [input, picture] : sources) av_frame_free(&picture);
    av_frame_free(&composed);
    avfilter_graph_free(&graph);
}
// Before the program's tick, which prints its figure.
BENCHMARK(BM_ProgramTickPeer)->Iterations(2000)->Unit(benchmark::kMillisecond);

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
