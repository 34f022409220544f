/*
 * Builds the card once in the constructor; after that, `refresh` rewrites only the clock text and
 * the level meter. It runs once directly and is registered with the program's status for later
 * updates. The controls change nothing here: the storage row and "Review Files" set flags in the
 * shared view state, and the folder button calls the desktop object. Those objects are held by
 * reference, so they must outlive the panel.
 */
#include "views/storage/RecordingArchivePanel.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/DesktopOpening.hpp"
#include "model/ProgramControl.hpp"
#include "model/presentation/AudioTileState.hpp"
#include "model/presentation/SecondCount.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo {

namespace {

// The label is managed, so the box it is appended to owns it; a caller that does not append it
// leaves it without an owner.
Gtk::Label& note(const char* text) {
    auto& label = *Gtk::make_managed<Gtk::Label>(text);
    label.add_css_class("quelvo-caption-1");
    label.add_css_class("quelvo-secondary");
    label.set_xalign(0);
    label.set_wrap(true);
    return label;
}

}  // namespace

RecordingArchivePanel::RecordingArchivePanel(const ProgramControl& program,
                                             const RecordingStorageState& storage,
                                             DesktopOpening& desktop, WorkspaceViewState& view)
    : QuelvoCard(12), program_(program), desktop_(desktop), view_(view), storage_(storage, [this] {
          // The callback reads `view_` through `this`. `view_` is declared before `storage_`, so
          // it is already bound when the row is built.
          view_.showStorage.assign(true);
      }) {
    append(titleRow());
    append(storage_);
    append(meter_);
    append(note("60-second segments + session manifest"));
    append(note("Full-session health history saved with recordings"));
    append(buttonRow());
    refreshOn(sigc::mem_fun(*this, &RecordingArchivePanel::refresh), program.status());
    refresh();
}

Gtk::Box& RecordingArchivePanel::titleRow() {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& title = sectionTitle("LOCAL ARCHIVE");
    title.set_hexpand(true);
    title.set_xalign(0);
    row.append(title);
    clock_.add_css_class("quelvo-monospace-digits");
    Accessibility::label(clock_, "Recording time");
    row.append(clock_);
    return row;
}

Gtk::Box& RecordingArchivePanel::buttonRow() {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& label = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    label.append(QuelvoSymbols::image("folder"));
    label.append(*Gtk::make_managed<Gtk::Label>("Review Files"));
    // The child box takes the place of a plain button label, so the button's name for assistive
    // tools is set separately below.
    review_.set_child(label);
    review_.add_css_class("quelvo-button");
    review_.set_hexpand(false);
    Accessibility::label(review_, "Review Files");
    review_.signal_clicked().connect([this] { view_.showFiles.assign(true); });
    folder_.set_label(linuxPlaces::fileManagerButton);
    folder_.add_css_class("quelvo-button");
    folder_.signal_clicked().connect([this] { desktop_.openRecordingFolder(); });
    row.append(review_);
    row.append(folder_);
    return row;
}

void RecordingArchivePanel::refresh() {
    // Clock and meter are read from the same status object within one call.
    const EngineStatus& status = program_.status().get();
    clock_.set_text(SecondCount::clock(status.recordingSeconds));
    meter_.show(AudioTileState::decibels(status.mixLevel.outputPeak));
}

}  // namespace quelvo
