/*
 * Guides the first setup of this computer through a checklist of installation, camera and
 * microphone access, recording space and two points the user ticks off. refresh() copies the
 * permission answers and asks storage for a new reading, while redraw() turns the current values
 * into texts, marks and button states. Between them sits checks(), which gathers the values into
 * one snapshot used both for drawing and for leaving the sheet. The two ticks are kept in the
 * defaults store, so they survive closing the sheet. Access requests finish later through a
 * callback that first makes sure the view still exists.
 */
#include "views/sheets/FirstRunView.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/CaptureAuthorizations.hpp"
#include "model/RecordingStorageState.hpp"
#include "platform/DefaultsStore.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo {

namespace {

Gtk::Label& text(const std::string& content, const char* cssClass) {
    auto& label = *Gtk::make_managed<Gtk::Label>(content);
    label.set_xalign(0);
    label.set_wrap(true);
    label.add_css_class(cssClass);
    return label;
}

}  // namespace

FirstRunView::FirstRunView(DefaultsStore& defaults, WindowRequests& window,
                           RecordingStorageState& storage, const CaptureAuthorizations& asked,
                           Operations operations, InstallTest installed)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      defaults_(defaults),
      window_(window),
      storage_(storage),
      asked_(asked),
      operations_(std::move(operations)),
      installed_(std::move(installed)) {
    add_css_class("quelvo-sheet");
    set_margin(26);
    // The sheet aims at 660 by 620. The margin of 26 takes 52 from each dimension, so the request
    // is 608 by 568.
    set_size_request(660 - 52, 620 - 52);
    auto& title = text("Welcome to Zorvanta Quelvo", "quelvo-bold");
    title.add_css_class("title-2");
    append(title);
    append(text("Get " + linuxPlaces::thisComputer + " ready before your first game.",
                "quelvo-secondary"));
    buildList();
    buildFooter();
    // The stored ticks are loaded before the toggle handlers are connected, so loading does not
    // write them back or redraw a half-built view. A key that was never stored counts as not
    // reviewed.
    recordingReviewed_.set_active(
        defaults.boolValue(FirstRunChecklist::recordingReviewedKey).value_or(false));
    recoveryReviewed_.set_active(
        defaults.boolValue(FirstRunChecklist::recoveryReviewedKey).value_or(false));
    recordingReviewed_.signal_toggled().connect([this] {
        defaults_.setBool(FirstRunChecklist::recordingReviewedKey, recordingReviewed_.get_active());
        redraw();
    });
    recoveryReviewed_.signal_toggled().connect([this] {
        defaults_.setBool(FirstRunChecklist::recoveryReviewedKey, recoveryReviewed_.get_active());
        redraw();
    });
    // Coming back from the system's settings picks up a changed answer.
    signal_map().connect([this] {
        // The window is looked up on mapping because a widget has no root until it is placed in
        // one.
        refresh();
        if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) {
            activeWatch_ = window->property_is_active().signal_changed().connect([this, window] {
                if (window->is_active()) refresh();
            });
        }
    });
    // Mapping connects anew each time, so without this a sheet shown twice would refresh twice per
    // activation, and the handler could outlast the view's stay in that window.
    signal_unmap().connect([this] { activeWatch_.disconnect(); });
    // Only an answer equal to true counts as granted; anything else leaves the item open.
    cameraAllowed_ = asked.camera == true;
    microphoneAllowed_ = asked.microphone == true;
    // The space is read on a worker; its answer arrives after the refresh that asked for it.
    refreshOn(sigc::mem_fun(*this, &FirstRunView::takeFreeSpace), storage.storageSpace(),
              storage.storageChecked());
    redraw();
}

// Reads the latest figure that is available. refresh() calls this at once, and the storage signals
// call it again when a new reading comes in, so the row may briefly show the older number.
void FirstRunView::takeFreeSpace() {
    freeGB_ = operations_.freeRecordingDiskGB();
    redraw();
}

FirstRunView::~FirstRunView() {
    *alive_ = false;
    activeWatch_.disconnect();
}

void FirstRunView::buildRow(CheckRow& row, const std::string& title) {
    row.title.set_text(title);
    row.title.set_xalign(0);
    row.title.add_css_class("heading");
    row.detail.set_xalign(0);
    row.detail.set_wrap(true);
    row.detail.add_css_class("quelvo-secondary");
    row.lines.append(row.title);
    row.lines.append(row.detail);
    row.mark.set_valign(Gtk::Align::START);
    row.box.append(row.mark);
    row.box.append(row.lines);
}

// The two states use opposite classes, so the one that no longer applies is removed before the
// other is added. Calling it again with the same state changes nothing.
void FirstRunView::showRow(CheckRow& row, const std::string& detail, bool done) {
    row.detail.set_text(detail);
    QuelvoSymbols::show(row.mark, done ? "checkmark.circle.fill" : "circle");
    row.mark.remove_css_class(done ? "quelvo-secondary" : "quelvo-success");
    row.mark.add_css_class(done ? "quelvo-success" : "quelvo-secondary");
    // The mark is only a picture, so the state is also given in words to assistive technology.
    Accessibility::value(row.box, done ? "done" : "open");
}

