#pragma once

#include <gtkmm.h>

#include <memory>

#include "model/NewBroadcastFlow.hpp"
#include "views/components/ClipboardWriter.hpp"
#include "views/components/StatusInfoButton.hpp"

namespace quelvo {

// "Where should it go?": a local rehearsal, or a YouTube stream key with an optional watch link
// and server. The key is typed into a masked field and never shown back.
class DestinationPage : public Gtk::Box {
  public:
    DestinationPage(NewBroadcastFlow& flow, ClipboardWriter clipboard);

    Gtk::PasswordEntry& streamKey() { return key_; }
    Gtk::Switch& localRehearsal() { return local_; }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    Gtk::Box localRow_{Gtk::Orientation::HORIZONTAL, 10};
    Gtk::Switch local_;
    Gtk::Box youtube_{Gtk::Orientation::VERTICAL, 16};
    std::unique_ptr<StatusInfoButton> info_;
    Gtk::PasswordEntry key_;
    Gtk::Expander server_{"Server address"};
    Gtk::Widget* scoringNote_ = nullptr;
};

}  // namespace quelvo
