#pragma once

#include <gtkmm.h>

#include <optional>

#include "base/Uuid.hpp"
#include "model/QuelvoModel.hpp"
#include "scorekeeper/LocalScorekeeper.hpp"
#include "scorekeeper/LocalScorekeeperPanel.hpp"

namespace quelvo {

// The scorekeeper as the main window hosts it in its right-hand column: each time the model
// shows it, the page of the game scored on this computer opens with the model's store, and
// every saved score goes to the model's scoreboard. The host lives as long as the window.
class ScorekeeperHosting : public Gtk::Box {
  public:
    // `model` outlives the hosting.
    explicit ScorekeeperHosting(QuelvoModel& model);

    LocalScorekeeper& localScorekeeper() { return local_; }
    LocalScorekeeperPanel& localPanel() { return localPanel_; }

  private:
    // Which page the scorekeeper shows, for which game.
    void prepareScorekeeper();
    void onShowScorekeeper();
    void onLocalGameChanged();
    void acceptLocalScore(const std::string& document);

    QuelvoModel& model_;
    LocalScorekeeper local_;
    LocalScorekeeperPanel localPanel_;
    std::optional<Uuid> localGameID_;
};

}  // namespace quelvo
