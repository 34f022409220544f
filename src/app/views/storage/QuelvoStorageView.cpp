/*
 * Draws the storage sheet from the model and holds two lists of its own: the ticks in selected_
 * and the broadcasts awaiting an answer in pendingTrash_. The constructor builds the parts from
 * top to bottom, connects the model's signals and then fills the rows. A new broadcast list goes
 * to rebuildRows(), other watched changes to refresh(), which works out texts, visibility and
 * sensitivity afresh. A move to the Trash runs from confirmTrash() through the dialog to
 * answerConfirmation(), which alone calls the model for it.
 */
#include "views/storage/QuelvoStorageView.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/DesktopOpening.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/StorageCleanup.hpp"
#include "platform/Clock.hpp"
#include "views/components/EscapeKey.hpp"
#include "views/components/SelectableText.hpp"
#include "views/components/StorageStyle.hpp"

namespace quelvo {

namespace {

using StorageStyle::Tint;

const std::string footnote =
    "Folders include recordings and clips. Trash is recoverable; space may not become available "
    "until you empty Trash in " +
    linuxPlaces::fileManager + ". Quelvo never empties Trash.";

// Returns the label it was given, so calls can be nested inside append().
Gtk::Label& styled(Gtk::Label& label, const char* textStyle, Tint tint) {
    label.add_css_class(textStyle);
    StorageStyle::tint(label, tint);
    label.set_xalign(0);
    return label;
}

// A sentence that wraps within the sheet's width rather than widening it.
Gtk::Label& wrapping(Gtk::Label& label) {
    // The 60 characters bound the label's natural width; expanding then lets it fill the width the
    // sheet has.
    label.set_wrap(true);
    label.set_max_width_chars(60);
    label.set_hexpand(true);
    return label;
}

// A label the sheet owns through its parent box.
Gtk::Label& addLabel(Gtk::Box& box, const std::string& text, const char* textStyle, Tint tint) {
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    box.append(styled(*label, textStyle, tint));
    return *label;
}

Gtk::Box& addRow(Gtk::Box& box) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    box.append(*row);
    return *row;
}

// The empty box takes the spare width, so what is appended after it sits at the trailing edge. The
// place of this call among the appends therefore matters.
void addFlexibleSpace(Gtk::Box& row) {
    auto* space = Gtk::make_managed<Gtk::Box>();
    space->set_hexpand(true);
    row.append(*space);
}

void asLink(Gtk::Button& button) {
    button.add_css_class("quelvo-link");
    button.set_valign(Gtk::Align::CENTER);
}

void asSheetButton(Gtk::Button& button) {
    button.add_css_class("quelvo-button");
    button.set_valign(Gtk::Align::CENTER);
}

}  // namespace

// `blockers` is used only to connect signals and is not kept, while the other references are and
// must outlive the sheet. The order of the build calls is the order on screen, since each appends
// to this box. rebuildRows() comes after them because it fills list_ and ends in refresh().
QuelvoStorageView::QuelvoStorageView(const RecordingStorageState& storage, StorageCleanup& cleanup,
                                     const WallClock& clock, const Blockers& blockers,
                                     DesktopOpening& desktop, bool scanOnAppear,
                                     std::function<void()> dismiss)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 14),
      storage_(storage),
      cleanup_(cleanup),
      clock_(clock),
      desktop_(desktop),
      scanOnAppear_(scanOnAppear),
      dismiss_(std::move(dismiss)),
      openFolder_("Open recordings in " + linuxPlaces::fileManager) {
    add_css_class("quelvo-workspace");
    add_css_class("quelvo-sheet");
    add_css_class("quelvo-body");
    set_size_request(720, -1);
    set_hexpand(false);
    buildHeader();
    buildSpaceRows();
    buildLinks();
    buildList();
    buildFooter();
    watchModel(blockers);
    rebuildRows();
    // Runs on each mapping, so a sheet that is hidden and shown again scans again when
    // scanOnAppear_ is set.
    signal_map().connect([this] { appear(); });
}

QuelvoStorageView::~QuelvoStorageView() = default;

void QuelvoStorageView::buildHeader() {
    Gtk::Box& header = addRow(*this);
    Gtk::Label& title = addLabel(header, "Recording storage", "quelvo-title-2", Tint::primary);
    title.add_css_class("quelvo-bold");
    addFlexibleSpace(header);
    asSheetButton(done_);
    done_.signal_clicked().connect([this] { dismiss_(); });
    header.append(done_);
    onEscape(
        *this, [this] { dismiss_(); }, true);
}

void QuelvoStorageView::buildSpaceRows() {
    Gtk::Box& spaceRow = addRow(*this);
    spaceRow.append(styled(space_, "quelvo-title-3", Tint::primary));
    space_.add_css_class("quelvo-bold");
    addFlexibleSpace(spaceRow);
    asSheetButton(refresh_);
    // The ticks are the sheet's own state, with no model signal to announce them, so a handler
    // that changes selected_ calls refresh() itself.
    refresh_.signal_clicked().connect([this] {
        selected_.clear();
        cleanup_.scanStoredBroadcasts();
        refresh();
    });
    spaceRow.append(refresh_);
    addLabel(*this, "More than 10 GB required · 20 GB recommended before a game",
             "quelvo-caption-1", Tint::secondary);
    // The path is read once, while the sheet is built; refresh() does not draw it again.
    selectableText(
        addLabel(*this, storage_.recordingRoot().string(), "quelvo-caption-1", Tint::secondary));
}

