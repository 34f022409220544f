/*
 * Draws one audio level as a name and reading over a bar, taking text, fill and hot mark from a
 * single `AudioReadout::level` result so that they agree.
 */
#include "views/components/LevelMeter.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

LevelMeter::LevelMeter(const std::string& label)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 5), label_(label) {
    add_css_class("quelvo-meter");
    label_.set_hexpand(true);
    label_.set_halign(Gtk::Align::START);
    row_.add_css_class("quelvo-meter-row");
    row_.add_css_class("quelvo-secondary");
    row_.append(label_);
    row_.append(value_);
    bar_.add_css_class("quelvo-level-bar");
    bar_.set_hexpand(true);
    Accessibility::label(bar_, label);
    append(row_);
    append(bar_);
    // Starts at the bottom of the bar's range, so text, fill and accessible value are set before
    // the first reading comes.
    show(-60);
}

void LevelMeter::show(float decibels) {
    const AudioReadout::Level level = AudioReadout::level(decibels);
    value_.set_text(level.text);
    WidgetUpdates::fraction(bar_, level.fill);
    TileParts::mark(bar_, "hot", level.hot);
    Accessibility::value(bar_, level.text);
}

}  // namespace quelvo
