#pragma once

#include <gtkmm.h>

namespace quelvo::Accessibility {

// The name assistive technologies read for `widget`, and what tests find it by.
void label(Gtk::Widget& widget, const Glib::ustring& text);
// The widget's current state in words.
void value(Gtk::Widget& widget, const Glib::ustring& text);
// What activating the widget does.
void hint(Gtk::Widget& widget, const Glib::ustring& text);
// Kept away from assistive technologies (or shown to them again).
void hidden(Gtk::Widget& widget, bool on);
// Whether the widget is the chosen one of its group.
void selected(Gtk::Widget& widget, bool on);
// A new button label replaced the accessible one that was given.
void labelReplaced(Gtk::Widget& widget);

}  // namespace quelvo::Accessibility
