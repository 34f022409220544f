#pragma once

#include <gtkmm.h>

#include <functional>
#include <vector>

#include "model/ScoringAccessStatus.hpp"
#include "views/scorekeeper/ScoringStatusIcon.hpp"
#include "web/ScorekeeperCoordination.hpp"

namespace quelvo {

// Whether this computer may keep score for the loaded game, as a status icon or as a button,
// for the route the coordinator took. Its only actions are the owner's `manage` and, on the
// organization route, restoring the organization approval.
class ScoringAccessControl : public Gtk::Box {
  public:
    // `scoring` and `main` outlive the control.
    ScoringAccessControl(ScorekeeperCoordination& scoring, Executor& main, bool statusOnly,
                         std::function<void()> manage);
    ~ScoringAccessControl() override;

    ScoringAccessStatus status() const;

  private:
    void watchOrganization();
    void refresh();
    void pressed();

    ScorekeeperCoordination& scoring_;
    Executor& main_;
    bool statusOnly_;
    std::function<void()> manage_;
    std::vector<sigc::connection> connections_;
    std::vector<sigc::connection> organizationConnections_;
    Gtk::Button button_;
    ScoringStatusIcon icon_;
};

}  // namespace quelvo
