/*
 * Lists the folders of the recording model, one row each, with buttons that hand a path to the
 * `reveal_` callback. The refresh button only asks the model to look again; the rows are redone by
 * `rebuildRows`, which is registered on the model's recordings value. Each rebuild drops the old
 * rows and makes new ones, so a row must not hold state that has to last.
 */
#include "views/sheets/ReviewPanel.hpp"

#include <system_error>

#include "healthhistory/BroadcastHealthJournal.hpp"
#include "model/RecordingList.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo {

namespace {

// The caption is the same on each row, so the accessible label also names the folder: for a folder
// "final" a screen reader gets "Show Files of final".
Gtk::Button& rowButton(const char* label, const std::string& accessibleLabel,
                       std::function<void()> action) {
    auto& button = *Gtk::make_managed<Gtk::Button>(label);
    button.add_css_class("quelvo-button");
    Accessibility::label(button, accessibleLabel);
    button.signal_clicked().connect(std::move(action));
    return button;
}

}  // namespace

ReviewPanel::ReviewPanel(RecordingList& recordings, Reveal reveal)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      recordings_(recordings),
      reveal_(std::move(reveal)) {
    auto& header = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    header.append(sheetTitle("Local recordings"));
    refresh_.add_css_class("quelvo-button");
    refresh_.signal_clicked().connect([this] { recordings_.refreshRecordings(); });
    header.append(refresh_);
    append(header);
    hint_.add_css_class("quelvo-secondary");
    hint_.set_wrap(true);
    hint_.set_xalign(0);
    hint_.set_margin_top(40);
    hint_.set_margin_bottom(40);
    append(hint_);
    append(list_);
    refreshOn(sigc::mem_fun(*this, &ReviewPanel::rebuildRows), recordings.recordings());
    rebuildRows();
}

// Rows look for the history file only while they are built, so a history written while the panel
// was off screen shows up here even if the folder list is unchanged.
void ReviewPanel::on_map() {
    Gtk::Box::on_map();
    rebuildRows();
}

// `list_` owns the managed rows and `rows_` only points at them. Removing a row can destroy it, so
// pointers taken from `rows()` earlier must not be used after a rebuild.
void ReviewPanel::rebuildRows() {
    for (Gtk::Box* row : rows_) list_.remove(*row);
    rows_.clear();
    const auto& folders = recordings_.recordings().get();
    hint_.set_visible(folders.empty());
    for (const auto& folder : folders) {
        Gtk::Box& row = rowFor(folder);
        list_.append(row);
        rows_.push_back(&row);
    }
}

// The folder's name is outside text: a plain label, never markup.
Gtk::Box& ReviewPanel::rowFor(const std::filesystem::path& folder) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    row.add_css_class("quelvo-review-row");
    auto& symbol = QuelvoSymbols::image("film.stack");
    symbol.add_css_class("quelvo-accent");
    row.append(symbol);
    const std::string name = folder.filename().string();
    auto& label = *Gtk::make_managed<Gtk::Label>(name);
    label.add_css_class("quelvo-monospace");
    label.set_use_markup(false);
    label.set_hexpand(true);
    label.set_xalign(0);
    label.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    label.set_tooltip_text(name);
    row.append(label);
    const std::filesystem::path history = folder / BroadcastHealthJournal::historyFile;
    std::error_code error;
    // With the `error_code` overload a folder that cannot be read gives false instead of throwing,
    // and its row just lacks the history button.
    if (std::filesystem::exists(history, error)) {
        row.append(rowButton("Health history", "Health history of " + name,
                             [this, history] { reveal_(history); }));
    }
    row.append(
        rowButton("Show Files", "Show Files of " + name, [this, folder] { reveal_(folder); }));
    return row;
}

}  // namespace quelvo
