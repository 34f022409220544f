#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

namespace quelvo::shell_test {

// Runs whatever the main loop has ready, without waiting.
void drainEvents();
// The widget under `root` whose accessible name, or button label, is `name`; null if none.
Gtk::Widget* find(Gtk::Widget& root, const std::string& name);
// The button of that name; throws when there is none.
Gtk::Button& button(Gtk::Widget& root, const std::string& name);
// The texts of every label that is not a button's, top to bottom.
std::vector<std::string> texts(Gtk::Widget& root);
// Leaves a PNG of the window in the build folder's screenshots/ for a person to look at.
void saveScreenshot(Gtk::Window& window, const std::string& name);
// Runs the action that the window's own shortcuts bind to `keyval` without modifiers; false
// when none is bound.
bool pressKey(Gtk::Window& window, guint keyval);

}  // namespace quelvo::shell_test
