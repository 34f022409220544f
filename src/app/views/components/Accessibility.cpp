/*
 * Sends accessible properties and states to GTK, but only when they differ from the last value
 * given here. Each setter first asks a memory attached to the widget, which stores a new value and
 * says whether it changed; only then is a typed GTK value built and sent. The memory sees only
 * what passes through these functions, so a label changed by another route has to be forgotten
 * through labelReplaced.
 */
#include "views/components/Accessibility.hpp"

#include <string>

namespace quelvo::Accessibility {

namespace {

// The last value given for each property and state, kept on the widget: GTK has no getter for
// them, and an update with the same value would still be sent to assistive technologies.
GQuark memoryOf(const char* kind, int which) {
    // The kind is part of the key because properties and states are separate enumerations whose
    // numbers overlap.
    const std::string name = std::string("quelvo-accessible-") + kind + std::to_string(which);
    return g_quark_from_string(name.c_str());
}

bool remember(Gtk::Widget& widget, GQuark key, const Glib::ustring& value) {
    auto* held = static_cast<Glib::ustring*>(g_object_get_qdata(G_OBJECT(widget.gobj()), key));
    if (held && *held == value) return false;
    // The widget owns this copy: GObject runs the deleter when the value is replaced or the widget
    // is finalized.
    g_object_set_qdata_full(G_OBJECT(widget.gobj()), key, new Glib::ustring(value),
                            [](gpointer data) { delete static_cast<Glib::ustring*>(data); });
    return true;
}

bool rememberProperty(Gtk::Widget& widget, Gtk::Accessible::Property property,
                      const Glib::ustring& text) {
    return remember(widget, memoryOf("property-", int(property)), text);
}

bool rememberState(Gtk::Widget& widget, Gtk::Accessible::State state, int value) {
    return remember(widget, memoryOf("state-", int(state)), std::to_string(value));
}

void set(Gtk::Widget& widget, Gtk::Accessible::Property property, const Glib::ustring& text) {
    if (!rememberProperty(widget, property, text)) return;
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
    if (!rememberState(widget, Gtk::Accessible::State::HIDDEN, on)) return;
    Glib::Value<bool> value;
    value.init(Glib::Value<bool>::value_type());
    value.set(on);
    widget.update_state(Gtk::Accessible::State::HIDDEN, value);
}

// A state that may also be undefined takes an integer.
void selected(Gtk::Widget& widget, bool on) {
    if (!rememberState(widget, Gtk::Accessible::State::SELECTED, on)) return;
    Glib::Value<int> value;
    value.init(Glib::Value<int>::value_type());
    value.set(on ? 1 : 0);
    widget.update_state(Gtk::Accessible::State::SELECTED, value);
}

void labelReplaced(Gtk::Widget& widget) {
    // Storing null removes the remembered text and frees it. Without this, giving "Play" again
    // after the button's label was replaced would look unchanged and would not be sent.
    g_object_set_qdata(G_OBJECT(widget.gobj()),
                       memoryOf("property-", int(Gtk::Accessible::Property::LABEL)), nullptr);
}

}  // namespace quelvo::Accessibility
