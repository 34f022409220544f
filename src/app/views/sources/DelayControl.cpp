/*
 * Keeps a label and a spin button in step with a bound whole number of milliseconds. An edit
 * passes through changed() into the binding, and refresh() draws the binding back into both
 * widgets. changed() draws nothing itself, so the label follows an edit once refresh() is called.
 */
#include "views/sources/DelayControl.hpp"

#include <cmath>

#include "model/InputSettings.hpp"
#include "model/presentation/AudioReadout.hpp"
#include "views/components/Accessibility.hpp"

namespace quelvo {

DelayControl::DelayControl(const std::string& title, ViewBinding<std::int64_t> value)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 6), value_(std::move(value)) {
    label_.set_hexpand(true);
    label_.set_halign(Gtk::Align::START);
    label_.add_css_class("quelvo-monospace-digits");
    // The page increment is 100 steps, so Page Up and Page Down move by 1000 ms.
    stepper_.set_adjustment(
        Gtk::Adjustment::create(0, 0, double(InputSettings::maximumDelayMS), step, 100 * step));
    stepper_.set_digits(0);
    stepper_.set_numeric(true);
    stepper_.set_snap_to_ticks(true);
    Accessibility::label(stepper_, title);
    row_.append(label_);
    row_.append(stepper_);
    caption_.set_wrap(true);
    caption_.set_xalign(0);
    caption_.add_css_class("quelvo-caption-1");
    caption_.add_css_class("quelvo-secondary");
    append(row_);
    append(caption_);
    changes_ =
        stepper_.signal_value_changed().connect(sigc::mem_fun(*this, &DelayControl::changed));
    refresh();
}

// Drawing the model's value must not write it back.
void DelayControl::refresh() {
    const std::int64_t milliseconds = value_.get();
    label_.set_text(AudioReadout::delay(milliseconds));
    // Unblocked, a bound 2500 would be clamped to 2000 by the button and written back through
    // changed().
    changes_.block();
    stepper_.set_value(double(milliseconds));
    changes_.unblock();
}

void DelayControl::changed() {
    const auto milliseconds = std::int64_t(std::llround(stepper_.get_value()));
    if (milliseconds != value_.get()) value_.set(milliseconds);
}

}  // namespace quelvo
