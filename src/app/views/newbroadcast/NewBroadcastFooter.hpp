#pragma once

#include <gtkmm.h>

#include "model/NewBroadcastFlow.hpp"

namespace quelvo {

// Back, a space, and the route's forward button ("Continue", "Prepare broadcast", "Resume game"
// or "Prepare fresh copy"), each only where the route has it.
class NewBroadcastFooter : public Gtk::Box {
  public:
    explicit NewBroadcastFooter(NewBroadcastFlow& flow);

    Gtk::Button& backButton() { return back_; }
    Gtk::Button& forwardButton() { return forward_; }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    Gtk::Button back_{"Back"};
    Gtk::Button forward_;
};

}  // namespace quelvo
