#pragma once

#include <gtkmm.h>

namespace quelvo::StorageStyle {

// The text colours of the storage views, as classes of the shared stylesheet.
enum class Tint { primary, secondary, attention };

inline void tint(Gtk::Widget& widget, Tint tint) {
    widget.remove_css_class("quelvo-secondary");
    widget.remove_css_class("quelvo-attention");
    if (tint == Tint::secondary) widget.add_css_class("quelvo-secondary");
    if (tint == Tint::attention) widget.add_css_class("quelvo-attention");
}

}  // namespace quelvo::StorageStyle
