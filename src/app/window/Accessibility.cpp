/*
 * Sets what assistive technology reads about a widget. Text goes through one property helper,
 * while states build their own values because their types differ.
 */
#include "window/Accessibility.hpp"

namespace quelvo::Accessibility {

namespace {

// GTK reads the value by the type it was initialised with, so `init` has to come before `set`.
void set(Gtk::Widget& widget, Gtk::Accessible::Property property, const Glib::ustring& text) {
    Glib::Value<Glib::ustring> value;
    value.init(Glib::Value<Glib::ustring>::value_type());
    value.set(text);
    widget.update_property(property, value);
}

}  // namespace

void label(Gtk::Widget& widget, const Glib::ustring& text) {
    set(widget, Gtk::Accessible::Property::LABEL, text);
}

void value(Gtk::Widget& widget, const Glib::ustring& text) {
    set(widget, Gtk::Accessible::Property::VALUE_TEXT, text);
}

void hint(Gtk::Widget& widget, const Glib::ustring& text) {
    set(widget, Gtk::Accessible::Property::DESCRIPTION, text);
}

void hidden(Gtk::Widget& widget, bool on) {
    // This state is a plain boolean, unlike the selected state below.
    Glib::Value<bool> value;
    value.init(Glib::Value<bool>::value_type());
    value.set(on);
    widget.update_state(Gtk::Accessible::State::HIDDEN, value);
}

// A state that may also be undefined takes an integer.
void selected(Gtk::Widget& widget, bool on) {
    // 1 means selected and 0 means selectable but not selected, which differs from undefined,
    // where the widget can't be selected at all.
    Glib::Value<int> value;
    value.init(Glib::Value<int>::value_type());
    value.set(on ? 1 : 0);
    widget.update_state(Gtk::Accessible::State::SELECTED, value);
}

}  // namespace quelvo::Accessibility
