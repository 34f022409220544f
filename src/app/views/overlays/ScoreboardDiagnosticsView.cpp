/*
 * Builds the popover's widgets once and afterwards only rewrites their text. The title sits
 * directly in the view and everything else in one inner box, so show hides all but the title with
 * a single visibility switch. Grid rows are created the first time their index is needed and
 * reused after that. Button clicks are passed on as the view's own signals; nothing here touches
 * the model.
 */
#include "views/overlays/ScoreboardDiagnosticsView.hpp"

namespace quelvo {
namespace {

void leading(Gtk::Label& label) {
    label.set_xalign(0);
    label.set_halign(Gtk::Align::START);
    label.set_wrap(true);
}

}  // namespace

ScoreboardDiagnosticsView::ScoreboardDiagnosticsView() : Gtk::Box(Gtk::Orientation::VERTICAL, 10) {
    add_css_class("quelvo-caption-1");
    title_.set_text(ScoreboardDiagnosticsLines::title);
    title_.add_css_class("quelvo-headline");
    leading(title_);
    append(title_);

    rows_.set_column_spacing(8);
    rows_.set_row_spacing(4);
    for (Gtk::Label* label : {&requests_, &lastIssue_, &hint_}) leading(*label);
    hint_.add_css_class("quelvo-secondary");
    for (Gtk::Button* button : {&markFreezeButton_, &saveButton_}) {
        button->add_css_class("quelvo-button");
        button->add_css_class("compact");
        buttons_.append(*button);
    }
    saveButton_.add_css_class("primary");
    markFreezeButton_.signal_clicked().connect([this] { markFreeze_.emit(); });
    saveButton_.signal_clicked().connect([this] { saveDiagnostics_.emit(); });
    details_.append(rows_);
    details_.append(requests_);
    details_.append(lastIssue_);
    details_.append(buttons_);
    details_.append(hint_);
    append(details_);
    // Starts with the title alone, until the first lines arrive.
    show(std::nullopt);
}

void ScoreboardDiagnosticsView::show(const std::optional<ScoreboardDiagnosticsLines>& lines) {
    details_.set_visible(lines.has_value());
    // The hidden labels keep their old text; the next call with lines overwrites it.
    if (!lines) return;
    showRows(lines->rows);
    requests_.set_text(lines->requests);
    lastIssue_.set_text(lines->lastIssue);
    hint_.set_text(lines->hint);
}

void ScoreboardDiagnosticsView::showRows(const std::vector<ScoreboardDiagnosticsLines::Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        auto* label = dynamic_cast<Gtk::Label*>(rows_.get_child_at(0, row));
        auto* value = dynamic_cast<Gtk::Label*>(rows_.get_child_at(1, row));
        // Label and value are attached as a pair, so a missing label means the value is missing
        // too and one test covers both.
        if (!label) {
            label = Gtk::make_managed<Gtk::Label>();
            value = Gtk::make_managed<Gtk::Label>();
            leading(*label);
            leading(*value);
            label->add_css_class("quelvo-secondary");
            rows_.attach(*label, 0, row);
            rows_.attach(*value, 1, row);
        }
        label->set_text(rows[i].label);
        value->set_text(rows[i].value);
    }
}

}  // namespace quelvo
