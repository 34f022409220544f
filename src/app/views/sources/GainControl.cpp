/*
 * Shows a bound gain in decibels as text over a slider. A move of the slider goes through
 * snapped() into the binding, then refresh() redraws text, accessible value and slider from what
 * the binding holds.
 */
#include "views/sources/GainControl.hpp"

#include <algorithm>
#include <cmath>

#include "views/components/Accessibility.hpp"

namespace quelvo {

GainControl::GainControl(const std::string& accessibleLabel, Range range,
                         std::function<std::string(double)> format, ViewBinding<double> value)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 13),
      range_(range),
      format_(std::move(format)),
      value_(std::move(value)) {
    title_.set_hexpand(true);
    title_.set_halign(Gtk::Align::START);
    text_.add_css_class("quelvo-monospace-digits");
    row_.append(title_);
    row_.append(text_);
    slider_.set_adjustment(
        Gtk::Adjustment::create(range.lowest, range.lowest, range.highest, step, 6 * step));
    slider_.set_draw_value(false);
    slider_.set_hexpand(true);
    slider_.add_css_class("quelvo-gain-slider");
    Accessibility::label(slider_, accessibleLabel);
    // False connects ahead of GTK's own handler, so the true that moved() returns keeps the slider
    // from taking the raw position.
    slider_.signal_change_value().connect(sigc::mem_fun(*this, &GainControl::moved), false);
    append(row_);
    append(slider_);
    refresh();
}

void GainControl::refresh() {
    const double decibels = value_.get();
    const std::string text = format_(decibels);
    text_.set_text(text);
    Accessibility::value(slider_, text);
    // This does not emit change-value, so drawing never leads back into moved().
    slider_.set_value(decibels);
}

double GainControl::snapped(double decibels) const {
    if (!std::isfinite(decibels)) return value_.get();
    // With a step of 0.5, -7.3 becomes -14.6 steps, rounds to -15 and gives -7.5. Clamping last
    // keeps the result within the range even where an end is off the step.
    return std::clamp(std::round(decibels / step) * step, range_.lowest, range_.highest);
}

// The slider shows what the model then holds, never a value of its own.
bool GainControl::moved(Gtk::ScrollType, double decibels) {
    const double value = snapped(decibels);
    if (value != value_.get()) value_.set(value);
    refresh();
    return true;
}

}  // namespace quelvo
