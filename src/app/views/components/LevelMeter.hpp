#pragma once

#include <gtkmm.h>

#include <string>

#include "model/presentation/AudioReadout.hpp"

namespace quelvo {

// A labelled level in dBFS over a thin bar from -60 to 0; no smoothing and no peak hold.
class LevelMeter : public Gtk::Box {
  public:
    explicit LevelMeter(const std::string& label);

    void show(float decibels);
    const Gtk::Label& value() const { return value_; }
    const Gtk::ProgressBar& bar() const { return bar_; }

  private:
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL};
    Gtk::Label label_;
    Gtk::Label value_;
    Gtk::ProgressBar bar_;
};

}  // namespace quelvo
