#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/LinuxPlaces.hpp"
#include "base/Url.hpp"
#include "views/scorekeeper/QuelvoScoringApprovalView.hpp"
#include "web/ScorekeeperCoordination.hpp"

namespace quelvo {

// Makes the organization's own access view of an approval model and its scope, with the build's
// settings and the way to open a page; the composer that knows the organization views hands it
// in.
using OrganizationAccessFactory = std::function<std::unique_ptr<Gtk::Widget>(
    std::shared_ptr<QuelvoOrganizationModel>, QuelvoOrganizationScope, Executor&, InfoDictionary,
    std::function<void(const Url&)>)>;

// The "Scorekeeping access" sheet: the approval view of the coordinator's route (the
// organization's approval where it has one, else this computer's own), its message, and whether
// the loaded game is ready for scoring.
class ScorekeepingAccessSheet : public Gtk::Window {
  public:
    static inline const std::string note =
        "An administrator approves " + linuxPlaces::thisComputer +
        " once. Quelvo remembers that approval securely and checks permission for each game. "
        "Broadcast controls and YouTube access are separate.";

    // `scoring` and `main` outlive the sheet; `openURL` shows a page in the default browser.
    ScorekeepingAccessSheet(ScorekeeperCoordination& scoring, Executor& main,
                            std::function<void(const Url&)> openURL,
                            OrganizationAccessFactory organizationAccess);
    ~ScorekeepingAccessSheet() override;

  private:
    void showApproval();
    void removeApproval();
    void showState();

    ScorekeeperCoordination& scoring_;
    Executor& main_;
    std::function<void(const Url&)> openURL_;
    OrganizationAccessFactory organizationAccess_;
    std::vector<sigc::connection> connections_;
    Gtk::Box content_{Gtk::Orientation::VERTICAL, 16};
    Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Label title_{"Scorekeeping access"};
    Gtk::Box spacer_;
    Gtk::Button done_{"Done"};
    Gtk::Label note_{note};
    Gtk::ScrolledWindow scroller_;
    Gtk::Box list_{Gtk::Orientation::VERTICAL, 12};
    std::unique_ptr<QuelvoScoringApprovalView> approvalView_;
    std::unique_ptr<Gtk::Widget> organizationView_;
    Gtk::Label message_;
    Gtk::Box ready_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Image readySymbol_;
    Gtk::Label readyLabel_{"This game is ready for scoring"};
};

}  // namespace quelvo
