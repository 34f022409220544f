#pragma once

#include <gtkmm.h>

#include <memory>

#include "model/FileChooser.hpp"
#include "model/NewBroadcastFlow.hpp"
#include "views/newbroadcast/BroadcastTeamEditor.hpp"

namespace quelvo {

// "Teams & branding" (or the host's branding): one team editor per team of the draft.
class BrandingPage : public Gtk::Box {
  public:
    BrandingPage(NewBroadcastFlow& flow, FileChooser* chooser);

    BroadcastTeamEditor& home() { return *home_; }
    // None unless the draft is a sports event.
    BroadcastTeamEditor* away() { return away_.get(); }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    std::unique_ptr<BroadcastTeamEditor> home_;
    std::unique_ptr<BroadcastTeamEditor> away_;
    Gtk::Label libraryIssue_;
};

}  // namespace quelvo
