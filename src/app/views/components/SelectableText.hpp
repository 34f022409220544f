#pragma once

#include <gtkmm.h>

namespace quelvo {

// Makes `label` a text the operator may select and copy with the pointer. It takes no keyboard
// focus, so a view or popover that opens never lands on it and shows its whole text selected.
Gtk::Label& selectableText(Gtk::Label& label);

}  // namespace quelvo
