/*
 * Builds the heading of a source row and updates the status shown in it. showStatus() colours its
 * label through showTone(), which also serves other widgets that carry a tone.
 */
#include "views/sources/SourceRowParts.hpp"
#include "views/components/WidgetUpdates.hpp"

#include "views/components/QuelvoSymbols.hpp"

namespace quelvo::SourceRowParts {

// The row, image and name belong to their GTK parents, while `status` stays the caller's and must
// outlive its place in the row. The expanding name pushes it to the end.
Gtk::Box& heading(const std::string& title, const char* symbol, Gtk::Label& status) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    auto& image = QuelvoSymbols::image(symbol);
    auto& name = *Gtk::make_managed<Gtk::Label>(title);
    name.add_css_class("quelvo-semibold");
    name.set_hexpand(true);
    name.set_halign(Gtk::Align::START);
    status.add_css_class("quelvo-caption-1");
    row.append(image);
    row.append(name);
    row.append(status);
    return row;
}

void showTone(Gtk::Widget& widget, SourcesPanelState::Tone tone) {
    using Tone = SourcesPanelState::Tone;
    WidgetUpdates::oneClassOf(widget,
                              {SourcesPanelState::toneClass(Tone::secondary),
                               SourcesPanelState::toneClass(Tone::attention),
                               SourcesPanelState::toneClass(Tone::success)},
                              SourcesPanelState::toneClass(tone));
}

void showStatus(Gtk::Label& label, const std::optional<SourcesPanelState::Status>& status) {
    label.set_visible(status.has_value());
    // A hidden label keeps its last text and tone until the next status replaces them.
    if (!status) return;
    label.set_text(status->text);
    showTone(label, status->tone);
}

}  // namespace quelvo::SourceRowParts
