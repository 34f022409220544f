#pragma once

#include <gtkmm.h>

#include "model/NewBroadcastFlow.hpp"
#include "views/newbroadcast/BroadcastDatePicker.hpp"
#include "views/newbroadcast/SegmentedPicker.hpp"

namespace quelvo {

// "What are you broadcasting?": title, event type, sport or subject, subtitle, venue and time.
// It checks nothing: Continue validates the step.
class EventPage : public Gtk::Box {
  public:
    explicit EventPage(NewBroadcastFlow& flow);

    Gtk::DropDown& sportPicker() { return sport_; }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    SegmentedPicker eventType_;
    Gtk::DropDown sport_;
    Gtk::Box* sportField_ = nullptr;
    Gtk::Box* subjectField_ = nullptr;
    BroadcastDatePicker date_;
};

}  // namespace quelvo
