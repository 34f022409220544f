#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelvo::view_test {

// What view tests need of a real widget tree under the test display: controls found by the names
// assistive technologies read, the texts shown, keys and clicks as the operator gives them, and a
// picture of the widget for a person to see and for a test to read.

// Starts GTK once per test program, with the application's stylesheet.
void startGtk();
// The colour the installed stylesheet names `name` (as "quelvo_panel"); a failure of the test
// when it names none.
Gdk::RGBA themeColour(const Glib::ustring& name);
// Handles every GTK event that is due, without waiting.
void drainEvents();
// Runs the GTK main loop until `done` holds, at most `seconds` of real time; true when it held.
bool iterateUntil(const std::function<bool()>& done, double seconds = 20);

// The first widget below `root` (itself included), in tree order, whose accessible label is
// `name`, or a button whose label is; null when there is none.
Gtk::Widget* find(Gtk::Widget& root, const std::string& name);
// The button of that name; throws when there is none.
Gtk::Button& button(Gtk::Widget& root, const std::string& name);
// Empty when the widget's accessible property holds `text`; otherwise what it holds instead.
std::string accessibleMismatch(Gtk::Widget& widget, Gtk::Accessible::Property property,
                               const std::string& text);

// A click as the pointer makes it, at once: nothing on an insensitive button.
void click(Gtk::Widget& button);
// The same click without handling the events it causes: for a window whose main loop never
// falls idle, as with a running program, where the caller waits for what it expects instead.
void clickOnly(Gtk::Widget& button);
// Runs the action that the key `accelerator` (as "Escape") is bound to by a shortcut controller
// of `widget`; false when none binds it.
bool pressKey(Gtk::Widget& widget, const std::string& accelerator);

enum class ButtonLabels { include, leaveOut };
// Every visible label's text in the tree, in tree order.
std::vector<std::string> shownTexts(Gtk::Widget& root,
                                    ButtonLabels buttons = ButtonLabels::include);
// Whether the tree shows `text` in a label, drawn with the CSS class `cssClass` when one is given.
bool shows(Gtk::Widget& root, const std::string& text, const char* cssClass = nullptr);
// The text of the first label in the tree that holds a selection or the keyboard focus; empty
// when none does. A view that opens on a selected text shows it highlighted.
std::string selectedOrFocusedText(Gtk::Widget& root);

struct Background {
    double red = 0, green = 0, blue = 0;
};
// The widget as drawn once its layout settled, on `background`, written to the build folder's
// screenshots/ as `name`.png and handed back for a look at its pixels (ARGB32). Every state a view
// test pictures is also checked for images that show no symbol and for a button, drop-down, check
// box or menu bar drawn in the toolkit's own fill instead of the application's: each one fails the
// test.
Cairo::RefPtr<Cairo::ImageSurface> screenshot(Gtk::Widget& widget, const std::string& name,
                                              Background background = {});
// The pixel at (x, y) of a screenshot, as 0xRRGGBB.
std::uint32_t pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& image, int x, int y);
// Each channel of the two colours (0xRRGGBB) within one step of the other's.
bool sameColour(std::uint32_t a, std::uint32_t b);
// The contrast ratio of two colours (0xRRGGBB) as the accessibility guidelines define it: from 1
// (the same) to 21 (black and white).
double contrastRatio(std::uint32_t a, std::uint32_t b);
// Whether a control's fill (0xRRGGBB) is one the toolkit's own dark theme draws: its neutral
// greys, or its blue of a ticked box.
bool toolkitFill(std::uint32_t fill);
// Where `widget` lies in a screenshot of `root`: in `root`'s coordinates, moved by the padding
// and border its picture includes (none for a root without them).
graphene_rect_t boundsIn(const Gtk::Widget& root, const Gtk::Widget& widget);

// The file panel shown now, if any: GTK's own dialog, as no portal runs in the test session.
GtkWindow* shownFilePanel();

}  // namespace quelvo::view_test
