#pragma once

#include <chrono>
#include <stop_token>

#include "base/Uuid.hpp"
#include "engine/EngineControl.hpp"
#include "games/LiveGame.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoaders.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ScoringRehearsals.hpp"
#include "model/WindowRequests.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// A local-only test broadcast: nothing is loaded or published, the scorekeeper shows one
// approved game and its score, read every 3 s from the end of the last, goes on the board.
// The reads count in the live score loop's diagnostics; a read whose rehearsal was replaced or
// cancelled leaves no trace.
class ScoringRehearsalLoop {
  public:
    static constexpr Nanoseconds readGap = std::chrono::seconds(3);
    static constexpr const char* loading = "Loading rehearsal score\u2026";
    static constexpr const char* connected = "Live score connected \u00B7 local rehearsal";
    static constexpr const char* delayed = "Score updates delayed \u2014 showing last score";
    static constexpr const char* couldNotLoad =
        "Could not load the local scoring rehearsal. Check your connection and reopen the test.";
    static constexpr const char* notThisGame =
        "The score does not belong to the approved rehearsal.";

    struct Dependencies {
        Executor& main;
        EngineControl& engine;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        WindowRequests& window;
        ContentControls& content;
        LiveScoreLoop& scores;
        ScoringRehearsals& rehearsals;
        const GameLoaders& loaders;
        GameLoading& loading;
    };

    explicit ScoringRehearsalLoop(Dependencies dependencies);
    ~ScoringRehearsalLoop();
    ScoringRehearsalLoop(const ScoringRehearsalLoop&) = delete;
    ScoringRehearsalLoop& operator=(const ScoringRehearsalLoop&) = delete;

    // Selects `rehearsal` (a private one, or none for the configured one) and starts its score
    // task at the current session revision; the caller has checked that it may and cleared
    // the loaded broadcast.
    void open(const QuelvoScoringRehearsal& rehearsal, bool isPrivate);
    // Shows a score of the selected rehearsal's own game; throws QuelvoError otherwise.
    void acceptScore(LiveGame game);
    // Leaves the rehearsal; the score task and the board are the cleanup's.
    void clear();
    // Ends the score task.
    void cancel();

    // The game is the rehearsal's, of the same sport ("water-polo" reads as "water_polo").
    static bool matches(const LiveGame& game, const QuelvoScoringRehearsal& rehearsal);

  private:
    Task<void> run(QuelvoScoringRehearsal rehearsal, Uuid revision, std::stop_token stop);
    Task<void> showFirstScore(QuelvoScoringRehearsal rehearsal, Uuid revision,
                              std::stop_token stop);
    Task<void> brand(QuelvoScoringRehearsal rehearsal, LiveGame game, Uuid revision,
                     std::stop_token stop);
    Task<void> follow(QuelvoScoringRehearsal rehearsal, Uuid revision, std::stop_token stop);
    Task<LiveGame> loadScore(QuelvoScoringRehearsal rehearsal, Uuid revision, std::stop_token stop);
    Task<LiveGame> readScore(const QuelvoScoringRehearsal& rehearsal) const;
    void leaveAfterFailure();

    Dependencies deps_;
    std::stop_source scoreTask_;
};

}  // namespace quelvo
