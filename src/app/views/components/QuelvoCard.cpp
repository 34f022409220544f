/*
 * Builds the plain pieces of a panel: a vertical box styled as a card, and factory functions for
 * titles and a divider, whose looks come mainly from CSS classes.
 */
#include "views/components/QuelvoCard.hpp"

#include "views/components/SheetParts.hpp"

namespace quelvo {

QuelvoCard::QuelvoCard(int spacing) : Gtk::Box(Gtk::Orientation::VERTICAL, spacing) {
    add_css_class("quelvo-card");
    set_hexpand(true);
    set_valign(Gtk::Align::FILL);
}

// The label is managed: the container it is put in owns and deletes it, so callers only borrow the
// reference.
Gtk::Label& sectionTitle(const Glib::ustring& text) {
    auto* title = Gtk::make_managed<Gtk::Label>(text);
    title->add_css_class("quelvo-section-title");
    title->set_halign(Gtk::Align::START);
    return *title;
}

Gtk::Label& sheetTitle(const Glib::ustring& text) {
    auto& title = *Gtk::make_managed<Gtk::Label>(text);
    SheetParts::styleHeading(title);
    title.set_hexpand(true);
    return title;
}

Gtk::Separator& divider() {
    auto& line = *Gtk::make_managed<Gtk::Separator>();
    line.add_css_class("quelvo-divider");
    return line;
}

}  // namespace quelvo
