#pragma once

#include <gtkmm.h>

#include "model/NewBroadcastFlow.hpp"
#include "views/newbroadcast/DestinationPage.hpp"
#include "views/newbroadcast/SegmentedPicker.hpp"

namespace quelvo {

// A saved local game: its score line, resume or fresh copy, and where it is sent.
class SavedGamePage : public Gtk::Box {
  public:
    SavedGamePage(NewBroadcastFlow& flow, ClipboardWriter clipboard);

    SegmentedPicker& scores() { return scores_; }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    SegmentedPicker scores_;
    Gtk::Label explanation_;
    DestinationPage destination_;
};

}  // namespace quelvo
