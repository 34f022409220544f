#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/BetaDiagnosticReport.hpp"
#include "healthhistory/BroadcastHealthSample.hpp"
#include "model/HealthAttribution.hpp"
#include "model/InputSettings.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "model/RecordingStorageState.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// The health history of each recording: begun when the engine reports a recording in a new
// folder, sampled every 5 s and whenever what the operator would notice changes, written to
// the recording's journal and handed to the school health reporter, and closed with
// "finished" when recording and publishing have stopped. Uptimes are readings of the main
// executor's monotonic clock, compared whole so that a timer's exact 5 s is never a hair short.
// Main executor only.
class BroadcastHealthHistory {
  public:
    static constexpr Nanoseconds sampleSpacing = std::chrono::seconds(5);
    static constexpr Nanoseconds changeSpacing = std::chrono::seconds(1);

    // What the model adds to a sample, read at the moment it is taken.
    struct Readings {
        // The support report's header: schema 1, created at the given time, no samples.
        std::function<BetaDiagnosticReport(WallTime)> header;
        std::function<QuelvoHealthOperations(double uptime)> operations;
        std::function<ScoreUpdateDiagnostics()> scoreUpdates;
        std::function<std::optional<ScoreboardDiagnosticSnapshot>()> scoreboardTrace;
        std::function<PowerReading()> power;
    };

    struct Dependencies {
        Executor& main;
        const ProgramControl& program;
        const OutputControl& output;
        HealthAttribution& health;
        const InputSettings& inputs;
        const RecordingStorageState& storage;
        Readings readings;
    };

    explicit BroadcastHealthHistory(Dependencies dependencies);
    ~BroadcastHealthHistory();
    BroadcastHealthHistory(const BroadcastHealthHistory&) = delete;
    BroadcastHealthHistory& operator=(const BroadcastHealthHistory&) = delete;

    // The heartbeat of the history.
    void update(WallTime now, Nanoseconds uptime);
    // Closes a running history with `state` ("finished", "app_quit").
    void finish(WallTime now, const std::string& state);
    // Closes a running history with "app_quit" at once; the task answers once the reporter's
    // writes and every journal write scheduled so far are on disk. No time limit.
    Task<void> flushForQuit(WallTime now);
    // The next heartbeat takes a sample at once.
    void forceNextSample() { lastSample_.reset(); }

    // A sample of this moment, as the heartbeat takes it, carrying `operations`.
    BroadcastHealthSample takeSample(WallTime now, Nanoseconds uptime,
                                     QuelvoHealthOperations operations) const;
    // Free bytes of the recording volume, when they have been read.
    std::optional<std::int64_t> freeDiskBytes() const;

    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    // A history is being kept, and is being written to its files.
    const Published<bool>& active() const { return active_; }
    const Published<bool>& saving() const { return saving_; }

  private:
    // Answers once the reporter's writes, then the journal's, are done.
    static Task<void> written(SchoolHealthReporter* reporter, BroadcastHealthJournal* journal);
    void begin(const std::filesystem::path& folder, WallTime now, Nanoseconds uptime);
    bool broadcastEnded() const;
    bool due(const BroadcastHealthSample& sample, Nanoseconds uptime, bool ended) const;
    void write(const BroadcastHealthSample& sample, Nanoseconds uptime);

    Dependencies deps_;
    Published<bool, BroadcastHealthHistory> active_;
    Published<bool, BroadcastHealthHistory> saving_;
    std::optional<std::filesystem::path> folder_;
    Nanoseconds started_{0};
    std::optional<Nanoseconds> lastSample_;
    std::optional<std::string> transition_;
    // Closing writes not yet completed; saving lasts while any is.
    int closing_ = 0;
    // Held weakly by the journal's completions.
    std::shared_ptr<BroadcastHealthHistory> self_;
};

}  // namespace quelvo
