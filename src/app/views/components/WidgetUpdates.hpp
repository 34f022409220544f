#pragma once

#include <gtkmm.h>

#include <initializer_list>

namespace quelvo::WidgetUpdates {

// Views refresh on every status report, five a second. GTK's setters notify, relayout and tell
// assistive technologies even when the value stays, so each of these sets only a new value.

void tooltip(Gtk::Widget& widget, const Glib::ustring& text);
// A text that may be cut short to its place: the label shows it, ending in "…" where it must,
// and its tooltip keeps it whole.
void wholeInTooltip(Gtk::Label& label, const Glib::ustring& text);
void label(Gtk::Button& button, const Glib::ustring& text);
void iconName(Gtk::Button& button, const Glib::ustring& name);
void fraction(Gtk::ProgressBar& bar, double value);
// Puts the class on the widget or takes it off.
void cssClass(Gtk::Widget& widget, const Glib::ustring& name, bool on);
// Of `classes`, only `chosen` stays on the widget.
void oneClassOf(Gtk::Widget& widget, std::initializer_list<Glib::ustring> classes,
                const Glib::ustring& chosen);

}  // namespace quelvo::WidgetUpdates
