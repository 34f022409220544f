#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

namespace quelvo::storage_test {

// What view tests need of a real widget tree under the test display: controls found by the names
// assistive technologies read, the texts shown, and a picture of the widget for a person to see.
namespace view {

// Starts GTK once, with the application's stylesheet.
void startGtk();
// Handles every GTK event that is due, without waiting.
void drainEvents();
// The widget whose accessible name is `name`: a label given to it, or a button's label; the
// first in tree order, null when there is none.
Gtk::Widget* find(Gtk::Widget& root, const std::string& name);
// Clicks the button as a pointer would, at once (a key activation waits for its animation).
void press(Gtk::Button& button);
// Runs the action that the key `accelerator` (as "Escape") is bound to by a shortcut controller
// of `widget`; false when none binds it.
bool pressKey(Gtk::Widget& widget, const std::string& accelerator);
// Every label's text shown in the tree, in tree order.
std::vector<std::string> shownTexts(Gtk::Widget& root);
// Whether the tree shows `text` in a label, drawn with the CSS class `cssClass` when one is given.
bool shows(Gtk::Widget& root, const std::string& text, const char* cssClass = nullptr);
// Writes the widget as drawn to `name`.png in the build's screenshots folder.
void saveScreenshot(Gtk::Widget& widget, const std::string& name);

}  // namespace view

}  // namespace quelvo::storage_test
