/*
 * Draws a placement button whose lit state is held by the checkmark's visibility: show() sets it
 * and lit() reads it back. A cell starts unlit, and a click changes nothing here; whoever handles
 * the click has to call show() again.
 */
#include "views/overlays/PlacementCell.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

PlacementCell::PlacementCell(const std::string& accessibleLabel, int height) {
    QuelvoSymbols::show(check_, "checkmark");
    set_child(check_);
    add_css_class("quelvo-placement-cell");
    set_hexpand(true);
    // Sets a minimum height only; the width comes from the space the row shares out.
    set_size_request(-1, height);
    Accessibility::label(*this, accessibleLabel);
    show(false, "");
}

void PlacementCell::show(bool on, const std::string& tooltip) {
    check_.set_visible(on);
    TileParts::mark(*this, "on", on);
    WidgetUpdates::tooltip(*this, tooltip);
    Accessibility::value(*this, on ? "Selected" : "Not selected");
    Accessibility::selected(*this, on);
}

void stylePlacementMap(Gtk::Widget& map, const std::string& accessibleLabel) {
    map.add_css_class("quelvo-placement-map");
    map.set_hexpand(true);
    Accessibility::label(map, accessibleLabel);
}

}  // namespace quelvo
