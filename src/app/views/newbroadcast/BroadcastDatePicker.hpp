#pragma once

#include <gtkmm.h>

#include "model/NewBroadcastFlow.hpp"

namespace quelvo {

// "Date & time": the draft's date shown in local time, a calendar with hour and minute to change
// it, and "Now".
class BroadcastDatePicker : public Gtk::Box {
  public:
    explicit BroadcastDatePicker(NewBroadcastFlow& flow);

    const Gtk::MenuButton& shown() const { return shown_; }
    Gtk::Calendar& calendar() { return calendar_; }
    Gtk::SpinButton& hour() { return hour_; }
    Gtk::SpinButton& minute() { return minute_; }

  private:
    void refresh();
    void choose();

    NewBroadcastFlow& flow_;
    Gtk::MenuButton shown_;
    Gtk::Popover popover_;
    Gtk::Box choice_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Calendar calendar_;
    Gtk::SpinButton hour_;
    Gtk::SpinButton minute_;
    bool showing_ = false;
};

}  // namespace quelvo
