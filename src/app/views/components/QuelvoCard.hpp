#pragma once

#include <gtkmm.h>

namespace quelvo {

// A panel's rounded, filled and outlined surface: its content stacks from the top-left corner
// and the surface fills whatever space the parent gives.
class QuelvoCard : public Gtk::Box {
  public:
    explicit QuelvoCard(int spacing);
};

// The section title of the window's cards, shown verbatim.
Gtk::Label& sectionTitle(const Glib::ustring& text);
// A sheet's or a sheet section's title: bold, in the second title size, filling its row.
Gtk::Label& sheetTitle(const Glib::ustring& text);
// A line in the window's border colour.
Gtk::Separator& divider();

}  // namespace quelvo
