/*
 * Times a repeated operation call by call and turns the samples into benchmark counters. The wall
 * time of a call is kept as its own sample, while CPU time is taken once around the whole run. The
 * reporting step sorts a copy of the samples for each percentile, so they stay in call order.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "peers/ResourceUsage.hpp"

namespace quelvo::bench {

using WallClockTime = std::chrono::steady_clock;

inline double cpuSeconds(int who) {
    return peers::ResourceUsage::of(who).cpuSeconds;
}

// Wall time of each exchange and the CPU that `cpuWho` (getrusage) spent on all of them.
struct Figures {
    std::vector<double> milliseconds;
    double cpuSeconds = 0;
};

inline double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    // Nearest rank on size - 1: 200 samples at 0.99 give 197.01 + 0.5, so index 197. The list must
    // hold at least one value, or size() - 1 wraps.
    const auto index = static_cast<std::size_t>(fraction * double(values.size() - 1) + 0.5);
    return values[index];
}

template <class Exchange>
Figures measure(int count, int cpuWho, Exchange exchange) {
    Figures figures;
    const double cpuBefore = cpuSeconds(cpuWho);
    for (int i = 0; i < count; ++i) {
        const auto start = WallClockTime::now();
        exchange();
        figures.milliseconds.push_back(
            std::chrono::duration<double, std::milli>(WallClockTime::now() - start).count());
    }
    figures.cpuSeconds = cpuSeconds(cpuWho) - cpuBefore;
    return figures;
}

inline void report(benchmark::State& state, const std::string& name, const Figures& figures) {
    const double count = double(figures.milliseconds.size());
    state.counters[name + "_median_ms"] = percentile(figures.milliseconds, 0.5);
    state.counters[name + "_p99_ms"] = percentile(figures.milliseconds, 0.99);
    state.counters[name + "_cpu_us_per_exchange"] = figures.cpuSeconds / count * 1e6;
}

}  // namespace quelvo::bench
