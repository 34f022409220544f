#pragma once

#include <gtkmm.h>

#include <memory>

#include "model/NewBroadcastFlow.hpp"
#include "views/components/OrganizationSetupRequest.hpp"
#include "views/newbroadcast/SegmentedPicker.hpp"

namespace quelvo {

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