void QuelvoStorageView::buildLinks() {
    Gtk::Box& links = addRow(*this);
    asLink(openFolder_);
    openFolder_.signal_clicked().connect([this] { desktop_.openRecordingFolder(); });
    links.append(openFolder_);
    addFlexibleSpace(links);
    asLink(selectOld_);
    selectOld_.signal_clicked().connect([this] {
        // Works on the broadcasts listed at the click and on the time of the click, not on those
        // of the sheet's opening.
        selected_.selectCompletedOlderThan30Days(cleanup_.storedBroadcasts().get(), clock_.now());
        refresh();
    });
    links.append(selectOld_);
    // This text is fixed; refresh() only shows or hides it.
    blocked_.set_text(
        "Stop the program, sending, recording and imports before cleanup. You can still review "
        "files.");
    append(wrapping(styled(blocked_, "quelvo-callout", Tint::attention)));
    append(wrapping(styled(scanError_, "quelvo-body", Tint::attention)));
}

void QuelvoStorageView::buildList() {
    scroller_.set_size_request(-1, 290);
    // No horizontal scrolling means the rows have to fit the width. The vertical bar is always
    // there and, with overlay off, takes space of its own beside the rows.
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::ALWAYS);
    scroller_.set_overlay_scrolling(false);
    list_.set_hexpand(true);
    scroller_.set_child(list_);
    append(scroller_);
    spinner_.start();
    inspecting_.append(spinner_);
    inspecting_.append(*Gtk::make_managed<Gtk::Label>("Inspecting saved broadcasts…"));
    // The variadic C call takes pairs of property and value, and -1 has to end them.
    gtk_accessible_update_property(GTK_ACCESSIBLE(inspecting_.gobj()),
                                   GTK_ACCESSIBLE_PROPERTY_LABEL, "Inspecting saved broadcasts…",
                                   -1);
    // The progress line and the empty text stay in list_ for good and are only hidden.
    // rebuildRows() removes just the rows and appends new ones below these two.
    list_.append(inspecting_);
    list_.append(styled(empty_, "quelvo-body", Tint::secondary));
}

void QuelvoStorageView::buildFooter() {
    append(wrapping(styled(actionMessage_, "quelvo-callout", Tint::primary)));
    selectableText(actionMessage_);
    append(*Gtk::make_managed<Gtk::Separator>());
    wrapping(addLabel(*this, footnote, "quelvo-caption-1", Tint::secondary));
    Gtk::Box& bottom = addRow(*this);
    bottom.append(styled(summary_, "quelvo-body", Tint::primary));
    addFlexibleSpace(bottom);
    asLink(clearSelection_);
    clearSelection_.signal_clicked().connect([this] {
        selected_.clear();
        refresh();
    });
    bottom.append(clearSelection_);
    asSheetButton(moveToTrash_);
    moveToTrash_.signal_clicked().connect([this] { confirmTrash(); });
    bottom.append(moveToTrash_);
}

// storageCleanupBlocked() is asked anew in each refresh(), and these signals only say when to ask.
// A further condition that blocks cleanup needs its signal here, or the buttons would keep their
// old state until something else changes.
void QuelvoStorageView::watchModel(const Blockers& blockers) {
    const ProgramControl& program = blockers.program;
    const OutputControl& output = blockers.output;
    // The braces hold pointers of one type, so a signal of another type needs a connect call of
    // its own.
    for (auto* changed :
         {&storage_.storageSpace().changed(), &storage_.storageChecked().changed(),
          &cleanup_.storageScanning().changed(), &cleanup_.storageCleaning().changed(),
          &cleanup_.storageScanError().changed(), &cleanup_.storageActionMessage().changed(),
          &program.status().changed(), &output.publisherStatus().changed(),
          &blockers.checks.checksRunning().changed(), &output.outputStarting().changed(),
          &program.busy().changed(), &blockers.broadcast.updateSessionActive().changed(),
          &blockers.clips.clipImports().changed(), &blockers.content.highlightLoading().changed(),
          &blockers.healthHistory.active().changed(), &blockers.healthHistory.saving().changed()}) {
        // The sheet is a sigc::trackable through its GTK base, so mem_fun connections end with it
        // although the model may live on. A lambda capturing this would not be dropped that way.
        changed->connect(sigc::mem_fun(*this, &QuelvoStorageView::refresh));
    }
    cleanup_.storedBroadcasts().changed().connect(
        sigc::mem_fun(*this, &QuelvoStorageView::rebuildRows));
}

