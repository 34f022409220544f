/*
 * Makes small widgets shared by the organization views. They are returned by reference but managed
 * by GTK, so the container they are appended to takes over their lifetime and the caller must not
 * delete them.
 */
#include "views/organizationviews/OrganizationViewParts.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo::OrganizationViewParts {

Gtk::Button& button(const std::string& title, Emphasis emphasis, bool enabled,
                    std::function<void()> action) {
    auto& shown = *Gtk::make_managed<Gtk::Button>(title);
    shown.add_css_class("quelvo-button");
    if (emphasis == primary) shown.add_css_class("primary");
    if (emphasis == destructive) shown.add_css_class("destructive");
    shown.set_halign(Gtk::Align::START);
    shown.set_sensitive(enabled);
    // An empty action leaves the button without a handler instead of connecting an empty slot.
    if (action) shown.signal_clicked().connect(std::move(action));
    return shown;
}

Gtk::Box& progress(const std::string& title) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    auto& spinner = *Gtk::make_managed<Gtk::Spinner>();
    spinner.set_spinning(true);
    // The title beside it already says what is going on, so the spinner is not announced.
    Accessibility::hidden(spinner, true);
    row.append(spinner);
    row.append(SheetParts::text(title, {"quelvo-callout"}));
    return row;
}

}  // namespace quelvo::OrganizationViewParts
