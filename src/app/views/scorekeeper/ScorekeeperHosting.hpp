#pragma once

#include <gtkmm.h>

#include <string>

#include "model/QuelvoModel.hpp"
#include "model/ScorekeeperPreparation.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "scoring/LocalScoringStore.hpp"
#include "views/scorekeeper/LocalScorekeeperPanel.hpp"
#include "views/scorekeeper/QuelvoDeviceScorekeeperPanel.hpp"
#include "web/LocalScorekeeper.hpp"
#include "web/ScorekeeperCoordination.hpp"

namespace quelvo {

// The scorekeeper as the main window hosts it in its right-hand column: the local page of a
// game scored on this computer, with the model's store and every saved score going to the
// scoreboard; otherwise the embedded page of the loaded game behind this computer's scoring
// access. The host lives as long as the window.
class ScorekeeperHosting : public Gtk::Box {
  public:
    // `model`, the window's `view` and `scoring` outlive the hosting; `organizationAccess` makes
    // the access sheet's view of an organization's approval.
    ScorekeeperHosting(QuelvoModel& model, WorkspaceViewState& view,
                       ScorekeeperCoordination& scoring,
                       OrganizationAccessFactory organizationAccess);
    ~ScorekeeperHosting() override;

    LocalScorekeeper& localScorekeeper() { return local_; }
    LocalScorekeeperPanel& localPanel() { return localPanel_; }
    QuelvoDeviceScorekeeperPanel& devicePanel() { return devicePanel_; }

  private:
    void showPanel();
    void openLocal(const Uuid& gameID, LocalScoringStore& store);
    void acceptLocalScore(const std::string& document);

    QuelvoModel& model_;
    WorkspaceViewState& view_;
    LocalScorekeeper local_;
    LocalScorekeeperPanel localPanel_;
    QuelvoDeviceScorekeeperPanel devicePanel_;
    ScorekeeperPreparation preparation_;
    sigc::connection localGame_;
};

}  // namespace quelvo
