/*
 * Compares a widget's present value with the wanted one and calls the GTK setter only when they
 * differ. The state compared is the widget's own, so nothing is cached here and a value set
 * elsewhere is still noticed.
 */
#include "views/components/WidgetUpdates.hpp"

#include "views/components/Accessibility.hpp"

namespace quelvo::WidgetUpdates {

void tooltip(Gtk::Widget& widget, const Glib::ustring& text) {
    if (widget.get_tooltip_text() != text) widget.set_tooltip_text(text);
}

void wholeInTooltip(Gtk::Label& label, const Glib::ustring& text) {
    if (label.get_text() != text) label.set_text(text);
    tooltip(label, text);
}

void label(Gtk::Button& button, const Glib::ustring& text) {
    if (button.get_label() == text) return;
    button.set_label(text);
    // Runs only after a real replacement and after set_label(), so it meets the button with its
    // new text.
    Accessibility::labelReplaced(button);
}

void iconName(Gtk::Button& button, const Glib::ustring& name) {
    if (button.get_icon_name() != name) button.set_icon_name(name);
}

void fraction(Gtk::ProgressBar& bar, double value) {
    // Meant for 0 to 1: GTK clamps 1.2 to 1, so the comparison would differ at each call and set
    // it again.
    if (bar.get_fraction() != value) bar.set_fraction(value);
}

void cssClass(Gtk::Widget& widget, const Glib::ustring& name, bool on) {
    if (widget.has_css_class(name) == on) return;
    if (on) {
        widget.add_css_class(name);
    } else {
        widget.remove_css_class(name);
    }
}

void oneClassOf(Gtk::Widget& widget, std::initializer_list<Glib::ustring> classes,
                const Glib::ustring& chosen) {
    for (const Glib::ustring& each : classes) {
        if (each != chosen && widget.has_css_class(each)) widget.remove_css_class(each);
    }
    // The chosen class is added even when it is not among `classes`.
    if (!widget.has_css_class(chosen)) widget.add_css_class(chosen);
}

}  // namespace quelvo::WidgetUpdates
