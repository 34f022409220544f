/*
 * Small styling helpers for GTK tiles: one switches a CSS class on or off, the others give a
 * picture overlay and its caption their fixed classes and their clipping or ellipsis settings.
 */
#include "window/TileParts.hpp"

namespace quelvo::TileParts {

void mark(Gtk::Widget& widget, const char* cssClass, bool on) {
    if (on) {
        widget.add_css_class(cssClass);
    } else {
        widget.remove_css_class(cssClass);
    }
}

void stylePicture(Gtk::Overlay& picture, Gtk::Widget& ground) {
    picture.set_overflow(Gtk::Overflow::HIDDEN);
    picture.add_css_class("quelvo-tile-picture");
    picture.set_child(ground);
}

void styleCaption(Gtk::Label& caption) {
    caption.add_css_class("quelvo-caption-2");
    caption.add_css_class("quelvo-tile-caption");
    caption.set_ellipsize(Pango::EllipsizeMode::END);
    caption.set_single_line_mode(true);
}

}  // namespace quelvo::TileParts
