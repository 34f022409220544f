#pragma once

#include <gtkmm.h>

#include <functional>

namespace quelvo {

// Runs `action` on the Escape key pressed in `widget`, or anywhere in its window when `global`.
void onEscape(Gtk::Widget& widget, std::function<void()> action, bool global = false);

}  // namespace quelvo
