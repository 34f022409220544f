#include "views/components/QuelvoTheme.hpp"

#include <fmt/format.h>
#include <gtkmm.h>

#include "views/components/QuelvoPalette.hpp"
#include "views/components/QuelvoTypography.hpp"

namespace quelvo {

namespace {

std::string typeScale() {
    std::string css;
    for (const QuelvoTypography::TextStyle& style : QuelvoTypography::styles) {
        css += fmt::format(".{} {{ font-size: {:.1f}px; font-weight: {}; }}\n", style.cssClass,
                           style.baseSize * QuelvoTypography::scale, style.bold ? 700 : 400);
    }
    return css;
}

std::string textColours() {
    return fmt::format(
        ".quelvo-secondary {{ color: {}; }}\n.quelvo-attention {{ color: {}; }}\n"
        ".quelvo-success {{ color: {}; }}\n"
        ".quelvo-bold {{ font-weight: 700; }}\n.quelvo-sheet {{ padding: 24px; }}\n"
        ".quelvo-tile {{ background-color: rgba(255,255,255,0.04); border-radius: 8px; }}\n"
        ".quelvo-scorekeeper-page-shown {{ background-color: white; border-radius: 8px; }}\n"
        ".quelvo-team-card {{ background-color: rgba(255,255,255,0.04); border-radius: 10px; "
        "padding: 14px; }}\n"
        ".quelvo-logo-well {{ background-color: rgba(255,255,255,0.05); border-radius: 8px; }}\n"
        ".quelvo-logo-well.targeted {{ background-color: alpha({}, 0.2); }}\n",
        QuelvoPalette::secondaryLabel, QuelvoPalette::attention, QuelvoPalette::success,
        QuelvoPalette::action);
}

// Continuous corners become a plain 8 px radius; points are logical pixels. The minimum height
// of 28 holds for the padded button, while GTK applies it to the content inside the padding.
// The border is an inset shadow: stroked inside the edge, it takes no room.
std::string buttons() {
    namespace p = QuelvoPalette;
    return fmt::format(R"css(
button.quelvo-button {{
  font-family: "{family}"; font-weight: 500; font-size: 13.2px;
  padding: 7px 10px; min-height: 14px; min-width: 0; border-radius: 8px;
  color: white; background: {surface}; border: none; box-shadow: inset 0 0 0 1px {border};
}}
button.quelvo-button.compact {{ font-size: 12px; padding: 5px 6px; min-height: 18px; }}
button.quelvo-button.primary {{ color: {ink}; background: {action}; box-shadow: none; }}
button.quelvo-button.attention {{ color: {attention}; }}
button.quelvo-button.destructive {{
  color: {destructive}; background: {destructiveFill};
  box-shadow: inset 0 0 0 1px {destructiveBorder};
}}
button.quelvo-button:hover {{ background-image: image(rgba(255,255,255,0.06)); }}
button.quelvo-button:active {{ opacity: 0.7; }}
button.quelvo-button:disabled {{
  color: {secondary}; background-color: rgba(255,255,255,0.021); background-image: none;
}}
button.quelvo-button.primary:disabled {{ background-color: alpha({action}, 0.3); }}
button.quelvo-button.destructive:disabled {{ background-color: rgba(255,69,58,0.048); }}
button.quelvo-link {{
  padding: 0; min-height: 0; background: none; border: none; box-shadow: none; color: {action};
}}
button.quelvo-link:active {{ opacity: 0.7; }}
button.quelvo-link:disabled {{ color: {secondary}; opacity: 0.45; }}
)css",
                       fmt::arg("family", QuelvoTypography::family),
                       fmt::arg("surface", p::surface), fmt::arg("border", p::border),
                       fmt::arg("ink", p::ink), fmt::arg("action", p::action),
                       fmt::arg("attention", p::attention), fmt::arg("destructive", p::destructive),
                       fmt::arg("destructiveFill", p::destructiveFill),
                       fmt::arg("destructiveBorder", p::destructiveBorder),
                       fmt::arg("secondary", p::secondaryLabel));
}

}  // namespace

std::string QuelvoTheme::stylesheet() {
    return fmt::format(
               ".quelvo-workspace {{ background-color: {}; color: white; font-family: "
               "\"{}\"; font-size: {:.1f}px; }}\n",
               QuelvoPalette::window, QuelvoTypography::family, 13 * QuelvoTypography::scale) +
           typeScale() + textColours() + buttons();
}

void QuelvoTheme::apply() {
    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = true;
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(stylesheet());
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace quelvo
