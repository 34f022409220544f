#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "diagnostics/BetaDiagnosticReport.hpp"
#include "healthhistory/BroadcastHealthSample.hpp"
#include "healthhistory/BroadcastHealthSummary.hpp"
#include "platform/AppendOnlyFile.hpp"
#include "platform/Clock.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo {

// Writes the health history of one recording into its folder on a queue of its own, so that
// no caller waits for the disk: "health-history.jsonl", one line per entry, each on the storage
// device before the next, and "health-summary.json", the running totals, replaced whole. A
// failure closes the journal until the next begin and is told once through `onFailure`; the
// broadcast never depends on it.
class BroadcastHealthJournal {
  public:
    static constexpr const char* historyFile = "health-history.jsonl";
    static constexpr const char* summaryFile = "health-summary.json";
    // More samples than this waiting: the next is dropped and counted.
    static constexpr std::int64_t waitingLimit = 15;
    // Sample time between two saves of the summary by samples.
    static constexpr double summarySpacingSeconds = 30.0;

    // Free bytes of the volume that holds a folder; none when unknown. Called on the queue.
    using Capacity = std::function<std::optional<std::int64_t>(const std::filesystem::path&)>;
    // Called on the journal's queue.
    using Completion = std::function<void()>;

    // `onFailure` is called on the journal's queue. Without `capacity`, the recording storage's
    // free space.
    explicit BroadcastHealthJournal(Completion onFailure, Capacity capacity = nullptr);
    ~BroadcastHealthJournal();
    BroadcastHealthJournal(const BroadcastHealthJournal&) = delete;
    BroadcastHealthJournal& operator=(const BroadcastHealthJournal&) = delete;

    // Closes an open journal with "recording_changed", then starts one in `folder`; an
    // existing journal file there is a failure and is never opened.
    void begin(std::filesystem::path folder, BetaDiagnosticReport metadata, WallTime now);
    void append(BroadcastHealthSample sample);
    // Closes with `state`; `completion` runs whatever the outcome, also with nothing open.
    void finish(WallTime now, std::string state, Completion completion);
    // `completion` runs after all work scheduled before it.
    void flush(Completion completion);

    // Samples accepted and not yet handled.
    std::int64_t pendingSamples() const;

  private:
    // The queue's own state: used only by work on it.
    struct Open {
        std::filesystem::path folder;
        AppendOnlyFile history;
    };

    void beginOnQueue(const std::filesystem::path& folder, const BetaDiagnosticReport& metadata,
                      WallTime now);
    void writeSample(const BroadcastHealthSample& sample);
    // False when a line or the summary could not be written; the file is closed either way.
    bool close(const std::string& state, WallTime at);
    void writeLine(const std::string& line);
    void saveSummary();
    void fail();
    std::int64_t omitted() const;

    Completion onFailure_;
    Capacity capacity_;

    mutable std::mutex lock_;
    std::int64_t pendingSamples_ = 0;
    std::int64_t omittedSamples_ = 0;

    std::optional<Open> open_;
    std::optional<BroadcastHealthSummary> summary_;
    std::optional<BroadcastHealthSample> previous_;
    double lastSummaryElapsed_ = -summarySpacingSeconds;

    // Last, so that it stops before the state its work uses goes.
    SerialQueue queue_{"quelvo.health-history"};
};

}  // namespace quelvo
