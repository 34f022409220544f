/*
 * Builds one CSS text for the window's widgets and installs it for the whole display. apply()
 * calls stylesheet(), which fills a template from three places: the Colour constants of
 * WindowTheme, turned into text by css(), the colours of QuelvoPalette and the font family of
 * QuelvoTypography. Views take their looks from it by putting class names on widgets, and GTK
 * restyles a widget when a class comes or goes. The class names are therefore a contract with the
 * views: a name changed on one side alone loses its look without any error.
 */
#include "views/components/WindowTheme.hpp"

#include <fmt/format.h>
#include <gtkmm.h>

#include "views/components/QuelvoPalette.hpp"
#include "views/components/QuelvoTypography.hpp"

namespace quelvo::WindowTheme {

namespace {

// Scales components of 0 to 1 to CSS channels of 0 to 255 with one decimal, and passes the opacity
// on as it is. css(background, 0.9) works out 0.035 * 255 = 8.925, 0.06 * 255 = 15.3 and 0.10 *
// 255 = 25.5 and returns "rgba(8.9,15.3,25.5,0.9)". Nothing is clamped here, so components and
// opacity have to lie within 0 to 1 already.
std::string css(Colour colour, double opacity = 1) {
    // fmt writes a decimal point whatever the process locale is, as no "L" is given. CSS depends
    // on that: a decimal comma would split one channel into two values. A printf-style call would
    // follow the locale instead.
    return fmt::format("rgba({:.1f},{:.1f},{:.1f},{})", colour.red * 255, colour.green * 255,
                       colour.blue * 255, opacity);
}

}  // namespace

// Points are logical pixels; continuous corners become plain radii.
std::string stylesheet() {
    namespace p = QuelvoPalette;
    // In this template a doubled brace is a literal CSS brace and a single pair such as {panel} is
    // a placeholder, so a new rule needs "{{" and "}}" around its body, and each new placeholder
    // needs an fmt::arg of the same name below. Palette values go in as they stand, without css().
    // The family is placed inside double quotes, so its text must bring none. Tints written as
    // plain rgba(...) numbers, such as the pale fill of the live chip beside {red}, do not follow
    // a change of the palette and have to be edited by hand.
    return fmt::format(
        R"css(
.quelvo-window-background {{ background-color: {background}; }}
popover > contents, popover > arrow {{
  background-color: {panel}; border-color: {border}; color: white;
}}
popover, menubar {{ font-family: "{family}"; }}
.quelvo-divider {{ background-color: {border}; min-height: 1px; }}
.quelvo-card {{
  background-color: {panel}; border: 1px solid {cardBorder}; border-radius: 14px; padding: 18px;
}}
.quelvo-section-title {{
  font-size: 12px; font-weight: 700; letter-spacing: 1.5px; color: {secondary};
}}
.quelvo-secondary {{ color: {secondary}; }}
.quelvo-monospace {{ font-family: monospace; font-size: 13.2px; }}
.quelvo-right-column {{
  background-color: {column}; border: 1.5px solid rgba(46,163,224,0.45); border-radius: 14px;
  padding: 14px;
}}
.quelvo-footer {{ font-size: 12px; font-weight: 500; color: {secondary}; }}
.quelvo-header-title {{ font-size: 26.4px; font-weight: 700; }}
.quelvo-engine-label {{
  font-size: 12px; font-weight: 700; letter-spacing: 1.7px; color: {secondary};
}}
.quelvo-live-chip {{ border-radius: 999px; padding: 8px 12px; font-weight: 700; }}
.quelvo-live-chip.live {{ color: {red}; background-color: rgba(255,69,58,0.12); }}
.quelvo-live-chip.waiting {{ color: {orange}; background-color: rgba(255,159,10,0.12); }}
.quelvo-live-dot {{ border-radius: 999px; min-width: 9px; min-height: 9px; }}
.live .quelvo-live-dot {{ background-color: {red}; }}
.waiting .quelvo-live-dot {{ background-color: {orange}; }}
.quelvo-counter {{ font-feature-settings: "tnum"; }}
.quelvo-message-bar {{ border-radius: 10px; padding: 0 12px; }}
.quelvo-message-bar.chips {{
  background-color: rgba(255,255,255,0.035); font-size: 12px; color: {secondary};
}}
.quelvo-message-bar.messages.tone-orange {{
  background-color: rgba(255,159,10,0.1); box-shadow: inset 0 0 0 1px rgba(255,159,10,0.3);
}}
.quelvo-message-bar.messages.tone-red {{
  background-color: rgba(255,69,58,0.1); box-shadow: inset 0 0 0 1px rgba(255,69,58,0.3);
}}
.quelvo-message-bar.messages.tone-secondary {{
  background-color: rgba(235,235,245,0.06); box-shadow: inset 0 0 0 1px rgba(235,235,245,0.18);
}}
.quelvo-message-bar button {{ min-height: 24px; padding: 2px 8px; }}
image.tone-red {{ color: {red}; }}
image.tone-orange {{ color: {orange}; }}
image.tone-secondary {{ color: {secondary}; }}
.quelvo-status-dot {{ border-radius: 999px; background-color: {secondary}; }}
.quelvo-status-dot.tone-red {{ background-color: {red}; }}
.quelvo-status-dot.tone-orange {{ background-color: {orange}; }}
.quelvo-status-dot.tone-green {{ background-color: {green}; }}
button.quelvo-status-info {{ padding: 3px; min-height: 0; min-width: 0; -gtk-icon-size: 14.4px; }}
.quelvo-picture {{ border-radius: 10px; }}
button.quelvo-connect-sources {{
  background: none; border: none; box-shadow: none; padding: 0;
}}
.quelvo-connect-label {{
  padding: 20px; border-radius: 14px; background-color: {backgroundVeil};
}}
.quelvo-connect-label image {{ color: {action}; }}
.quelvo-connect-label label {{ font-weight: 600; }}
button.quelvo-tile {{
  padding: 5px; border-radius: 8px; border: 1px solid {border}; background: none;
  box-shadow: none;
}}
button.quelvo-tile.on-program {{
  background-color: rgba(255,0,0,0.25); border: 2px solid red;
}}
button.quelvo-tile.unhealthy {{ border-color: {borderDim}; }}
button.quelvo-tile:focus:focus-visible {{ outline: 2px solid {action}; outline-offset: 1px; }}
.quelvo-tile-picture {{ background-color: rgba(0,0,0,0.4); border-radius: 5px; }}
.quelvo-tile-caption {{ font-weight: 700; color: {secondary}; }}
.on-program .quelvo-tile-caption, .healthy .quelvo-tile-caption {{ color: white; }}
.quelvo-capsule {{ min-height: 4px; border-radius: 2px; background-color: rgba(255,255,255,0.08); }}
.quelvo-capsule.lit {{ background-color: {action}; }}
.quelvo-capsule.lit.hot {{ background-color: {orange}; }}
.quelvo-speaker.muted {{ color: {orange}; }}
.quelvo-speaker.idle {{ color: {secondary}; opacity: 0.5; }}
.quelvo-speaker.level {{ color: {action}; }}
.quelvo-speaker.level.hot {{ color: {orange}; }}
.quelvo-semibold {{ font-weight: 600; }}
.quelvo-success {{ color: {green}; }}
.quelvo-failure {{ color: {red}; }}
.quelvo-pairing-code {{ font-family: monospace; font-size: 22px; font-weight: 700; }}
.quelvo-approval-code {{ font-family: monospace; font-size: 38.4px; font-weight: 600; }}
.quelvo-checklist-heading {{ font-size: 12px; font-weight: 600; letter-spacing: 1.3px; }}
.quelvo-checklist-status {{ font-size: 10.8px; font-weight: 600; }}
.quelvo-checklist-title {{ font-size: 14.4px; font-weight: 600; }}
.quelvo-checklist-footer {{ font-size: 10.8px; }}
.quelvo-phase-disc {{ border-radius: 999px; background-color: rgba(255,255,255,0.05); }}
.quelvo-phase-disc.current {{ background-color: {action}; color: white; font-weight: 500; }}
.quelvo-phase-title {{ font-size: 14.4px; color: {secondary}; }}
.quelvo-phase-title.current {{ color: white; font-weight: 500; }}
.quelvo-accent {{ color: {action}; }}
.quelvo-monospace-digits {{ font-feature-settings: "tnum"; }}
button.quelvo-chip {{
  padding: 9px 12px; min-height: 0; border-radius: 16px; box-shadow: none;
  font-size: 14.4px; font-weight: 500; color: rgba(255,255,255,0.75);
  background: rgba(255,255,255,0.045); border: 1px solid rgba(255,255,255,0.17);
}}
button.quelvo-chip.selected {{
  font-weight: 600; color: white; background: rgba(46,163,224,0.24);
  border: 1.5px solid {action};
}}
button.quelvo-chip.selected.unavailable {{
  background: rgba(255,159,10,0.24); border-color: {orange};
}}
button.quelvo-chip.selected image {{ color: {action}; }}
button.quelvo-chip.selected.unavailable image {{ color: {orange}; }}
button.quelvo-chip:disabled {{ opacity: 0.4; }}
button.quelvo-disclosure-row {{
  padding: 10px 9px; min-height: 0; border-radius: 8px; border: none; box-shadow: none;
  background: rgba(255,255,255,0.04);
}}
button.quelvo-disclosure-row.expanded {{ background: rgba(255,255,255,0.09); }}
.quelvo-chevron {{ -gtk-icon-size: 9px; }}
.quelvo-placement-map {{
  padding: 10px; border-radius: 10px; background-color: rgba(0,0,0,0.25);
  border: 1px solid rgba(255,255,255,0.25);
}}
button.quelvo-placement-cell {{
  min-height: 30px; padding: 0; border-radius: 5px; box-shadow: none; background: none;
  border: 1px solid rgba(255,255,255,0.5);
}}
button.quelvo-placement-cell.on {{
  background: rgba(46,163,224,0.3); border: 2px solid {action}; color: {action};
}}
button.quelvo-color-row {{
  padding: 6px 9px; min-height: 0; border-radius: 7px; border: none; box-shadow: none;
  background: rgba(235,235,245,0.042);
}}
button.quelvo-color-row.selected {{ background: rgba(46,163,224,0.18); }}
button.quelvo-scope-row, button.quelvo-game-row {{
  padding: 10px; min-height: 0; border: none; box-shadow: none; border-radius: 8px;
  background: rgba(255,255,255,0.04); color: white;
}}
button.quelvo-game-row {{ padding: 8px; border-radius: 6px; }}
button.quelvo-scope-row.selected, button.quelvo-game-row.selected {{
  background: rgba(255,255,255,0.12);
}}
button.quelvo-banner-color, button.quelvo-banner-logo {{
  padding: 0; min-height: 0; min-width: 0; border: none; box-shadow: none; background: none;
}}
button.quelvo-banner-color image.dark {{ color: black; }}
button.quelvo-banner-color image.light {{ color: white; }}
.quelvo-logo-badge {{
  -gtk-icon-size: 12px; color: white; background-color: black; border-radius: 999px;
}}
entry.quelvo-banner-line {{ font-size: 14.4px; }}
.quelvo-replay-panel {{ border-radius: 10px; box-shadow: inset 0 0 0 2px transparent; }}
.quelvo-replay-panel.drop-targeted {{ box-shadow: inset 0 0 0 2px {action}; }}
.quelvo-replay-box-clip {{ border-radius: 10px; }}
.quelvo-replay-box {{ border-radius: 10px; background-color: rgba(0,0,0,0.25); }}
button.quelvo-replay-button {{
  padding: 0; min-height: 0; background: none; border: none; box-shadow: none;
  -gtk-icon-shadow: 0 0 4px rgba(0,0,0,0.5);
}}
button.quelvo-replay-button.accent {{ color: {action}; }}
button.quelvo-replay-button.record {{ color: {red}; }}
button.quelvo-replay-button.reset {{ color: white; }}
button.quelvo-replay-chip {{
  padding: 0; min-height: 0; border-radius: 16px; box-shadow: none; font-weight: 400;
  background: rgba(235,235,245,0.072); border: 1px solid transparent;
}}
button.quelvo-replay-chip.selected {{
  font-weight: 600; background: rgba(46,163,224,0.25); border-color: {action};
}}
.quelvo-replay-media {{ background-color: black; }}
.quelvo-review-row {{ padding: 14px; border-radius: 10px; background-color: {background}; }}
.quelvo-meter-row {{ font-size: 13.2px; }}
progressbar.quelvo-level-bar > trough {{
  min-height: 7px; border-radius: 999px; background-color: rgba(255,255,255,0.07);
}}
progressbar.quelvo-level-bar > trough > progress {{
  min-height: 7px; border-radius: 999px; background-color: {green};
}}
progressbar.quelvo-level-bar.hot > trough > progress {{ background-color: {orange}; }}
)css",
        fmt::arg("green", p::success), fmt::arg("background", css(background)),
        fmt::arg("border", css(border)), fmt::arg("borderDim", css(border, 0.45)),
        fmt::arg("cardBorder", css(border, 0.65)), fmt::arg("panel", css(panel)),
        fmt::arg("column", css(column)), fmt::arg("backgroundVeil", css(background, 0.9)),
        fmt::arg("secondary", p::secondaryLabel), fmt::arg("action", p::action),
        fmt::arg("red", p::destructive), fmt::arg("orange", p::attention),
        fmt::arg("family", QuelvoTypography::family));
}

// Needs a display, so GTK must be initialised before the call. Each call builds and adds another
// provider without removing an earlier one, so once per process is enough. The rules hold for
// every window on the display, which is why nearly all selectors start from a "quelvo-" class; the
// ones for popover, menubar and the tone images reach any such widget.
void apply() {
    auto provider = Gtk::CssProvider::create();
    // Order and specificity in the text decide which rule wins. The game row first shares 10px
    // padding and an 8px radius with the scope row, and its own later rule of equal weight turns
    // them into 8px and 6px; moved above the shared rule it would lose both. The hot colour of a
    // capsule wins by its extra class, and as its selector also asks for "lit", a capsule with
    // "hot" alone keeps the dim ground. A declaration GTK cannot parse is dropped while the rest
    // still loads, so a typing mistake shows as a missing look and not as a failed start.
    provider->load_from_data(stylesheet());
    // The display keeps its own reference, so the provider outlives the local pointer. Application
    // priority ranks above the desktop theme and the toolkit settings, and below the user's own
    // style sheet. Against another provider of the same priority, the one added later wins where
    // selectors are equally specific.
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace quelvo::WindowTheme
