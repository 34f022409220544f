#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sigc++/connection.h>

#include "base/Uuid.hpp"
#include "games/SchoolRecordReader.hpp"
#include "model/Published.hpp"
#include "model/QuelvoScoringCoordinator.hpp"
#include "organization/QuelvoScoringRehearsal.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo {

class Executor;
class QuelvoModel;

// Which scorekeeper the main window opens each time the operator shows it, and for which game:
// the local page of a game scored on this computer, else the web page of the rehearsal or the
// loaded game, shown in the team's colour and logo (else the school's). It also keeps the
// scoring coordinator on the loaded game. Lives on the main executor.
class ScorekeeperPreparation {
  public:
    struct LocalPage {
        // Opens the page of the local game over the model's store.
        std::function<void(const Uuid& gameID, LocalScoringStore& store)> open;
        // Another local game, or none: the page of the one before closes.
        std::function<void()> close;
    };

    // `model`, `coordinator` and the main window's `scorekeeperShown` outlive the preparation.
    ScorekeeperPreparation(QuelvoModel& model, const Published<bool>& scorekeeperShown,
                           QuelvoScoringCoordinator& coordinator, Executor& main, LocalPage local);
    ~ScorekeeperPreparation();
    ScorekeeperPreparation(const ScorekeeperPreparation&) = delete;
    ScorekeeperPreparation& operator=(const ScorekeeperPreparation&) = delete;

    // Opens the scorekeeper that the model's state asks for; nothing without a game.
    void prepare();
    // The scorekeeper page of the chosen rehearsal, else of the loaded game, in the default
    // browser.
    void openInBrowser();

  private:
    // What the page was to be shown with when it was asked for.
    struct Presentation {
        Uuid gameID;
        std::optional<QuelvoScoringRehearsal> rehearsal;
        std::optional<Uuid> schoolID;
        std::optional<std::string> primary;
        std::optional<std::string> logo;
    };

    std::optional<QuelvoScoringRehearsal> chosenRehearsal() const;
    std::optional<Uuid> loadedGameID() const;
    Presentation presentationOf(Uuid gameID,
                                const std::optional<QuelvoScoringRehearsal>& rehearsal) const;
    // Asks for the school's branding where it may, then shows and opens the page.
    void present(Presentation presentation);
    void finishPresentation(const Presentation& presentation, const ScorekeeperBranding& branding);
    bool stillWanted(const Presentation& presentation) const;
    void open(const std::optional<QuelvoScoringRehearsal>& rehearsal);
    void onGameChanged();
    void onRehearsalSelectionChanged();
    void onShowScorekeeper();
    void onLocalGameChanged();

    QuelvoModel& model_;
    const Published<bool>& scorekeeperShown_;
    QuelvoScoringCoordinator& coordinator_;
    Executor& main_;
    LocalPage local_;
    std::optional<Uuid> gameID_;
    bool rehearsalSelected_;
    bool shown_;
    std::optional<Uuid> localGameID_;
    std::vector<sigc::connection> connections_;
    std::shared_ptr<ScorekeeperPreparation*> alive_;
};

}  // namespace quelvo
