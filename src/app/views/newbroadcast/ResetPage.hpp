#pragma once

#include <gtkmm.h>

#include "model/NewBroadcastFlow.hpp"

namespace quelvo {

class LiveScoreLoop;

// Shown while a broadcast is loaded: its title and the reset, which asks first.
class ResetPage : public Gtk::Box {
  public:
    ResetPage(NewBroadcastFlow& flow, const LiveScoreLoop& scores);

    Gtk::Button& resetButton() { return reset_; }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    const LiveScoreLoop& scores_;
    Gtk::Label title_;
    Gtk::Button reset_{"Reset Broadcast"};
};

}  // namespace quelvo
