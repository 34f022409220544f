/*
 * Stacks a checkmark over a colour swatch inside one button and names the button after its colour.
 * The constructor sets up what stays the same; show() then sets the patch, the mark, the dimming
 * and the state told to assistive technology from its caller's values, as the button holds no
 * model.
 */
#include "views/overlays/BannerColorButton.hpp"

#include <string>

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"

namespace quelvo {

BannerColorButton::BannerColorButton(ScoreboardColorChoice choice)
    : swatch_(40, 28, 6, {{0.5, 0.5, 0.5, 0.7}, 1}) {
    const std::string name(title(choice));
    QuelvoSymbols::show(check_, "checkmark");
    // The mark covers part of the swatch and must let clicks through.
    check_.set_can_target(false);
    layers_.set_child(swatch_);
    layers_.add_overlay(check_);
    set_child(layers_);
    add_css_class("quelvo-banner-color");
    set_tooltip_text(name);
    Accessibility::label(*this, "Banner color: " + name);
}

void BannerColorButton::show(const std::string& hex, bool selected, bool available) {
    swatch_.show(ScoreboardColors::color(hex));
    const bool dark = ScoreboardColors::usesDarkText(hex);
    TileParts::mark(check_, "dark", dark);
    TileParts::mark(check_, "light", !dark);
    check_.set_visible(selected);
    set_sensitive(available);
    set_opacity(available ? 1 : 0.35);
    Accessibility::selected(*this, selected);
}

}  // namespace quelvo
