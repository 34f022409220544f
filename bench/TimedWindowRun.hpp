/*
 * Starts a window program as a child process and turns the timing log it writes into events and
 * figures. The constructor prepares the folder and environment, notes the launch time and starts
 * the child; after that the log file is the source of the events. Reading them parses the file
 * afresh on each call, and both waiting for an event and summing up a span build on that. Event
 * times are compared directly with this process's monotonic clock, so a stage's delay is its time
 * minus the launch time.
 */
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "peers/ChildProcess.hpp"

namespace quelvo::bench {

// CLOCK_MONOTONIC is shared by the processes of one machine and is not moved by setting the wall
// clock, so readings from parent and child can be subtracted.
inline double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The environment entry that sets GSK_RENDERER to `renderer`, or leaves it unset when empty.
inline std::string rendererSetting(const std::string& renderer) {
    // The bare name, without an equals sign, stands for removal; "GSK_RENDERER=" would instead set
    // the variable to an empty value.
    return renderer.empty() ? "GSK_RENDERER" : "GSK_RENDERER=" + renderer;
}

inline std::string rendererLabel(const std::string& renderer) {
    return renderer.empty() ? "GSK_RENDERER unset" : "GSK_RENDERER=" + renderer;
}

// One line of a window program's timing log (see window/TimingLog.hpp).
struct TimingEvent {
    // A line "12.5 loop 3.2" gives at 12.5, name "loop" and detail "3.2"; detail stays empty when
    // nothing follows the name.
    double at = 0;
    std::string name;
    std::string detail;
};

// Main-loop iterations and process CPU over a span of a timing log.
struct LoopFigures {
    // CPU seconds per second, so 1 means one core fully used. The percentiles and maximum are in
    // milliseconds, and busyShare is a fraction of the span.
    double cpuPerSecond = 0;
    double busyShare = 0;
    double p50 = 0, p99 = 0, maximum = 0;
    std::size_t iterations = 0;
};

// A window program started with its timing log, settings and caches in `folder` (fresh ones
// when the folder is new), on the display and session bus of this process.
class TimedWindowRun {
  public:
    TimedWindowRun(std::vector<std::string> arguments, const std::filesystem::path& folder,
                   std::vector<std::string> environment = {})
        : log_(folder / "timing.log") {
        std::filesystem::create_directories(folder / "config");
        std::filesystem::create_directories(folder / "cache");
        // A warm run reuses the folder, and a log left by the previous run would let waitFor()
        // return that run's events at once.
        std::filesystem::remove(log_);
        environment.push_back("QUELVO_TIMING_LOG=" + log_.string());
        environment.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
        environment.push_back("XDG_CACHE_HOME=" + (folder / "cache").string());
        // Read just before the child starts, so the cost of starting the process is part of the
        // measured delay.
        launchedAt_ = monotonicSeconds();
        child_.emplace(std::move(arguments), environment);
    }
    ~TimedWindowRun() { stop(); }

    double launchedAt() const { return launchedAt_; }
    pid_t pid() const { return child_->pid(); }

    std::vector<TimingEvent> events() const {
        std::vector<TimingEvent> events;
        // A log that does not exist yet reads as no lines, so polling may begin before the program
        // has created it.
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            TimingEvent event;
            if (!(fields >> event.at >> event.name)) continue;
            std::getline(fields >> std::ws, event.detail);
            events.push_back(std::move(event));
        }
        return events;
    }

    // The first event of that name, waiting for it at most `seconds`.
    TimingEvent waitFor(const std::string& name, double seconds) {
        const double until = monotonicSeconds() + seconds;
        while (monotonicSeconds() < until) {
            for (TimingEvent& event : events()) {
                if (event.name == name) return event;
            }
            // A program that has exited will log nothing more, so the wait ends early; this and a
            // timeout end in the same exception.
            if (child_->hasExited()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("no " + name + " from " + child_->arguments().front() + ": " +
                                 child_->standardError().substr(0, 2000));
    }

    // Counts events from `from` to `to`, both included, on the log's clock. A "loop" event's
    // detail is one iteration's milliseconds; a "cpu" event's is a running total in seconds.
    LoopFigures loopBetween(double from, double to) const {
        std::vector<double> loops;
        double busy = 0;
        std::optional<TimingEvent> firstCpu, lastCpu;
        for (const TimingEvent& event : events()) {
            if (event.at < from || event.at > to) continue;
            if (event.name == "loop") {
                loops.push_back(std::stod(event.detail));
                busy += loops.back();
            } else if (event.name == "cpu") {
                if (!firstCpu) firstCpu = event;
                lastCpu = event;
            }
        }
        LoopFigures figures;
        figures.iterations = loops.size();
        // Totals of 2.0 s at 10 and 2.6 s at 13 give 0.6 / 3 = 0.2. A single "cpu" event is both
        // first and last, so the rate stays 0 instead of dividing by zero.
        if (firstCpu && lastCpu->at > firstCpu->at) {
            figures.cpuPerSecond = (std::stod(lastCpu->detail) - std::stod(firstCpu->detail)) /
                                   (lastCpu->at - firstCpu->at);
        }
        // Without this return, size() - 1 below would wrap around on an empty list.
        if (loops.empty()) return figures;
        std::sort(loops.begin(), loops.end());
        const auto at = [&loops](double share) {
            // The index is rounded down: with 200 iterations, p99 is element 197 (0.99 * 199 =
            // 197.01).
            return loops[std::size_t(share * double(loops.size() - 1))];
        };
        figures.p50 = at(0.5);
        figures.p99 = at(0.99);
        figures.maximum = loops.back();
        figures.busyShare = busy / 1000 / (to - from);
        return figures;
    }

    void stop() {
        if (child_) child_->stop();
    }

  private:
    std::filesystem::path log_;
    double launchedAt_ = 0;
    std::optional<peers::ChildProcess> child_;
};

}  // namespace quelvo::bench
