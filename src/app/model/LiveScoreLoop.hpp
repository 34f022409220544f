#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "base/Uuid.hpp"
#include "diagnostics/ScoreUpdateDiagnostics.hpp"
#include "engine/ScoreboardTraceValues.hpp"
#include "games/GameSession.hpp"
#include "games/LiveGame.hpp"
#include "games/OpponentBranding.hpp"
#include "games/SchoolBroadcastBranding.hpp"
#include "media/LogoFile.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoaders.hpp"
#include "model/Published.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Keeps the scoreboard in step with the loaded game's live score: one read at a time, every 3 s
// from the end of the last, with the operator's status line and the reads' counters. A read
// whose broadcast was replaced, or that was cancelled, leaves no trace.
class LiveScoreLoop {
  public:
    static constexpr Nanoseconds readGap = std::chrono::seconds(3);
    static constexpr const char* connected = "Live score connected";
    // A board whose last score is this old or older may not go on air.
    static constexpr Nanoseconds scoreFreshness = std::chrono::seconds(15);

    struct Dependencies {
        Executor& main;
        BroadcastState& broadcast;
        ContentControls& content;
        const GameLoaders& loaders;
        const WallClock& wallClock;
        bool scoreboardDiagnostics = false;
        // A broadcast is being loaded: no read starts meanwhile.
        const Published<bool>& gameLoading;
    };

    explicit LiveScoreLoop(Dependencies dependencies);
    ~LiveScoreLoop();
    LiveScoreLoop(const LiveScoreLoop&) = delete;
    LiveScoreLoop& operator=(const LiveScoreLoop&) = delete;

    const Published<bool>& refreshingScore() const { return refreshingScore_; }
    // The game of the last score read.
    const Published<std::optional<LiveGame>>& latestGame() const { return latestGame_; }
    // A game read another way than by the loop (its load, a rehearsal's score) counts as a read;
    // a rehearsal says so in its status.
    void showGame(LiveGame game, std::string status = connected);
    // The loaded broadcast went, and its game, its last score and its branding with it.
    void forgetGame();
    // The operator's line about the score updates.
    const Published<std::string>& scoreStatus() const { return scoreStatus_; }
    void setScoreStatus(std::string status) { scoreStatus_.assign(std::move(status)); }
    // The loaded broadcast's title; a rehearsal's names the teams of its last score.
    std::string broadcastTitle() const;
    // When the last score was applied, as a date for display.
    const std::optional<WallTime>& lastScoreAt() const { return lastScoreAt_; }
    // On the main executor's clock.
    const std::optional<Nanoseconds>& scoreReadStartedUptime() const {
        return scoreReadStartedUptime_;
    }
    const std::optional<Nanoseconds>& scoreLastSuccessUptime() const {
        return scoreLastSuccessUptime_;
    }
    const std::optional<ScoreboardTraceValues>& receivedScoreboardValues() const {
        return receivedScoreboardValues_;
    }

    // The loaded broadcast's branding, which every score keeps on the board.
    struct Branding {
        std::optional<SchoolBroadcastBranding> school;
        std::optional<OpponentBranding> opponent;
        std::optional<LogoFile> homeLogo;
        std::optional<LogoFile> awayLogo;
    };
    const Branding& branding() const { return branding_; }
    // The branding as the loading broadcast learns it; the board takes it with the next score.
    void brandSchool(std::optional<SchoolBroadcastBranding> school) {
        branding_.school = std::move(school);
    }
    void brandOpponent(std::optional<OpponentBranding> opponent) {
        branding_.opponent = std::move(opponent);
    }
    void showLogos(std::optional<LogoFile> home, std::optional<LogoFile> away);

    // The organization of the loaded broadcast; none for a code broadcast.
    const std::optional<QuelvoOrganizationScope>& privateBroadcastScope() const {
        return privateBroadcastScope_;
    }
    // The broadcast about to load is read under `scope`.
    void scopeTo(std::optional<QuelvoOrganizationScope> scope) {
        privateBroadcastScope_ = std::move(scope);
    }
    // The organization's game the broadcast about to load is resolved to.
    const Uuid& privateBroadcastGameID() const { return privateBroadcastGameID_; }
    void choosePrivateGame(Uuid gameID) { privateBroadcastGameID_ = gameID; }

    const ScoreUpdateDiagnostics& diagnostics() const { return diagnostics_; }
    // The counters of one read, from its start to its success or failure; `started` is the
    // main clock's reading that `countReadStart` returned.
    Nanoseconds countReadStart(ScoreUpdateDiagnostics::Route route);
    // The read came back: none is in flight.
    void countReadEnd() { scoreReadStartedUptime_.reset(); }
    void countSuccess(const Scoreboard& received, Nanoseconds started);
    void countFailure(ScoreUpdateIssue issue, Nanoseconds started);

    // Reads until `stop` is triggered, the first read one gap from now.
    Task<void> follow(GameSession session, std::optional<QuelvoOrganizationScope> scope,
                      std::stop_token stop);
    // One read for the session: with a scope the assignment is resolved again and must be
    // unchanged. Never throws but for the cancellation of `stop`.
    Task<void> refreshLiveScore(GameSession session, std::optional<QuelvoOrganizationScope> scope,
                                std::stop_token stop);
    void applyLiveScore(bool stale);
    // The loaded broadcast's assignment as the service has it now, under the loaded scope.
    Task<GameSession> resolveAgain(const GameSession& session) const;
    // Notes that a score was applied now.
    void markScoreApplied();
    void forgetLastScore();
    bool lastScoreFresh() const;

    bool canRefreshScore() const;
    void requestScoreRefresh();
    // Drops the read in flight and starts the counters afresh.
    void cancelScoreRefresh();

  private:
    Task<void> manualRefresh(GameSession session, std::optional<QuelvoOrganizationScope> scope,
                             Uuid revision, std::stop_token stop);
    Task<LiveGame> readScore(const GameSession& session,
                             const std::optional<QuelvoOrganizationScope>& scope) const;
    void settle(const GameSession& session, Outcome<LiveGame> outcome, Nanoseconds started);
    void accept(const GameSession& session, LiveGame game, Nanoseconds started);
    void fail(const GameSession& session, ScoreUpdateIssue issue, Nanoseconds started);
    void finishRead(const Uuid& readID);
    void forgetBranding() { branding_ = Branding(); }
    std::int64_t millisecondsSince(Nanoseconds started) const;

    // When the last score was applied: the date, and the main executor's clock, which alone ages
    // it.
    std::optional<WallTime> lastScoreAt_;
    std::optional<Nanoseconds> lastScoreUptime_;
    std::optional<Nanoseconds> scoreReadStartedUptime_;
    std::optional<Nanoseconds> scoreLastSuccessUptime_;
    std::optional<ScoreboardTraceValues> receivedScoreboardValues_;
    Branding branding_;
    std::optional<QuelvoOrganizationScope> privateBroadcastScope_;
    Uuid privateBroadcastGameID_ = Uuid::random();
    Published<bool, LiveScoreLoop> refreshingScore_;
    Published<std::optional<LiveGame>, LiveScoreLoop> latestGame_;
    Published<std::string, LiveScoreLoop> scoreStatus_{"No game loaded"};
    Dependencies deps_;
    ScoreUpdateDiagnostics diagnostics_;
    std::optional<std::stop_source> scoreReadTask_;
    std::optional<Uuid> scoreReadID_;
    std::stop_source manualRefreshes_;
};

}  // namespace quelvo
