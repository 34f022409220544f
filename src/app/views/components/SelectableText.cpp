/*
 * Turns on pointer selection for a label and returns the same label.
 */
#include "views/components/SelectableText.hpp"

namespace quelvo {

Gtk::Label& selectableText(Gtk::Label& label) {
    label.set_selectable(true);
    label.set_focusable(false);
    return label;
}

}  // namespace quelvo
