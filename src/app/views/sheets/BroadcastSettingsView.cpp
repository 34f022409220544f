/*
 * Builds the broadcast settings sheet once and then keeps it in step with the model. The
 * constructor lays out the header, summary rows, actions and help section, and subscribes
 * refresh() to the values the sheet depends on. refresh() rewrites texts, visibility and
 * sensitivity from the current model state and ends with the YouTube group. User input goes the
 * other way, through click and switch handlers that call the model or set flags in the view state.
 * The sheet does not close itself: it clears its flag and leaves the rest to whoever watches that
 * flag.
 */
#include "views/sheets/BroadcastSettingsView.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/BroadcastSettingsSummary.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/DesktopOpening.hpp"
#include "model/GameLoading.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/YouTubeControl.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/SelectableText.hpp"

namespace quelvo {

namespace {

// Returns the label it was given, so styling can be nested inside an append() or selectableText()
// call.
Gtk::Label& line(Gtk::Label& label) {
    label.set_xalign(0);
    label.set_wrap(true);
    label.add_css_class("quelvo-secondary");
    return label;
}

// Aligning to the start keeps the button as wide as its text instead of stretching over the
// column.
Gtk::Button& link(Gtk::Button& button) {
    button.add_css_class("quelvo-link");
    button.set_halign(Gtk::Align::START);
    return button;
}

}  // namespace

BroadcastSettingsView::BroadcastSettingsView(
    const BroadcastSheetParts& shown, ContentControls& content,
    const RecordingStorageState& storage, WebPregameSource& pregame, DesktopOpening& desktop,
    QuelvoModelDiagnostics& diagnostics, WorkspaceViewState& view, YouTubeLifecycle* youtube,
    std::function<void()> manageAccess, std::function<void()> showStorage)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      shown_(shown),
      content_(content),
      desktop_(desktop),
      diagnostics_(diagnostics),
      view_(view),
      youtube_(youtube),
      manageAccess_(std::move(manageAccess)),
      storage_(storage, std::move(showStorage)),
      color_(content),
      pregame_(content, pregame, shown.program, shown.broadcast) {
    add_css_class("quelvo-sheet");
    set_margin(24);
    // The sheet is meant to be 460 wide in total. The margin of 24 on both sides takes 48, which
    // leaves 412 to request here; -1 leaves the height to the content.
    set_size_request(460 - 48, -1);
    auto& header = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    auto& title = *Gtk::make_managed<Gtk::Label>("Broadcast settings");
    title.add_css_class("title-2");
    title.set_hexpand(true);
    title.set_xalign(0);
    auto& done = *Gtk::make_managed<Gtk::Button>("Done");
    done.signal_clicked().connect([this] { view_.showBroadcastSettings.assign(false); });
    auto escape = Gtk::ShortcutController::create();
    // Managed scope hands the shortcut to the nearest ancestor that manages shortcuts, normally
    // the window, so Escape works whichever widget in the sheet has the focus.
    escape->set_scope(Gtk::ShortcutScope::MANAGED);
    escape->add_shortcut(Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_Escape),
                                               Gtk::CallbackAction::create([this](auto&, auto&) {
                                                   view_.showBroadcastSettings.assign(false);
                                                   // True marks the key as handled, so it is not passed
                                                   // on.
                                                   return true;
                                               })));
    add_controller(escape);
    header.append(title);
    header.append(done);
    append(header);

    auto& summary = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    summary.append(summaryRow("Broadcast to", destination_));
    summary.append(*Gtk::make_managed<Gtk::Separator>());
    summary.append(summaryRow("Broadcast from", source_));
    summary.append(*Gtk::make_managed<Gtk::Separator>());
    summary.append(storage_);
    summary.append(*Gtk::make_managed<Gtk::Separator>());
    summary.append(color_);
    summary.append(*Gtk::make_managed<Gtk::Separator>());
    auto& uppercaseRow = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    auto& uppercaseLabel = *Gtk::make_managed<Gtk::Label>("Uppercase scoreboard names");
    uppercaseLabel.set_hexpand(true);
    uppercaseLabel.set_xalign(0);
    uppercaseRow.append(uppercaseLabel);
    uppercaseRow.append(uppercase_);
    uppercaseRow.set_tooltip_text(
        "Changes broadcast text only. School names, emails and logos are unchanged.");
    Accessibility::label(uppercase_, "Uppercase scoreboard names");
    uppercase_.property_active().signal_changed().connect([this] {
        // refresh() also sets this switch, and that raises the same signal. Writing to the model
        // only on a difference ends the loop: when the model turns true, refresh() turns the
        // switch on, both sides are equal and nothing is written back.
        if (uppercase_.get_active() != content_.uppercaseScoreboardNames().get()) {
            content_.setUppercaseScoreboardNames(uppercase_.get_active());
        }
    });
    summary.append(uppercaseRow);
    summary.append(*Gtk::make_managed<Gtk::Separator>());
    summary.append(pregame_);
    append(summary);
    append(line(note_));

    auto& actions = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    auto& recordings = *Gtk::make_managed<Gtk::Button>("Open recordings");
    recordings.signal_clicked().connect([this] { desktop_.openRecordingFolder(); });
    actions.append(recordings);
    provider_.signal_clicked().connect([this] {
        // With a lifecycle, the model decides which console to open. Without one, the desktop
        // opens YouTube Studio directly.
        if (youtube_) {
            youtube_->openProviderConsole();
        } else {
            desktop_.openYouTubeStudio();
        }
    });
    actions.append(provider_);
    append(actions);
    buildHelp();

    const BroadcastState& b = shown.broadcast;
    const OutputControl& output = shown.output;
    // These are the values behind refresh() and the checks it calls. A new value read there has to
    // be added here as well, or the sheet shows it only after some other change.
    refreshOn(sigc::mem_fun(*this, &BroadcastSettingsView::refresh), b.gameSession(),
              b.adHocSession(), b.relaySession(), b.scoringRehearsalSelected(),
              shown.program.status(), output.publisherStatus(), b.updateSessionActive(),
              shown.loading.gameLoading(), shown.checks.checksRunning(), output.outputStarting(),
              shown.youtube.youtubeBusy(), shown.youtube.youtubeState(),
              shown.youtube.youtubeCheckedAt(), content.uppercaseScoreboardNames());
    // The pending approval belongs to the lifecycle, so it can be watched only when there is one.
    if (youtube_)
        refreshOn(sigc::mem_fun(*this, &BroadcastSettingsView::refresh),
                  youtube_->youtubeApproval());
    // Labels such as destination_ and provider_ start without text, so the first fill is done
    // here, once all the widgets are in place.
    refresh();
}

