#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/Uuid.hpp"
#include "games/GameSession.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorMessage.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/YouTubeControl.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"
#include "relay/RelayResolvedSession.hpp"

namespace quelvo {

class GameLoading;
struct BuildFeatures;

// The checks before a broadcast may be sent, and the one sentence that names why sending may
// not start now. The checks of a code or organization broadcast resolve the assignment again
// and fail when it changed while they waited.
class PreflightChecks {
  public:
    static constexpr const char* localOnly =
        "Local preview and recording only. YouTube is disabled.";
    static constexpr const char* staleScores = "Wait for fresh scores or hide the scoreboard.";
    static constexpr const char* checksPending = "Run checks after connecting your inputs.";
    static constexpr const char* relayChecksPending =
        "Load the isolated test, apply inputs, then run checks.";

    // The relay test's own check body, given the session and the revision noted at the start.
    using RelayChecks = std::function<Task<void>(RelayResolvedSession session, Uuid revision)>;

    struct Dependencies {
        Executor& main;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        const ProgramControl& program;
        const OutputControl& output;
        const InputSettings& inputs;
        const ContentControls& content;
        RecordingStorageState& storage;
        const LiveScoreLoop& scores;
        const YouTubeControl& youtube;
        const GameLoading& loading;
        const BuildFeatures& features;
        // Relay test mode with a usable configuration, or with one found invalid.
        bool relayConfigured = false;
        bool relayConfigurationInvalid = false;
        // Unset where the relay client is missing: the relay checks then do nothing.
        RelayChecks relayChecks;
    };

    explicit PreflightChecks(Dependencies dependencies);
    ~PreflightChecks();
    PreflightChecks(const PreflightChecks&) = delete;
    PreflightChecks& operator=(const PreflightChecks&) = delete;

    // Starts the checks that fit the loaded broadcast; returns at once.
    void runChecks();
    bool scoreboardReadyForBroadcast() const;
    // The inputs are applied and healthy, and the board may go on air.
    bool inputsAndScoresReady() const;
    // The first reason that blocks sending now, or none.
    std::optional<std::string> publishBlocker() const;

    // Some operation of the broadcast runs, or the engine finishes a recording.
    bool checklistBusy() const;
    // The loaded broadcast may not be replaced: it loads, is checked, starts, sends or records.
    bool assignmentLocked() const;
    // Sending of the loaded broadcast began and stopped while its event goes on.
    bool sendingPaused() const;
    // The event is ended, or the local test was recorded, and nothing runs, records, finishes
    // a recording or sends any more.
    bool checklistFinished() const;

    const Published<bool>& checksRunning() const { return checksRunning_; }
    const Published<bool>& checksPassed() const { return checksPassed_; }
    const Published<bool>& preflightConfirmed() const { return preflightConfirmed_; }
    const Published<std::string>& checkResult() const { return checkResult_; }
    const Published<std::optional<OperatorMessage>>& checkFeedback() const {
        return checkFeedback_;
    }
    // The checks passed, saying so in `text`.
    void pass(std::string text);
    // The checks failed, saying why in `reason`.
    void fail(std::string reason);
    // Tells the operator `text` in the checks' row as information (the setup was cleared, say).
    void inform(std::string text) {
        checkFeedback_.assign(OperatorMessage{std::move(text), OperatorMessage::Severity::info});
    }
    // Whatever passed or was confirmed no longer holds.
    void withdraw();
    // As `withdraw`, and the checks wait to be run again, saying `pending`.
    void reset(const char* pending);
    // The operator confirmed the event, picture, sound and sync once the checks passed.
    void confirm() { preflightConfirmed_.assign(true); }

  private:
    // Takes the feedback's severity from `checksPassed` as it stands now.
    void setCheckResult(std::string text);
    void runAdHocChecks();
    void runRelayChecks();
    Task<void> checkGame(GameSession starting, std::stop_token stop);
    Task<void> checkAdHoc(std::stop_token stop);
    Task<void> confirmGame(const GameSession& starting, std::stop_token stop);
    void startTask(Task<void> task);
    // YouTube control applies and the school does not end the event.
    bool controlledByUs() const;
    static void clearChecksRunning(PreflightChecks& checks);

    Dependencies deps_;
    Published<bool, PreflightChecks> checksRunning_;
    Published<bool, PreflightChecks> checksPassed_;
    Published<bool, PreflightChecks> preflightConfirmed_;
    Published<std::string, PreflightChecks> checkResult_{checksPending};
    Published<std::optional<OperatorMessage>, PreflightChecks> checkFeedback_;
    std::stop_source tasks_;
    // Held weakly by the running checks, so that their end touches nothing of a gone model.
    std::shared_ptr<PreflightChecks> self_;
};

}  // namespace quelvo
