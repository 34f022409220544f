#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/LinuxPlaces.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "games/AdHocBroadcast.hpp"
#include "games/BroadcastSport.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/FileChooser.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "model/UrlOpener.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Outcome.hpp"
#include "scoring/LocalSavedGame.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo {

struct BuildFeatures;

// A locally set-up broadcast scored on this machine: the scores the local scorekeeper saves
// become the scoreboard, are mirrored into the recording folder and can be exported. Also the
// loaded game's page on the maker's live game site.
class LocalScoring {
  public:
    static inline const std::string savedStatus =
        "Local scoring \u00b7 saved on " + linuxPlaces::thisComputer;
    static constexpr const char* notInstalled = "Local scoring is not installed in this build.";
    static inline const std::string mirrorFailed =
        "Scores are saved on " + linuxPlaces::thisComputer +
        ", but the recording's scoring export could not be updated: ";
    static constexpr const char* mirrorName = "local-scoring.json";

    struct Dependencies {
        Executor& main;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        const ProgramControl& program;
        ContentControls& content;
        LiveScoreLoop& scores;
        const InfoDictionary& info;
        UrlOpener& urlOpener;
        const WallClock& wallClock;
        // The local scorekeeper's resources folder, when this build has one.
        std::optional<std::filesystem::path> scorekeeperResources;
        // Unset, no store opens.
        LocalScoringStoreFactory openStore;
        // The store the model was given; opened on first use when none.
        std::shared_ptr<LocalScoringStore> store;
        std::shared_ptr<FileChooser> fileChooser;
        const BuildFeatures& features;
    };

    explicit LocalScoring(Dependencies dependencies);
    ~LocalScoring();
    LocalScoring(const LocalScoring&) = delete;
    LocalScoring& operator=(const LocalScoring&) = delete;

    // The local game the loaded broadcast scores, or none.
    const Published<std::optional<Uuid>>& localScoringGameID() const { return localScoringGameID_; }
    void scoreLocally(const Uuid& gameID) { localScoringGameID_.assign(gameID); }
    void stopScoringLocally() { localScoringGameID_.assign(std::nullopt); }
    // A scorekeeper page exists for the loaded broadcast: a game-code or organization game, a
    // rehearsal, or a locally scored game.
    bool canShowScorekeeper() const;

    bool localScoringAvailable() const;
    // The document of an ad-hoc sports broadcast's local game, when local scoring is available
    // and supports its sport: read when the store has the game, created otherwise.
    std::optional<std::string> localGameOf(const AdHocBroadcast& broadcast);
    // The opened store, opening it on first use; a failed opening is tried again next time.
    LocalScoringStore& scoringStore();
    // Applies a game the local scorekeeper saved; one of another game, or saved while no
    // ad-hoc broadcast is loaded, is ignored.
    void acceptSavedGame(const LocalSavedGame& saved);
    // The same for what the page saved: a document that did not read as a game, or a board that
    // cannot take it, is the operator's notice, and the page stays.
    void takeSavedGame(const Outcome<LocalSavedGame>& saved);
    // Mirrors the scoring record into the folder of the recording under way.
    void archiveLocalScore();
    // Offers to save the scoring record to a file the operator chooses.
    void exportLocalScoring();

    // The loaded game's page on the live game site, whose host "QuelvoLiveGameHost" sets.
    std::optional<Url> zorvantaURL() const;
    void openZorvantaBrowser();

  private:
    nlohmann::json newGameOf(const AdHocBroadcast& broadcast, BroadcastSport sport) const;
    std::optional<Url> livePage(const std::string& suffix) const;

    Published<std::optional<Uuid>, LocalScoring> localScoringGameID_;
    Dependencies deps_;
    // Held weakly by the export panel's answer.
    std::shared_ptr<LocalScoring> self_;
};

}  // namespace quelvo