// The row is managed and belongs to the container it is appended to, while the value label is a
// member of the view, which lets refresh() change its text later.
Gtk::Box& BroadcastSettingsView::summaryRow(const std::string& label, Gtk::Label& value) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    auto& name = *Gtk::make_managed<Gtk::Label>(label);
    name.set_hexpand(true);
    name.set_xalign(0);
    value.add_css_class("quelvo-secondary");
    value.set_xalign(1);
    value.set_justify(Gtk::Justification::RIGHT);
    row.append(name);
    row.append(value);
    Accessibility::label(row, label);
    return row;
}

void BroadcastSettingsView::buildHelp() {
    setupGuide_.signal_clicked().connect([this] {
        // The settings flag is cleared before the guide's flag is set, so the request to close
        // this sheet comes ahead of the request to open the next.
        view_.showBroadcastSettings.assign(false);
        view_.showFirstRun.assign(true);
    });
    helpContent_.set_margin_top(12);
    helpContent_.append(link(setupGuide_));
    auto& report = *Gtk::make_managed<Gtk::Button>("Save support report…");
    report.signal_clicked().connect([this] { diagnostics_.exportReport(); });
    helpContent_.append(link(report));
    auto& access = *Gtk::make_managed<Gtk::Button>("Manage access…");
    // Calling an empty std::function throws. The button is hidden in that case, so a click cannot
    // get here without a callback.
    access.signal_clicked().connect([this] { manageAccess_(); });
    // Hidden where no window manages this computer's approvals.
    access.set_visible(bool(manageAccess_));
    helpContent_.append(link(access));
    authorize_.signal_clicked().connect([this] {
        if (youtube_) youtube_->connectYouTube();
    });
    youtubeGroup_.append(*Gtk::make_managed<Gtk::Separator>());
    youtubeGroup_.append(link(authorize_));
    // The line contains the request ID, so its text is made selectable for copying.
    selectableText(line(matchRequest_));
    youtubeGroup_.append(matchRequest_);
    youtubeGroup_.append(line(schoolNote_));
    youtubeGroup_.append(line(automation_));
    helpContent_.append(youtubeGroup_);
    helpContent_.append(line(connection_));
    auto& updates = *Gtk::make_managed<Gtk::Label>("Updates: Zorvanta Quelvo → Check for Updates");
    helpContent_.append(line(updates));
    auto& reports = *Gtk::make_managed<Gtk::Label>(
        "Support reports stay on " + linuxPlaces::thisComputer + " until you share them.");
    helpContent_.append(line(reports));
    help_.set_child(helpContent_);
    help_.set_expanded(false);
    append(help_);
}

