#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "views/components/ViewBinding.hpp"

namespace quelvo {

// An audio channel's gain: the value as text over a slider in steps of half a decibel.
class GainControl : public Gtk::Box {
  public:
    static constexpr double step = 0.5;

    struct Range {
        double lowest;
        double highest;
    };

    GainControl(const std::string& accessibleLabel, Range range,
                std::function<std::string(double)> format, ViewBinding<double> value);

    void refresh();
    const Gtk::Label& text() const { return text_; }
    Gtk::Scale& slider() { return slider_; }
    // What a move of the slider to `decibels` writes: on the step, within the range.
    double snapped(double decibels) const;

  private:
    bool moved(Gtk::ScrollType scroll, double decibels);

    Range range_;
    std::function<std::string(double)> format_;
    ViewBinding<double> value_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL};
    Gtk::Label title_{"Gain"};
    Gtk::Label text_;
    Gtk::Scale slider_;
};

}  // namespace quelvo
