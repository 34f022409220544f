#pragma once

#include <gtkmm.h>

namespace quelvo::TileParts {

// Adds or removes one style class.
void mark(Gtk::Widget& widget, const char* cssClass, bool on);
// A preview tile's rounded, darkened picture over its 16:9 ground.
void stylePicture(Gtk::Overlay& picture, Gtk::Widget& ground);

}  // namespace quelvo::TileParts
