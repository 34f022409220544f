/*
 * Loads the embedded CSS text into a provider and attaches it to the default display.
 */
#include "views/components/QuelvoTheme.hpp"

#include <gtkmm.h>

namespace quelvo {

namespace embedded {
std::string_view styleSheet();
}

std::string_view QuelvoTheme::stylesheet() {
    return embedded::styleSheet();
}

// Needs GTK initialised with an open display, since both the default settings and the default
// display come from it.
void QuelvoTheme::apply() {
    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = true;
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(std::string(stylesheet()));
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace quelvo