void BroadcastSettingsView::refresh() {
    const BroadcastState& b = shown_.broadcast;
    destination_.set_text(BroadcastSettingsSummary::destination(b));
    const std::string note = BroadcastSettingsSummary::destinationNote(b);
    note_.set_text(note);
    // An empty note is hidden, not just blank, so it takes no spacing in the sheet.
    note_.set_visible(!note.empty());
    uppercase_.set_active(content_.uppercaseScoreboardNames().get());
    // A provider console makes sense only for a loaded session that really goes to a provider, so
    // local-only sessions and relay tests hide the button.
    provider_.set_visible(b.hasLoadedSession() && !b.isLocalOnly() && !b.relayTestMode());
    provider_.set_label(std::string(b.isNFHS() ? "NFHS Console" : "YouTube Studio") + " ↗");
    // The guide stays closed to the user while the program runs, while the assignment is locked or
    // during an update session. Any one of the three is enough to disable it.
    setupGuide_.set_sensitive(!shown_.program.status()->running &&
                              !shown_.checks.assignmentLocked() && !b.updateSessionActive().get());
    const auto destination = b.destination();
    // Two steps can yield nothing: there may be no destination, or no line for its server. Both
    // end in nullopt, which hides the label and empties it.
    const auto connection = destination
                                ? BroadcastSettingsSummary::connectionLine(destination->server())
                                : std::nullopt;
    connection_.set_visible(connection.has_value());
    connection_.set_text(connection.value_or(""));
    refreshYouTube();
}

// Works out the authorization button and its notes from two independent facts: whether the state
// says approved and whether a request is pending. With a request pending and no approval yet, the
// match line shows; once approved, it disappears even if the request is still there, and the
// button is disabled.
void BroadcastSettingsView::refreshYouTube() {
    const YouTubeControl& control = shown_.youtube;
    youtubeGroup_.set_visible(control.supportsYouTubeControl());
    const auto& state = control.youtubeState().get();
    // A missing state counts as not approved, so authorizing stays possible before the first
    // answer.
    const bool approved = state && state->approved;
    // The pointer is null without a lifecycle, and the value behind it is empty without a request.
    // isPending covers both, so the dereference below is valid only under it.
    const auto* pending = youtube_ ? &youtube_->youtubeApproval().get() : nullptr;
    const bool isPending = pending && pending->has_value();
    authorize_.set_label(BroadcastSettingsSummary::authorizationTitle(state, isPending));
    // Needs a lifecycle to connect through, no YouTube operation in progress and no approval yet.
    authorize_.set_sensitive(youtube_ && !control.youtubeBusy().get() && !approved);
    matchRequest_.set_visible(isPending && !approved);
    if (isPending) {
        matchRequest_.set_text(BroadcastSettingsSummary::matchRequestLine(
            (*pending)->requestId, control.schoolYouTubeEndControl()));
    }
    schoolNote_.set_visible(control.schoolYouTubeEndControl());
    automation_.set_visible(approved && control.youtubeFresh());
    // Without a state the old text remains, but it is not seen: the line above shows the label
    // only when approved, which requires a state.
    if (state) automation_.set_text(BroadcastSettingsSummary::automationLine(*state));
}

}  // namespace quelvo
