// Decoder throughput on 1 MB of the serial stream: valid clock frames, frames with a wrong
// checksum, frames of another item, overlong runs and line noise. Reference: the line itself
// carries 1920 bytes per second at 19200 baud; the decoder must not allocate per byte.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "CountingAllocator.hpp"
#include "games/ClockSimulator.hpp"
#include "games/ControllerClockDecoder.hpp"

namespace quelvo {
namespace {

std::string mixedStream(std::size_t size) {
    ClockSimulator simulator;
    simulator.setRunning(true, 0);
    std::string stream;
    for (int i = 0; stream.size() < size; ++i) {
        const auto packet = simulator.packet(i * 0.1);
        std::string frame(packet->begin(), packet->end());
        switch (i % 8) {
            case 3:  // wrong checksum
                frame[frame.size() - 2] ^= 1;
                break;
            case 5:  // another item
                frame[14] = '1';
                break;
            case 6:  // noise between frames
                frame = "\x17 line noise \x02\x04" + frame;
                break;
            case 7:  // an overlong run, refused at its 4201st byte
                if (i % 64 == 7) frame = "\x16" + std::string(4300, '0') + frame;
                break;
        }
        stream += frame;
    }
    stream.resize(size);
    return stream;
}

void decodeMixedStream(benchmark::State& state) {
    const std::string stream = mixedStream(1 << 20);
    const ByteView bytes = asBytes(stream);
    ControllerClockDecoder decoder;
    std::size_t allocated = 0;
    for (auto _ : state) {
        const std::size_t before = bench::allocationCount.load(std::memory_order_relaxed);
        decoder.receive(bytes, 1);
        allocated += bench::allocationCount.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(decoder.validPackets());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["allocations_per_MB"] = benchmark::Counter(
        static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    state.counters["valid_per_MB"] =
        static_cast<double>(decoder.validPackets()) / static_cast<double>(state.iterations());
    state.counters["rejected_per_MB"] =
        static_cast<double>(decoder.rejectedPackets()) / static_cast<double>(state.iterations());
}
BENCHMARK(decodeMixedStream)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
