/*
 * A button whose whole appearance comes from one Look. show stores the Look and writes it to the
 * mark, the text, the tooltip, the style marks and the accessible state together, so these stay in
 * step.
 */
#include "views/components/SourceSelectionChip.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

SourceSelectionChip::SourceSelectionChip(std::string label, std::function<void()> action)
    : label_(std::move(label)) {
    add_css_class("quelvo-chip");
    content_.set_valign(Gtk::Align::CENTER);
    mark_.set_valign(Gtk::Align::CENTER);
    text_.set_use_markup(false);
    text_.set_wrap(true);
    text_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    text_.set_xalign(0);
    text_.set_justify(Gtk::Justification::LEFT);
    content_.append(mark_);
    content_.append(text_);
    set_child(content_);
    signal_clicked().connect(std::move(action));
    // Starts from a default Look: no name, not selected, mark hidden.
    show({});
}

void SourceSelectionChip::show(const Look& look) {
    look_ = look;
    mark_.set_visible(look.selected);
    // The two flags are independent: `selected` decides whether the mark is seen and `unavailable`
    // which one it is. An unavailable chip that is not selected therefore shows no warning icon,
    // though it is still marked "unavailable".
    QuelvoSymbols::show(mark_, look.unavailable ? "exclamationmark.triangle.fill" : "checkmark");
    text_.set_text(look.name);
    WidgetUpdates::tooltip(*this, look.name);
    TileParts::mark(*this, "selected", look.selected);
    TileParts::mark(*this, "unavailable", look.unavailable);
    Accessibility::label(*this, label_ + ": " + look.name);
    Accessibility::value(*this, look.selected ? "Selected" : "Not selected");
    Accessibility::selected(*this, look.selected);
}

}  // namespace quelvo
