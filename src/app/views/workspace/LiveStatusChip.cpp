/*
 * Turns an optional LiveChip into widget state: show() overwrites the style class, texts and
 * tooltip, and takes its decisions from the chip alone, so the caller must call it again for the
 * time to advance.
 */
#include "views/workspace/LiveStatusChip.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

LiveStatusChip::LiveStatusChip() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8) {
    add_css_class("quelvo-live-chip");
    add_css_class("quelvo-callout");
    set_valign(Gtk::Align::CENTER);
    dot_.add_css_class("quelvo-live-dot");
    dot_.set_valign(Gtk::Align::CENTER);
    counter_.add_css_class("quelvo-counter");
    append(dot_);
    append(label_);
    append(counter_);
    set_visible(false);
}

void LiveStatusChip::show(const std::optional<LiveChip>& chip) {
    set_visible(chip.has_value());
    // The labels keep their old texts while hidden; the next chip replaces them.
    if (!chip) return;
    WidgetUpdates::oneClassOf(*this, {"live", "waiting"}, chip->live ? "live" : "waiting");
    label_.set_text(chip->label);
    counter_.set_visible(chip->counter.has_value());
    counter_.set_text(chip->counter.value_or(""));
    WidgetUpdates::tooltip(*this, chip->help);
}

}  // namespace quelvo
