/*
 * Installs one CSS string for the whole default display and asks GTK for its dark variant. Both
 * calls look up the default display, so apply belongs after GTK has been initialised with a
 * display.
 */
#include "shell/QuelvoTheme.hpp"

#include <gtkmm.h>

namespace quelvo {

namespace {

constexpr const char* stylesheet = R"css(
.quelvo-workspace {
  background-color: #0e1116;
  color: #f2f4f7;
  font-family: "Inter";
  font-size: 15.6px;
}
.quelvo-title-2 { font-size: 20.4px; font-weight: 600; }
)css";

}  // namespace

void QuelvoTheme::apply() {
    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = true;
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(stylesheet);
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace quelvo
