// What the application's window costs while idle in `--demo`, beside a bare gtkmm window that
// shows the same moving 1280x720 picture in a box of the monitor's size, in the same run and
// under the same renderer, for GTK's GL renderer (software GL under Xvfb) and its cairo renderer
// (run under a display: `scripts/with-test-session build/bench/WindowCostBench 20`). Each
// program runs in a process of its own with fresh settings; after its first program frame and a
// settling time, its own timing log gives the main loop's iteration times (p50, p99, the longest)
// and busy share, and the process's CPU seconds per second (getrusage).
//
//   WindowCostBench [seconds]   (20 by default)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "BareWindowPeer.hpp"
#include "TimedWindowRun.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::bench {
namespace {

constexpr double settling = 3;

struct Measured {
    LoopFigures figures;
    std::string monitor;
    double firstFrame = 0;
};

// Runs `arguments` until its first program frame, lets it settle, then measures it.
Measured measure(std::vector<std::string> arguments, const std::string& renderer, double seconds) {
    peers::TemporaryFolder folder;
    TimedWindowRun run(std::move(arguments), folder.path(), {"GSK_RENDERER=" + renderer});
    const TimingEvent first = run.waitFor("first-frame", 120);
    const double from = monotonicSeconds() + settling;
    std::this_thread::sleep_for(std::chrono::duration<double>(settling + seconds));
    Measured measured{run.loopBetween(from, from + seconds), first.detail,
                      first.at - run.launchedAt()};
    run.stop();
    return measured;
}

void print(const char* who, const Measured& m) {
    const LoopFigures& f = m.figures;
    std::printf(
        "  %-12s CPU %.3f s/s | loop busy %4.1f %% | iteration p50 %5.2f ms, p99 %6.2f "
        "ms, longest %6.2f ms (%zu iterations) | monitor %s, first frame at %.2f s\n",
        who, f.cpuPerSecond, 100 * f.busyShare, f.p50, f.p99, f.maximum, f.iterations,
        m.monitor.c_str(), m.firstFrame);
}

}  // namespace
}  // namespace quelvo::bench

int main(int argc, char** argv) {
    using namespace quelvo::bench;
    if (argc > 2 && std::string(argv[1]) == "--bare-window") return BareWindowPeer::run(argv[2]);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    for (const char* renderer : {"gl", "cairo"}) {
        const Measured ours = measure({QUELVO_APP_PROGRAM, "--demo"}, renderer, seconds);
        const Measured bare =
            measure({"/proc/self/exe", "--bare-window", ours.monitor}, renderer, seconds);
        std::printf("GSK_RENDERER=%s, %.0f s after %.0f s of settling:\n", renderer, seconds,
                    settling);
        print("application", ours);
        print("bare window", bare);
        std::printf("  CPU ratio %.2f\n", ours.figures.cpuPerSecond / bare.figures.cpuPerSecond);
    }
    return 0;
}
