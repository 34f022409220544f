#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "base/Uuid.hpp"
#include "engine/EngineControl.hpp"
#include "games/GameSession.hpp"
#include "model/BannerState.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoaders.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "model/YouTubeControl.hpp"
#include "organization/QuelvoScoringRehearsal.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

class AdHocBroadcast;
class BroadcastReset;
struct BuildFeatures;
class InfoDictionary;
class LocalScoring;
class RelayTest;
class ScoringRehearsalLoop;
class ScoringRehearsals;
struct LocalScoringDestination;
struct QuelvoOrganizationGame;
struct RelayTestSetup;

// Puts a broadcast resolved by its code into the model: the assignment, the recording identity,
// the board, the school's branding and colours and the opponent's, then follows its score. Each
// load names itself by a new session revision and stops writing once that is replaced.
class GameLoading {
  public:
    static constexpr const char* couldNotLoad =
        "Could not load game. Check your connection and the game code.";
    static constexpr const char* couldNotLoadPrivate =
        "Could not load this broadcast. Refresh the school connection and check that coverage is "
        "prepared in Velkaro and this laptop has broadcast access.";

    // The checks, the scores, the rehearsal, local scoring and the relay test are made after this
    // part, which calls them only once all exist.
    struct Dependencies {
        Executor& main;
        EngineControl& engine;
        const InfoDictionary& info;
        const WallClock& wallClock;
        BroadcastState& broadcast;
        OperatorNotices& notices;
        OperatorNotices::Slot notice;
        ProgramControl& program;
        OutputControl& output;
        PreflightChecks& checks;
        YouTubeControl& youtube;
        ContentControls& content;
        LiveScoreLoop& scores;
        BannerState& banner;
        const GameLoaders& loaders;
        ScoringRehearsalLoop& rehearsal;
        ScoringRehearsals& rehearsals;
        LocalScoring& localScoring;
        const RelayTestSetup& relaySetup;
        RelayTest& relay;
        const BuildFeatures& features;
        // Made after this part: called only once both exist.
        BroadcastReset& reset;
    };

    explicit GameLoading(Dependencies dependencies);
    ~GameLoading();
    GameLoading(const GameLoading&) = delete;
    GameLoading& operator=(const GameLoading&) = delete;

    // Loads the broadcast of the typed `gameCode`, or the sample for "00000"; with a scope the
    // assignment of the organization game named by the scores part.
    void loadGame(std::optional<QuelvoOrganizationScope> privateScope = std::nullopt);
    // Loads the server-assigned broadcast of an organization game that has one.
    void openOrganizationGame(const QuelvoOrganizationScope& scope,
                              const QuelvoOrganizationGame& game);
    // Opens the scoring rehearsal `rehearsal`, else the private one already chosen, else the
    // build's own, and reads its score; nothing happens while a broadcast is loaded or output
    // runs, or without embedded scoring.
    void openScoringRehearsal(std::optional<QuelvoScoringRehearsal> rehearsal = std::nullopt);
    // Loads a locally defined broadcast at once; throws QuelvoError when it may not.
    void createAdHoc(const AdHocBroadcast& broadcast);
    // Reopens a saved local game as a new ad-hoc broadcast sent to `destination`; with
    // `startFresh` a fresh copy of it. Without an expected revision any saved one is taken.
    // Throws QuelvoError, or the store's and the destination's errors.
    void resumeLocalScoring(const Uuid& gameID, const LocalScoringDestination& destination,
                            bool startFresh, std::optional<std::int64_t> expectedRevision);
    // Retires the load or score loop that runs, with any read in flight.
    void cancel();
    // Forgets the loaded game, its last score, its school branding and both logos.
    void forgetGame();

    // A broadcast is being loaded, by its code here or as a rehearsal or relay test by their
    // own parts: nothing may start meanwhile.
    const Published<bool>& gameLoading() const { return gameLoading_; }
    void setGameLoading(bool loading) { gameLoading_.assign(loading); }
    // What the loaded game's branding came to, for the operator.
    const Published<std::string>& brandingStatus() const { return brandingStatus_; }
    void clearBrandingStatus() { brandingStatus_.assign(""); }

    struct TeamLogos {
        std::optional<LogoFile> home;
        std::optional<LogoFile> away;
    };
    // Both logos side by side: the home one from the team's address, then the school's; the
    // away one from the directory's, else the game's. A fetch that fails gives none.
    static Task<TeamLogos> fetchTeamLogos(Executor& main, const GameLoaders& loaders,
                                          const LiveGame& game,
                                          const std::optional<SchoolBroadcastBranding>& school,
                                          const std::optional<OpponentBranding>& opponent,
                                          std::stop_token stop);

  private:
    // Resets what the previous broadcast left and starts the load of `code`, or with a scope of
    // the organization game the scores part names.
    void load(std::string code, std::optional<QuelvoOrganizationScope> scope);
    void loadSample();
    void resetForLoad();
    Task<void> run(std::string code, std::optional<QuelvoOrganizationScope> scope, Uuid revision,
                   std::stop_token stop);
    void show(const GameSession& session, const std::string& code, bool privateGame);
    Task<void> brandSchool(Uuid schoolID, Uuid revision, std::stop_token stop);
    Task<void> brandOpponent(Uuid gameID, bool directory, Uuid revision, std::stop_token stop);
    Task<void> fetchLogos(LiveGame game, Uuid revision, std::stop_token stop);
    void failed(const std::exception_ptr& error, bool scoped);

    Dependencies deps_;
    Published<bool, GameLoading> gameLoading_;
    Published<std::string, GameLoading> brandingStatus_;
    std::stop_source scoreTask_;
};

}  // namespace quelvo
