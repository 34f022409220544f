#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "model/NewBroadcastFlow.hpp"
#include "views/newbroadcast/SegmentedPicker.hpp"

namespace quelvo {

// What the organization setup view is built with: the scopes of one kind, whether switching
// organizations is refused now, and what opening a game or the rehearsal does.
struct OrganizationSetupRequest {
    std::vector<QuelvoOrganizationScope> scopes;
    std::function<bool()> switchingLocked;
    // Emitted whenever `switchingLocked` may have changed.
    sigc::signal<void()>* lockChanged = nullptr;
    std::function<void(const QuelvoOrganizationScope&, const QuelvoOrganizationGame&)> openGame;
    std::function<void()> openRehearsal;
};
using OrganizationSetupFactory =
    std::function<std::unique_ptr<Gtk::Widget>(OrganizationSetupRequest)>;

// "Connect your Zorvanta game": School or Team, the setup view for the configured scopes of
// that kind, and the way back to the game code.
class OrganizationPage : public Gtk::Box {
  public:
    OrganizationPage(NewBroadcastFlow& flow, OrganizationSetupFactory setup);

    // The setup view of the chosen kind; none when no scope is of it.
    Gtk::Widget* setupView() const { return setupView_.get(); }

  private:
    void followKind();
    void rebuildSetup();

    NewBroadcastFlow& flow_;
    OrganizationSetupFactory setup_;
    SegmentedPicker kind_;
    Gtk::Box setupArea_{Gtk::Orientation::VERTICAL, 18};
    std::unique_ptr<Gtk::Widget> setupView_;
    bool shownSchool_;
};

}  // namespace quelvo
