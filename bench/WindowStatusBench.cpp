// The engine's status reports at 5 Hz with the whole main window built and shown and the program
// running (run under a display: `scripts/with-test-session build/bench/WindowStatusBench 50`).
// Each report changes the clock and the meters, as a running program's do. Prints the main
// thread's CPU per report (getrusage of the thread: the model's handling, the views' updates,
// layout and paint) beside its peer in the same run, the same reports through the model with no
// window; and the widget property notifications per report, with those that carried a value
// the property already held, which must be none.
//
//   WindowStatusBench [reports]   (50 by default)

#include <gtkmm.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/model/ModelHarness.hpp"
#include "app/views/WindowDoubles.hpp"
#include "views/workspace/QuelvoWorkspace.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double threadCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the GLib loop for `span` of real time, sleeping in it while nothing is due.
void runLoopFor(Clock::duration span) {
    const auto until = Clock::now() + span;
    bool over = false;
    auto timer = Glib::signal_timeout().connect(
        [&over] {
            over = true;
            return false;
        },
        unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()));
    while (!over && Clock::now() < until + 1s) g_main_context_iteration(nullptr, true);
    timer.disconnect();
}

struct Figures {
    double cpuPerReport = 0;
    double notificationsPerReport = 0;
    std::map<std::string, long> unchanged;
};

// `reports` status reports 200 ms apart; with `window`, the workspace shows them, and with
// `watched` every widget property is listened to.
Figures run(int reports, bool window, bool watched) {
    model_test::ModelHarness harness;
    QuelvoModel& model = harness.model();
    window_test::FakeFeeds feeds;
    std::unique_ptr<QuelvoWorkspace> workspace;
    std::unique_ptr<Gtk::Window> shown;
    // Goes before the widgets it listens to.
    auto watch = std::make_unique<window_test::PropertyWatch>();
    if (window) {
        workspace = std::make_unique<QuelvoWorkspace>(
            model, feeds.feeds(), window_test::replayPlayback(), *harness.wallClock,
            std::vector<std::filesystem::path>{QUELVO_SOURCE_DIR
                                               "/share/zorvanta-quelvo/icons/zorvanta-quelvo.png"});
        shown = std::make_unique<Gtk::Window>();
        shown->set_default_size(1240, 920);
        shown->set_child(*workspace);
        shown->present();
    }
    harness.runWithAppliedInputs();
    EngineStatus status = harness.healthyStatus();
    harness.engine->report(status);
    harness.main.advance(200ms);
    runLoopFor(1s);
    if (watched) watch->watch(*shown);

    const double before = threadCPUSeconds();
    for (int i = 0; i < reports; ++i) {
        status.elapsed += 0.2;
        const float swing = float(0.3 + 0.25 * std::sin(i * 0.7));
        status.level.inputPeak = swing;
        status.level.outputPeak = swing * 0.8f;
        status.ambientLevel.inputPeak = swing * 0.5f;
        status.ambientLevel.outputPeak = swing * 0.4f;
        harness.engine->report(status);
        harness.main.advance(200ms);
        runLoopFor(200ms);
    }
    Figures figures;
    figures.cpuPerReport = (threadCPUSeconds() - before) / reports;
    figures.notificationsPerReport = double(watch->notifications()) / reports;
    figures.unchanged = watch->unchanged();
    watch.reset();
    if (shown) {
        shown->unset_child();
        shown->destroy();
    }
    return figures;
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
    using namespace quelvo;
    const int reports = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    window_test::startGtk();
    const Figures peer = run(reports, false, false);
    const Figures ours = run(reports, true, false);
    // Listening to every property costs time of its own, so it has a run of its own.
    const Figures watched = run(reports, true, true);
    std::printf("reports: %d at 5 Hz\n", reports);
    std::printf("main-thread CPU per report, model alone (peer): %.3f ms\n",
                peer.cpuPerReport * 1e3);
    std::printf("main-thread CPU per report, whole window:       %.3f ms\n",
                ours.cpuPerReport * 1e3);
    std::printf("widget property notifications per report:       %.1f\n",
                watched.notificationsPerReport);
    long unchanged = 0;
    for (const auto& [property, count] : watched.unchanged) {
        std::printf("  set to the value it held: %s x%ld\n", property.c_str(), count);
        unchanged += count;
    }
    std::printf("notifications carrying an unchanged value:      %ld\n", unchanged);
    return unchanged == 0 ? 0 : 1;
}
