#include "views/components/TileParts.hpp"

namespace quelvo::TileParts {

// GTK notifies a class change even when the class was already there or already gone.
void mark(Gtk::Widget& widget, const char* cssClass, bool on) {
    if (widget.has_css_class(cssClass) == on) return;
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

}  // namespace quelvo::TileParts
