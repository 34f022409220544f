#pragma once

#include <gtkmm.h>

#include "model/NewBroadcastFlow.hpp"

namespace quelvo {

// Shown while a broadcast is loaded: its title and the reset, which asks first.
class ResetPage : public Gtk::Box {
  public:
    explicit ResetPage(NewBroadcastFlow& flow);

    Gtk::Button& resetButton() { return reset_; }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    Gtk::Label title_;
    Gtk::Button reset_{"Reset Broadcast"};
};

}  // namespace quelvo
