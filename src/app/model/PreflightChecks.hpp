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
#include "model/Published.hpp"
#include "model/RecordingStorageState.hpp"
#include "relay/RelayResolvedSession.hpp"
#include "model/YouTubeControl.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// The checks before a broadcast may be sent, and the one sentence that names why sending may
// not start now. The checks of a code or organization broadcast resolve the assignment again
// and fail when it changed while they waited.
class PreflightChecks {
  public:
    static constexpr const char* localOnly =
        "Local preview and recording only. YouTube is disabled.";
    static constexpr const char* staleScores = "Wait for fresh scores or hide the scoreboard.";

    // The relay test's own check body, given the session and the revision noted at the start.
    using RelayChecks = std::function<Task<void>(RelayResolvedSession session, Uuid revision)>;

    struct Dependencies {
        Executor& main;
        BroadcastState& broadcast;
        const InputSettings& inputs;
        const ContentControls& content;
        RecordingStorageState& storage;
        const LiveScoreLoop& scores;
        const YouTubeControl& youtube;
        // A build that only previews the layout.
        bool isLayoutPreview = false;
        bool adHocEnabled = true;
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

  private:
    void runAdHocChecks();
    void runRelayChecks();
    Task<void> checkGame(GameSession starting, std::stop_token stop);
    Task<void> checkAdHoc(std::stop_token stop);
    Task<void> confirmGame(const GameSession& starting, std::stop_token stop);
    void startTask(Task<void> task);
    // YouTube control applies and the school does not end the event.
    bool controlledByUs() const;
    static Published<bool>& checksRunningFlag(PreflightChecks& checks);

    Dependencies deps_;
    std::stop_source tasks_;
    // Held weakly by the running checks, so that their end touches nothing of a gone model.
    std::shared_ptr<PreflightChecks> self_;
};

}  // namespace quelvo
