#pragma once

#include <gtkmm.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "model/YouTubeLifecycle.hpp"

namespace quelvo::SheetParts {

// The small pieces sheets and their pages are made of.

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

// A wrapping, leading-aligned label with the stylesheet's classes (as "quelvo-headline",
// "quelvo-secondary").
Gtk::Label& text(const Glib::ustring& shown, std::initializer_list<const char*> classes = {});
// A title in the subheadline size and secondary colour over `content`, at full width.
Gtk::Box& labeled(const Glib::ustring& title, Gtk::Widget& content);
// A rounded text field showing `initial`, named `name` for assistive technologies; every edit
// reaches `edited`.
Gtk::Entry& field(const Glib::ustring& placeholder, const Glib::ustring& name,
                  const std::string& initial, std::function<void(std::string)> edited);
// An icon named by a symbol, beside a text.
Gtk::Box& symbolLabel(const char* symbol, const Glib::ustring& shown,
                      std::initializer_list<const char*> classes);
// A vertical page stack, leading-aligned.
void page(Gtk::Box& box, int spacing);

}  // namespace quelvo::SheetParts
