// One tick of a secondary camera's frame history: two frames arrive (a 60 Hz camera against the
// 30 Hz program) and the tick takes its inset frame. Reference: the 33.3 ms tick, of which this
// step should cost well under a microsecond, with the history never above 20 frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "graphics/PiPFrames.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {
namespace {

void PiPFramesTick(benchmark::State& state) {
    std::vector<FrameRef> frames;
    for (int i = 0; i < 8; ++i) frames.push_back(std::make_shared<const ProgramFrame>(16, 16));
    PiPFrames<FrameRef> history;
    double cameraTime = 0;
    double tickTime = 0;
    std::size_t index = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            history.append(frames[index++ % frames.size()], cameraTime);
            cameraTime += 1.0 / 60;
        }
        tickTime += 1.0 / 30;
        benchmark::DoNotOptimize(history.frame(tickTime - 0.15, tickTime, 1.0));
    }
    state.counters["frames held"] = static_cast<double>(history.frames().size());
}
BENCHMARK(PiPFramesTick);

}  // namespace
}  // namespace quelvo
