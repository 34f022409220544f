/*
 * Lays out a symbol, two lines of text and a chevron inside one flat button, and runs the given
 * action when it is clicked. The child widgets are managed, so they are freed with the card.
 */
#include "views/newbroadcast/RouteCard.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

RouteCard::RouteCard(const std::string& title, const std::string& subtitle, const char* symbol,
                     std::function<void()> action) {
    add_css_class("flat");
    add_css_class("quelvo-route-card");
    set_hexpand(true);
    // The button's child is a box and not a plain label, so the accessible name is set explicitly,
    // from the title alone.
    Accessibility::label(*this, title);
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 14);
    row.set_margin(16);
    auto& icon = *Gtk::make_managed<Gtk::Image>();
    QuelvoSymbols::show(icon, symbol);
    icon.set_size_request(26, -1);
    icon.add_css_class("quelvo-action");
    icon.add_css_class("quelvo-title-3");
    row.append(icon);
    auto& texts = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    texts.set_hexpand(true);
    texts.append(SheetParts::text(title, {"quelvo-headline"}));
    texts.append(SheetParts::text(subtitle, {"quelvo-callout", "quelvo-secondary"}));
    row.append(texts);
    auto& chevron = *Gtk::make_managed<Gtk::Image>();
    QuelvoSymbols::show(chevron, "chevron.right");
    chevron.add_css_class("quelvo-secondary");
    row.append(chevron);
    set_child(row);
    // The action runs inside the card's own click, so it must not destroy the card directly.
    signal_clicked().connect(std::move(action));
}

}  // namespace quelvo
