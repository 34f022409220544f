#pragma once

#include <gtkmm.h>

#include "model/YouTubeLifecycle.hpp"

namespace quelvo::SheetParts {

// A sheet's stack: padded 24 points, `width` wide, in the body style.
void styleSheet(Gtk::Box& sheet, int width);
// A sheet's title: bold, in the second title size.
void styleHeading(Gtk::Label& title);
// A wrapping paragraph, as plain text.
void styleText(Gtk::Label& text);
// A button row: `leading`, a flexible space, `trailing`.
void fillRow(Gtk::Box& row, Gtk::Widget& leading, Gtk::Widget& trailing);
// Asks for control of the event's ending, or opens the approval page when one was asked for.
void connectYouTubeEnding(YouTubeLifecycle* youtube);

}  // namespace quelvo::SheetParts
