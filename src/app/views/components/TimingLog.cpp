/*
 * Appends timing lines to the file that QUELVO_TIMING_LOG names. The other functions rest on
 * logFile(), which opens that file once and yields null when logging is off, so each entry point
 * checks enabled() before anything is written. mark() flushes its line at once, while the poll
 * function that watchMainLoop() installs leaves its lines in the buffer for about a second. The
 * two poll times are plain globals without a lock, used only inside timedPoll().
 */
#include "views/components/TimingLog.hpp"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace quelvo::TimingLog {

namespace {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Buffered: a line per main-loop iteration must cost the loop next to nothing.
std::FILE* logFile() {
    // The variable is read at the first call only, so a later change to it has no effect. An unset
    // or empty variable, or a file that cannot be opened, leaves null for the rest of the process.
    static std::FILE* file = [] {
        const char* path = std::getenv("QUELVO_TIMING_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

// Needs an open log: fprintf has no check for a null file here.
void write(double at, const char* event, const std::string& detail) {
    std::fprintf(logFile(), "%.6f %s%s%s\n", at, event, detail.empty() ? "" : " ", detail.c_str());
}

double lastWake = 0;
double lastFlush = 0;

// Busy time is from one poll's return to the next poll's start.
gint timedPoll(GPollFD* descriptors, guint count, gint timeout) {
    const double asleep = monotonicSeconds();
    // Before the first poll lastWake is 0 and there is no busy time to report. After a wake at
    // 10.000 s and a new poll at 10.004 s the line reads "loop 4.000000".
    if (lastWake > 0) write(asleep, "loop", std::to_string((asleep - lastWake) * 1000));
    if (asleep - lastFlush >= 1) {
        write(asleep, "cpu", std::to_string(cpuSeconds()));
        std::fflush(logFile());
        lastFlush = asleep;
    }
    const gint ready = g_poll(descriptors, count, timeout);
    lastWake = monotonicSeconds();
    return ready;
}

}  // namespace

bool enabled() {
    return logFile() != nullptr;
}

void mark(const std::string& event) {
    if (!enabled()) return;
    write(monotonicSeconds(), event.c_str(), {});
    std::fflush(logFile());
}

void watchMainLoop() {
    if (enabled()) g_main_context_set_poll_func(nullptr, &timedPoll);
}

void firstFrameAfterPaint(Gtk::Widget& monitor) {
    static bool marked = false;
    if (marked || !enabled()) return;
    // Set before the paint comes, so a second call in between connects no second handler.
    marked = true;
    // gtkmm has no after-paint signal. The size is the one the paint gave the monitor.
    g_signal_connect(monitor.get_frame_clock()->gobj(), "after-paint",
                     G_CALLBACK(+[](GdkFrameClock* clock, gpointer widget) {
                         // Widget sizes are logical pixels: 960x540 at scale 2 is marked as
                         // 1920x1080.
                         auto* painted = static_cast<Gtk::Widget*>(widget);
                         const int scale = painted->get_scale_factor();
                         mark("first-frame " + std::to_string(painted->get_width() * scale) + "x" +
                              std::to_string(painted->get_height() * scale));
                         // The handler is found by its data pointer, the monitor, and removed
                         // after its first run, or it would mark every later paint.
                         g_signal_handlers_disconnect_matched(clock, G_SIGNAL_MATCH_DATA, 0, 0,
                                                              nullptr, nullptr, widget);
                     }),
                     &monitor);
}

}  // namespace quelvo::TimingLog
