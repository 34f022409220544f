/*
 * Draws a scoring status as a symbol whose tone becomes a CSS class, with the title set as tooltip
 * and accessible label.
 */
#include "views/scorekeeper/ScoringStatusIcon.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo {

namespace {

const char* toneClass(ScoringAccessStatus::Tone tone) {
    switch (tone) {
        case ScoringAccessStatus::Tone::success:
            return "quelvo-success";
        case ScoringAccessStatus::Tone::attention:
            return "quelvo-attention";
        case ScoringAccessStatus::Tone::neutral:
            break;
    }
    return "quelvo-secondary";
}

}  // namespace

ScoringStatusIcon::ScoringStatusIcon() {
    set_size_request(20, 24);
    set_valign(Gtk::Align::CENTER);
    symbol_.set_hexpand(true);
    symbol_.set_valign(Gtk::Align::CENTER);
    // The box carries the label, so the image is hidden from assistive technology to avoid a
    // second, nameless element.
    Accessibility::hidden(symbol_, true);
    append(symbol_);
}

void ScoringStatusIcon::show(const ScoringAccessStatus::Icon& icon) {
    QuelvoSymbols::show(symbol_, icon.symbol);
    // The previous tone must go first, or a change from success to attention would leave both
    // classes on the symbol. The pointer is null until the first show(), and later points to a
    // string literal, so it stays valid.
    if (toneClass_) symbol_.remove_css_class(toneClass_);
    toneClass_ = toneClass(icon.tone);
    symbol_.add_css_class(toneClass_);
    set_tooltip_text(icon.title);
    Accessibility::label(*this, icon.title);
}

}  // namespace quelvo
