// How soon `--demo` shows a moving program in the monitor: from launch to the first program
// frame drawn, with the application's main stages, beside the floor of a bare gtkmm window that
// opens and draws once, in the same run and under the same renderer: with GSK_RENDERER unset
// (each program's own choice), then GTK's GL and cairo renderers for both. Cold runs start with
// fresh settings and caches (GL shader caches included); warm runs reuse those of a run just
// before. Each figure is the median of the runs (run under a display:
// `scripts/with-test-session build/bench/StartupBench 5`).
//
//   StartupBench [runs]   (5 by default)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BareWindowPeer.hpp"
#include "TimedWindowRun.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::bench {
namespace {

const std::vector<std::string> stages = {"main",      "startup",       "window-shown", "parts",
                                         "workspace", "program-frame", "first-frame"};

// Seconds from launch to each stage of one run.
std::map<std::string, double> launch(const std::vector<std::string>& arguments,
                                     const std::filesystem::path& folder,
                                     const std::string& renderer) {
    TimedWindowRun run(arguments, folder, {rendererSetting(renderer)});
    run.waitFor("first-frame", 120);
    std::map<std::string, double> at;
    for (const TimingEvent& event : run.events()) {
        if (!at.count(event.name)) at[event.name] = event.at - run.launchedAt();
    }
    run.stop();
    return at;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Median seconds per stage over `runs` launches, each cold (a new folder) or warm (a folder a
// launch just used).
std::map<std::string, double> medians(const std::vector<std::string>& arguments, int runs,
                                      bool warm, const std::string& renderer) {
    std::map<std::string, std::vector<double>> samples;
    for (int run = 0; run < runs; ++run) {
        peers::TemporaryFolder folder;
        if (warm) launch(arguments, folder.path(), renderer);
        for (const auto& [stage, seconds] : launch(arguments, folder.path(), renderer)) {
            samples[stage].push_back(seconds);
        }
    }
    std::map<std::string, double> result;
    for (const auto& [stage, values] : samples) result[stage] = median(values);
    return result;
}

}  // namespace
}  // namespace quelvo::bench

int main(int argc, char** argv) {
    using namespace quelvo::bench;
    if (argc > 1 && std::string(argv[1]) == "--bare-window") return BareWindowPeer::run("");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const std::string renderer : {"", "gl", "cairo"}) {
        for (bool warm : {false, true}) {
            const auto ours = medians({QUELVO_APP_PROGRAM, "--demo"}, runs, warm, renderer);
            const auto floor = medians({"/proc/self/exe", "--bare-window"}, runs, warm, renderer);
            std::printf("%s, %s, median of %d runs, seconds from launch:\n",
                        rendererLabel(renderer).c_str(), warm ? "warm" : "cold", runs);
            std::printf("  application:");
            for (const std::string& stage : stages) {
                if (ours.count(stage)) std::printf(" %s %.3f", stage.c_str(), ours.at(stage));
            }
            std::printf("\n  bare window: main %.3f first-frame %.3f\n", floor.at("main"),
                        floor.at("first-frame"));
            std::printf("  first program frame %.3f s after the bare window's first frame\n",
                        ours.at("first-frame") - floor.at("first-frame"));
        }
    }
    return 0;
}
