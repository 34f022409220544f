#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "model/ScorekeeperPreparation.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "scoring/LocalScoringStore.hpp"
#include "views/scorekeeper/LocalScorekeeperPanel.hpp"
#include "views/scorekeeper/QuelvoDeviceScorekeeperPanel.hpp"
#include "web/LocalScorekeeper.hpp"
#include "web/ScorekeeperCoordination.hpp"

namespace quelvo {

class LocalScoring;
class ScoreQueueHealth;
class Url;

// The scorekeeper as the main window hosts it in its right-hand column: the page of the local
// scorekeeper, for a game scored on this computer over the model's store; otherwise the
// embedded page of the loaded game behind this computer's scoring access. The host lives as
// long as the window.
class ScorekeeperHosting : public Gtk::Box {
  public:
    // The model's own operations the host calls; the composer binds them.
    struct Operations {
        // Makes the preparation over the model, which opens and closes local games in `local`.
        std::function<std::unique_ptr<ScorekeeperPreparation>(
            ScorekeeperPreparation::LocalPage local)>
            prepare;
        std::function<void(const Url&)> openLink;
        // Hands the model the embedded scorekeeper's queue reports for its health samples.
        std::function<void(std::shared_ptr<const ScoreQueueHealth>)> reportQueueHealth;
    };

    // The parts, `local`, the window's `view` and `scoring` outlive the hosting;
    // `organizationAccess` makes the access sheet's view of an organization's approval.
    ScorekeeperHosting(LocalScoring& localScoring, LocalScorekeeper& local, Operations operations,
                       WorkspaceViewState& view, ScorekeeperCoordination& scoring,
                       OrganizationAccessFactory organizationAccess);
    ~ScorekeeperHosting() override;

    LocalScorekeeperPanel& localPanel() { return localPanel_; }
    QuelvoDeviceScorekeeperPanel& devicePanel() { return devicePanel_; }

  private:
    void showPanel();
    void openLocal(const Uuid& gameID, LocalScoringStore& store);

    LocalScoring& localScoring_;
    Operations operations_;
    WorkspaceViewState& view_;
    LocalScorekeeper& local_;
    LocalScorekeeperPanel localPanel_;
    QuelvoDeviceScorekeeperPanel devicePanel_;
    // Made through `Operations::prepare`, as only the model can make it.
    std::unique_ptr<ScorekeeperPreparation> preparation_;
    sigc::connection localGame_;
};

}  // namespace quelvo