void FirstRunView::buildList() {
    buildRow(install_, linuxPlaces::installStep);
    buildRow(access_, "Camera and microphone access");
    buildRow(space_, "Recording space");
    list_.set_margin_top(4);
    list_.set_margin_bottom(4);
    list_.append(install_.box);
    // The row takes the spare width, which pushes the Allow button to the end of the line.
    access_.box.set_hexpand(true);
    accessLine_.append(access_.box);
    allow_.set_valign(Gtk::Align::CENTER);
    allow_.signal_clicked().connect(sigc::mem_fun(*this, &FirstRunView::requestAccess));
    accessLine_.append(allow_);
    list_.append(accessLine_);
    privacyNote_.set_text(FirstRunChecklist::privacyNote());
    privacyNote_.set_xalign(0);
    privacyNote_.set_wrap(true);
    list_.append(privacyNote_);
    list_.append(space_.box);
    list_.append(*Gtk::make_managed<Gtk::Separator>());
    list_.append(text("Then rehearse—nothing here starts a broadcast.", "heading"));
    list_.append(
        text("Use New Broadcast → code 00000 for an offline sample. Select your camera and "
             "audio, start the program, and record a short clip. For a nearby iPhone, "
             "enable Local Quelvo Camera, use Nearby Cameras on " +
                 linuxPlaces::thisComputer + ", and tap Allow on the phone.",
             "quelvo-secondary"));
    list_.append(recordingReviewed_);
    list_.append(recoveryReviewed_);
    list_.append(
        text("Before a real game, also rehearse starting and ending a separate unlisted "
             "YouTube event. Your game's Run Checks still runs every session.",
             "quelvo-secondary"));
    scroller_.set_child(list_);
    scroller_.set_vexpand(true);
    // With horizontal scrolling off, the texts wrap to the available width. Only the list scrolls;
    // the title and the footer lie outside it and stay in view.
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    append(scroller_);
}

void FirstRunView::buildFooter() {
    refresh_.signal_clicked().connect(sigc::mem_fun(*this, &FirstRunView::refresh));
    continue_.signal_clicked().connect(
        [this] { FirstRunChecklist::leave(defaults_, window_, checks(), false); });
    finish_.add_css_class("quelvo-button");
    finish_.add_css_class("primary");
    finish_.signal_clicked().connect(
        [this] { FirstRunChecklist::leave(defaults_, window_, checks(), true); });
    auto& spacer = *Gtk::make_managed<Gtk::Box>();
    spacer.set_hexpand(true);
    footer_.append(refresh_);
    footer_.append(spacer);
    footer_.append(continue_);
    footer_.append(finish_);
    append(footer_);
}

FirstRunChecklist::Checks FirstRunView::checks() const {
    // The values are matched to the fields of Checks by position, so their order must follow that
    // struct. The install test runs on every call, and therefore on every redraw.
    return {installed_(),
            cameraAllowed_,
            microphoneAllowed_,
            freeGB_,
            recordingReviewed_.get_active(),
            recoveryReviewed_.get_active()};
}

void FirstRunView::refresh() {
    cameraAllowed_ = asked_.camera == true;
    microphoneAllowed_ = asked_.microphone == true;
    // Starts a new reading of the storage. The call below shows the figure known so far and also
    // does the redraw.
    storage_.refreshStorage();
    takeFreeSpace();
}

void FirstRunView::requestAccess() {
    // One request at a time: the flag stays set until the callback runs, and redraw() disables the
    // button meanwhile.
    if (requestingPermission_) return;
    requestingPermission_ = true;
    redraw();
    // The answer may come after the sheet is closed. The callback holds only a weak reference to
    // the flag, so it does not prolong its life; if the flag is gone or false, it returns before
    // touching any member.
    operations_.requestCaptureAccess([this, alive = std::weak_ptr<bool>(alive_)] {
        const auto still = alive.lock();
        if (!still || !*still) return;
        refresh();
        // refresh() has already redrawn with the flag still set, which keeps Allow disabled.
        // Clearing the flag therefore needs a redraw of its own, or the button would stay disabled
        // after a refusal.
        requestingPermission_ = false;
        redraw();
    });
}

// The words follow the model at once; the marks and finishing follow the last refresh.
void FirstRunView::redraw() {
    // A single snapshot serves the whole redraw, so the marks and the finish button cannot
    // disagree.
    const FirstRunChecklist::Checks c = checks();
    const bool installed = c.installed;
    showRow(install_, FirstRunChecklist::installDetail(installed), installed);
    showRow(access_, FirstRunChecklist::accessDetail(asked_.camera, asked_.microphone),
            c.cameraAllowed && c.microphoneAllowed);
    // Both permissions are needed. With the camera granted and the microphone not, the row stays
    // open and Allow can be pressed again.
    allow_.set_sensitive(!requestingPermission_ && !(c.cameraAllowed && c.microphoneAllowed));
    privacyNote_.set_visible(FirstRunChecklist::showsPrivacyNote(asked_.camera, asked_.microphone));
    showRow(space_, FirstRunChecklist::spaceDetail(c.freeGB),
            FirstRunChecklist::spaceReady(c.freeGB));
    // Finishing is possible only when the checklist is complete; the continue button has no such
    // condition.
    finish_.set_sensitive(FirstRunChecklist::complete(c));
}

}  // namespace quelvo
