#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "diagnostics/BetaDiagnosticReport.hpp"
#include "diagnostics/DiagnosticSample.hpp"
#include "model/OperatorNotices.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

class BroadcastHealthHistory;
class ContentControls;
class DiagnosticRing;
class FileChooser;
class GameClockSources;
class HealthAttribution;
class InfoDictionary;
class LiveScoreLoop;
class OutputControl;
class PowerState;
class ProgramControl;
class RecordingStorageState;
class ScoreboardFreezeMarks;
struct CaptureAuthorizations;
class ScoreQueueHealth;

// The model's diagnostics: its samples, the problem report and the support file, and the health
// operations they and the health history read.
class QuelvoModelDiagnostics {
  public:
    // How often the diagnostic timer takes a sample, with device discovery on.
    static constexpr Nanoseconds healthSamplePeriod = std::chrono::seconds(5);

    static constexpr const char* problemSavedLocally =
        "Saved with recording \u00B7 remote reporting unavailable";
    static constexpr const char* exportMessage =
        "Save a support report to review and share. It includes app/system versions, permission "
        "states, free disk space, score-update failure categories and recent health counters. No "
        "recordings, device names, game details, credentials or raw logs are included. Nothing "
        "is uploaded.";
    static constexpr const char* privateExportMessage =
        "Private scoreboard report: includes numeric scores at each processing stage, clock "
        "readings, request timing and freeze markers. No team names, credentials or recordings. "
        "Nothing is uploaded.";

    struct Dependencies {
        Executor& main;
        const WallClock& wallClock;
        const InfoDictionary& info;
        OperatorNotices::Slot notice;
        const ProgramControl& program;
        const OutputControl& output;
        const LiveScoreLoop& scores;
        const GameClockSources& clocks;
        const ContentControls& content;
        RecordingStorageState& storage;
        HealthAttribution& health;
        BroadcastHealthHistory& healthHistory;
        DiagnosticRing& ring;
        ScoreboardFreezeMarks& freezeMarks;
        PowerState& power;
        const CaptureAuthorizations& captureAuthorizations;
        // Unset, no export panel opens.
        std::shared_ptr<FileChooser> fileChooser = nullptr;
    };

    explicit QuelvoModelDiagnostics(Dependencies dependencies);
    QuelvoModelDiagnostics(const QuelvoModelDiagnostics&) = delete;
    QuelvoModelDiagnostics& operator=(const QuelvoModelDiagnostics&) = delete;

    // Brings the health history and reporter up to `now`, then takes a diagnostic sample unless
    // the last one is less than five seconds old.
    void appendSample(WallTime now);
    // Marks this moment as an incident: numbered, written to the journal and the ring at once
    // and reported to the school; without a history, or without school reporting, the
    // diagnostics export opens.
    void reportProblem();
    // Counts a scoreboard freeze and writes a sample of this moment at once; only in builds
    // with scoreboard diagnostics.
    void markScoreboardFreeze();
    // Closes the health history with "app_quit"; the task answers once it and the reporter's
    // writes are on disk.
    Task<void> flushHealthForQuit();
    QuelvoHealthOperations healthOperations(double uptime) const;
    // The model's state at `at`, with the operations snapshot of this moment.
    DiagnosticSample takeSample(WallTime at) const;
    // The scoreboard's trace at `now`, or of this moment; none without scoreboard diagnostics.
    std::optional<ScoreboardDiagnosticSnapshot> scoreboardSnapshot(WallTime now) const;
    std::optional<ScoreboardDiagnosticSnapshot> scoreboardSnapshot() const {
        return scoreboardSnapshot(deps_.wallClock.now());
    }
    // The support report's header at `now`, without samples.
    BetaDiagnosticReport header(WallTime now) const;
    // The support report of this moment: the newest 119 samples of the ring and a fresh one.
    BetaDiagnosticReport report() const;
    // The diagnostics export; opens nothing without a file chooser.
    void exportReport();
    // The embedded scorekeeper's queue reports, read into every health sample.
    void attachScoreQueueHealth(std::shared_ptr<const ScoreQueueHealth> health);

  private:
    Nanoseconds uptime() const;
    // Saves the report of this moment and says how that went.
    void writeReport(const std::filesystem::path& file) const;

    Dependencies deps_;
    std::shared_ptr<const ScoreQueueHealth> scoreQueueHealth_;
    // Lets a late export answer find the part gone.
    std::shared_ptr<QuelvoModelDiagnostics> self_;
};

}  // namespace quelvo
