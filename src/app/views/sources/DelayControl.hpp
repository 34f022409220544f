#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <string>

#include "views/components/ViewBinding.hpp"

namespace quelvo {

// An audio channel's delay: a stepper from 0 to 2000 ms in steps of 10, with what it does. A
// typed value snaps to its step and stays in range.
class DelayControl : public Gtk::Box {
  public:
    static constexpr double step = 10;

    DelayControl(const std::string& title, ViewBinding<std::int64_t> value);

    void refresh();
    const Gtk::Label& label() const { return label_; }
    Gtk::SpinButton& stepper() { return stepper_; }

  private:
    void changed();

    ViewBinding<std::int64_t> value_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label label_;
    Gtk::SpinButton stepper_;
    Gtk::Label caption_{"+ delays this audio. Saved for these inputs."};
    sigc::connection changes_;
};

}  // namespace quelvo