void QuelvoStorageView::appear() {
    if (!scanOnAppear_) return;
    // Clears the message of an earlier cleanup, so it does not stand over the new scan.
    cleanup_.dismissActionMessage();
    cleanup_.scanStoredBroadcasts();
}

// Makes one row per stored broadcast, in the model's order. Ticks are kept by folder in selected_,
// not in the rows, so a folder still listed gets its tick back from the closing refresh().
void QuelvoStorageView::rebuildRows() {
    // rows_ owns the widgets, so list_ has to let go of each before clear() destroys it.
    for (auto& row : rows_) list_.remove(*row);
    rows_.clear();
    for (const StoredBroadcast& broadcast : cleanup_.storedBroadcasts().get()) {
        // Both handlers capture copies, the folder here and the broadcast below, since the model's
        // list may be replaced while the row exists.
        const std::filesystem::path folder = broadcast.folder;
        rows_.push_back(std::make_unique<StoredBroadcastRow>(
            broadcast, StoredBroadcastRow::Actions{
                           [this, folder](bool on) {
                               selected_.set(folder, on);
                               refresh();
                           },
                           [this, broadcast] { desktop_.showStoredBroadcastFiles(broadcast); }}));
        list_.append(*rows_.back());
    }
    refresh();
}

void QuelvoStorageView::refresh() {
    const bool scanning = cleanup_.storageScanning().get();
    const bool blocked = cleanup_.storageCleanupBlocked();
    // A scan, a block or a running cleanup locks the ticks, the selection by age and the move.
    // Refreshing is held back only by a scan, so files can still be listed anew while cleanup is
    // blocked.
    const bool locked = scanning || blocked || cleanup_.storageCleaning().get();
    const bool checked = storage_.storageChecked().get();
    space_.set_text(checked ? storage_.storageSpace()->label() : "Checking storage…");
    StorageStyle::tint(space_,
                       storage_.storageSpace()->needsAttention() ? Tint::attention : Tint::primary);
    refresh_.set_sensitive(!scanning);
    selectOld_.set_sensitive(!locked);
    blocked_.set_visible(blocked);
    scanError_.set_visible(cleanup_.storageScanError()->has_value());
    scanError_.set_text(cleanup_.storageScanError()->value_or(""));
    inspecting_.set_visible(scanning);
    empty_.set_visible(!scanning && cleanup_.storedBroadcasts()->empty());
    const auto& listed = cleanup_.storedBroadcasts().get();
    // Rows and entries are paired by index, as rebuildRows() made them, so the two must keep the
    // same length and order.
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        rows_[index]->update(selected_.contains(listed[index].folder), !locked);
    }
    actionMessage_.set_visible(cleanup_.storageActionMessage()->has_value());
    actionMessage_.set_text(cleanup_.storageActionMessage()->value_or(""));
    const std::vector<StoredBroadcast> selection = selected_.selection(listed);
    summary_.set_text(StorageSelection::summary(selection));
    // Clearing goes by the ticks themselves and stays possible while locked; the move needs ticks
    // matched against the listed broadcasts and no lock.
    clearSelection_.set_sensitive(!selected_.empty());
    moveToTrash_.set_sensitive(!selection.empty() && !locked);
}

void QuelvoStorageView::confirmTrash() {
    // The selection is fixed here, so the title, the message and the later move speak of the same
    // broadcasts even if the list changes while the dialog is open.
    pendingTrash_ = selected_.selection(cleanup_.storedBroadcasts().get());
    auto* parent = dynamic_cast<Gtk::Window*>(get_root());
    // The first false keeps the title plain text instead of markup, NONE leaves the buttons to the
    // calls below, and the last true makes the dialog modal.
    confirmation_ = std::make_unique<Gtk::MessageDialog>(
        StorageSelection::confirmationTitle(pendingTrash_), false, Gtk::MessageType::WARNING,
        Gtk::ButtonsType::NONE, true);
    // The root may be missing or no window, in which case the dialog opens without a parent.
    if (parent) confirmation_->set_transient_for(*parent);
    confirmation_->set_secondary_text(StorageSelection::confirmationMessage(pendingTrash_));
    confirmation_->add_button("Cancel", Gtk::ResponseType::CANCEL);
    confirmation_->add_button("Move to Trash", Gtk::ResponseType::ACCEPT)
        ->add_css_class("destructive-action");
    // Enter cancels, so the move takes a deliberate choice of its button.
    confirmation_->set_default_response(Gtk::ResponseType::CANCEL);
    confirmation_->signal_response().connect(
        [this](int response) { answerConfirmation(response); });
    confirmation_->present();
}

void QuelvoStorageView::answerConfirmation(int response) {
    // Closing the dialog arrives as another response and so counts as a cancel, which keeps the
    // ticks for another try.
    if (response == Gtk::ResponseType::ACCEPT) {
        cleanup_.trashStoredBroadcasts(pendingTrash_);
        selected_.clear();
    }
    pendingTrash_.clear();
    // Hidden rather than destroyed, since this runs inside the dialog's own response signal. The
    // next confirmTrash() replaces the object.
    confirmation_->hide();
    refresh();
}

}  // namespace quelvo
