#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/LinuxPlaces.hpp"
#include "base/Url.hpp"
#include "views/scorekeeper/ScorekeeperPanel.hpp"
#include "views/scorekeeper/ScorekeepingAccessSheet.hpp"
#include "views/scorekeeper/ScoringAccessControl.hpp"
#include "web/ScorekeeperCoordination.hpp"

namespace quelvo {

// The scorekeeper as the main window shows it for scoring through this computer's approval:
// the coordinator's page while the game is ready, otherwise the access controls with a status
// line; either way the "Scorekeeping access" sheet is at hand.
class QuelvoDeviceScorekeeperPanel : public Gtk::Box {
  public:
    static inline const std::string checkAccessText =
        "Check " + linuxPlaces::thisComputer + "\u2019s scoring access to open the game.";

    struct Actions {
        std::function<void()> openBrowser;
        std::function<void()> returnToBroadcast;
        // Shows a page in the default browser: the scope's administrator page.
        std::function<void(const Url&)> openURL;
    };

    // `scoring` and `main` outlive the panel; the access sheet shows an organization's approval
    // in the view `organizationAccess` makes.
    QuelvoDeviceScorekeeperPanel(ScorekeeperCoordination& scoring, Executor& main, Actions actions,
                                 OrganizationAccessFactory organizationAccess);
    ~QuelvoDeviceScorekeeperPanel() override;

    // The access sheet while it is shown.
    ScorekeepingAccessSheet* accessSheet() const { return sheet_.get(); }
    void presentAccess();

  private:
    void showState();
    void showMessage();
    void followApprovalRequest();
    std::unique_ptr<ScoringAccessControl> accessControl(bool statusOnly);

    ScorekeeperCoordination& scoring_;
    Executor& main_;
    Actions actions_;
    OrganizationAccessFactory organizationAccess_;
    std::vector<sigc::connection> connections_;
    std::unique_ptr<ScorekeeperPanel> page_;
    Gtk::Box waiting_{Gtk::Orientation::VERTICAL, 12};
    Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Button back_;
    std::unique_ptr<ScoringAccessControl> waitingControl_;
    std::unique_ptr<ScoringAccessControl> waitingStatus_;
    Gtk::Label message_;
    Gtk::Box space_;
    std::unique_ptr<ScorekeepingAccessSheet> sheet_;
};

}  // namespace quelvo
