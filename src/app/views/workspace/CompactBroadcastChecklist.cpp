/*
 * Builds all its widgets once and afterwards only changes their text, visibility, style classes
 * and action names. A watched change runs `refresh`, which takes one situation from the actions
 * and passes it to the phases, buttons, footer and menu; the source lines and some details are
 * read directly from the models in `shown_`. Control flows the other way by name alone: buttons
 * carry the names of window actions, so the checklist itself performs nothing. The widgets must
 * therefore sit under a window where `BroadcastWindowActions` has installed those names.
 */
#include "views/workspace/CompactBroadcastChecklist.hpp"

#include "base/LocalDateText.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/LocalScoring.hpp"
#include "model/YouTubeControl.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/SelectableText.hpp"
#include "views/components/WidgetUpdates.hpp"
#include "views/workspace/BroadcastWindowActions.hpp"

namespace quelvo {

namespace {

// Returns the same label, so the call can be nested in an `append` or followed by another setter.
Gtk::Label& secondary(Gtk::Label& label) {
    label.add_css_class("quelvo-secondary");
    label.set_xalign(0);
    return label;
}

// Centring keeps the box from being stretched to the height of its row, which would spoil the
// dot's square shape.
void dot(Gtk::Box& box, int size) {
    box.add_css_class("quelvo-status-dot");
    box.set_size_request(size, size);
    box.set_valign(Gtk::Align::CENTER);
}

// `secondary` leaves the switch and shares the final return, so a value outside the enumeration
// also gets a valid class.
const char* toneClass(CompactChecklistState::Tone tone) {
    switch (tone) {
        case CompactChecklistState::Tone::attention:
            return "quelvo-attention";
        case CompactChecklistState::Tone::success:
            return "quelvo-success";
        case CompactChecklistState::Tone::secondary:
            break;
    }
    return "quelvo-secondary";
}

// A control that names `action`, its sensitivity then the action's.
void name(Gtk::Actionable& control, BroadcastAction action) {
    control.set_action_name(BroadcastWindowActions::detailedName(action));
}

}  // namespace

// `storage_` is built from `shown_.storage`, which works because `shown_` is declared before it.
// `youtube` may be null; the ending row then stays hidden.
CompactBroadcastChecklist::CompactBroadcastChecklist(Shown shown, const BroadcastActions& actions,
                                                     const YouTubeLifecycle* youtube)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12),
      shown_(shown),
      actions_(actions),
      youtube_(youtube),
      storage_(shown_.storage, BroadcastWindowActions::detailedName(BroadcastAction::showStorage)) {
    add_css_class("quelvo-checklist");
    set_margin(16);
    set_hexpand(true);
    set_valign(Gtk::Align::START);
    Accessibility::label(*this, "Pinned broadcast checklist");
    buildHeader();
    title_.add_css_class("quelvo-checklist-title");
    title_.set_xalign(0);
    title_.set_wrap(true);
    title_.set_lines(3);
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    append(title_);
    selectableText(secondary(sourceLine_));
    selectableText(secondary(scheduleLine_));
    source_.append(sourceLine_);
    source_.append(scheduleLine_);
    append(source_);
    secondary(endingLabel_);
    endingLabel_.set_hexpand(true);
    endingLink_.add_css_class("quelvo-link");
    ending_.append(endingLabel_);
    ending_.append(endingLink_);
    append(ending_);
    buildPhases();
    append(storage_);
    append(*Gtk::make_managed<Gtk::Separator>());
    buildButtons();
    buildFooter();
    // Every value the rules read, and the YouTube state turning stale by time alone.
    watching_ = actions_.watch([this] { refresh(); });
    // Nothing has filled the labels or named the changing buttons so far, so the first reading is
    // taken directly.
    refresh();
}

CompactBroadcastChecklist::~CompactBroadcastChecklist() {
    // The callbacks capture `this`, so they must not fire once the checklist is gone.
    for (sigc::connection& connection : watching_) connection.disconnect();
}

void CompactBroadcastChecklist::buildHeader() {
    heading_.add_css_class("quelvo-checklist-heading");
    heading_.set_hexpand(true);
    heading_.set_xalign(0);
    header_.append(heading_);
    dot(badgeDot_, 6);
    status_.add_css_class("quelvo-checklist-status");
    badge_.append(badgeDot_);
    badge_.append(status_);
    header_.append(badge_);
    more_.set_icon_name(QuelvoSymbols::iconName("ellipsis"));
    more_.set_has_frame(false);
    more_.set_always_show_arrow(false);
    // The model is attached once. `BroadcastMenuModel` empties and refills the same `Gio::Menu`,
    // so the button never needs a new one.
    more_.set_menu_model(menu_.menu());
    more_.set_size_request(24, 24);
    Accessibility::label(more_, "More broadcast controls");
    header_.append(more_);
    append(header_);
}

void CompactBroadcastChecklist::buildPhases() {
    // Disc and check mark have the same size and stand side by side in the row. `refreshPhases`
    // shows exactly one of them, so the text does not shift when a phase completes.
    for (PhaseRow& row : rows_) {
        row.box.set_margin_top(6);
        row.box.set_margin_bottom(6);
        row.disc.add_css_class("quelvo-phase-disc");
        row.disc.set_size_request(24, 24);
        row.disc.set_valign(Gtk::Align::START);
        QuelvoSymbols::show(row.check, "checkmark");
        row.check.add_css_class("quelvo-phase-disc");
        row.check.add_css_class("quelvo-success");
        row.check.set_size_request(24, 24);
        row.check.set_valign(Gtk::Align::START);
        row.title.add_css_class("quelvo-phase-title");
        row.title.set_xalign(0);
        row.titleLine.append(row.title);
        row.plus.add_css_class("quelvo-secondary");
        row.titleLine.append(row.plus);
        row.scorekeeper.add_css_class("quelvo-link");
        row.scorekeeper.set_tooltip_text("Keep score beside the program monitor");
        Accessibility::label(row.scorekeeper, "Open scorekeeper");
        name(row.scorekeeper, BroadcastAction::toggleScorekeeper);
        row.titleLine.append(row.scorekeeper);
        secondary(row.hint).set_wrap(true);
        row.hint.set_lines(2);
        row.lines.append(row.titleLine);
        row.lines.append(row.hint);
        row.spacer.set_hexpand(true);
        secondary(row.done);
        row.box.append(row.disc);
        row.box.append(row.check);
        row.box.append(row.lines);
        row.box.append(row.spacer);
        row.box.append(row.done);
        phases_.append(row.box);
    }
    append(phases_);
}

// Only "New broadcast" has a fixed action. The primary and ending buttons get theirs in
// `refreshButtons`, because the action depends on the situation.
void CompactBroadcastChecklist::buildButtons() {
    primary_.add_css_class("quelvo-button");
    primary_.add_css_class("primary");
    primary_.set_hexpand(true);
    newBroadcast_.add_css_class("quelvo-button");
    newBroadcast_.set_hexpand(true);
    name(newBroadcast_, BroadcastAction::newBroadcast);
    end_.add_css_class("quelvo-button");
    end_.set_hexpand(true);
    buttons_.append(primary_);
    buttons_.append(newBroadcast_);
    buttons_.append(end_);
    append(buttons_);
}

void CompactBroadcastChecklist::buildFooter() {
    footer_.add_css_class("quelvo-checklist-footer");
    auto& input = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    input.append(inputIcon_);
    input.append(inputLabel_);
    input.set_hexpand(true);
    footer_.append(input);
    dot(recordingDot_, 5);
    auto& recording = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    recording.append(recordingDot_);
    recording.append(secondary(recording_));
    footer_.append(recording);
    append(footer_);
    // Under "Recording saved", the words of what ended that recording.
    recordingFailure_.add_css_class("quelvo-checklist-footer");
    recordingFailure_.add_css_class("quelvo-attention");
    recordingFailure_.set_wrap(true);
    recordingFailure_.set_xalign(0);
    // The failure text is shown literally, so a character such as `&` or `<` in it is not parsed
    // as markup.
    recordingFailure_.set_use_markup(false);
    append(recordingFailure_);
}

void CompactBroadcastChecklist::refresh() {
    // The same snapshot serves every helper that takes one, so the primary step, the phases and
    // the menu follow the same moment.
    const CompactChecklistState::Snapshot s = actions_.situation();
    const std::string status = BroadcastChecklist::status(s.checklist);
    status_.set_text(status);
    // The red tone depends on the exact wording: if `BroadcastChecklist::status` returned another
    // text for this state, the dot would no longer turn red.
    WidgetUpdates::cssClass(badgeDot_, "tone-red", status == "ON AIR");
    Accessibility::label(badge_, status);
    WidgetUpdates::wholeInTooltip(title_, s.checklist.loaded
                                              ? shown_.scores.broadcastTitle()
                                              : "Choose a scheduled game or a new broadcast");
    refreshSource();
    refreshPhases(s);
    refreshButtons(s);
    refreshFooter(s);
    // Passing the items on each refresh is cheap: the menu is left alone when they equal those
    // last shown, ignoring whether they are enabled.
    menu_.show(BroadcastMenuContents::items(s));
}

void CompactBroadcastChecklist::refreshSource() {
    const BroadcastState& b = shown_.broadcast;
    const bool loaded = b.hasLoadedSession();
    source_.set_visible(loaded);
    // The ending row needs a loaded session that is not local only, and a lifecycle to ask about
    // it.
    ending_.set_visible(loaded && !b.isLocalOnly() && youtube_);
    // With nothing loaded both boxes are hidden, so their old text can stay until the next
    // session.
    if (!loaded) return;
    sourceLine_.set_text(CompactChecklistState::sourceLine(b));
    std::optional<std::string> second;
    // A game's start time comes first. A game session without one falls through to the ad hoc
    // session, and with neither the schedule line is hidden.
    if (const auto& session = b.gameSession().get(); session && session->game.startTime) {
        second = "Scheduled: " + CompactChecklistState::formattedStart(*session->game.startTime);
    } else if (const auto& adHoc = b.adHocSession().get()) {
        second = abbreviatedLocalDateTime(adHoc->scheduled());
    }
    scheduleLine_.set_visible(second.has_value());
    scheduleLine_.set_text(second.value_or(""));
    // The lines below dereference the lifecycle, so this return is what makes a null one
    // acceptable.
    if (!youtube_) return;
    endingLabel_.set_text(youtube_->endingMethodLabel());
    const YouTubeControl& control = shown_.youtube;
    const auto& state = control.youtubeState().get();
    // A YouTube state that has not been read yet counts as not approved.
    const bool approved = state && state->approved;
    // The one link serves two purposes, with its label and action changed together. The cases
    // cannot overlap: connecting requires a missing approval, refreshing an approval whose state
    // is no longer fresh. With a fresh approval the link is hidden.
    if (endingOffersConnect()) {
        endingLink_.set_label(youtube_->youtubeConnectionTitle());
        name(endingLink_, BroadcastAction::connectYouTube);
        endingLink_.set_visible(true);
    } else if (approved && !control.youtubeFresh()) {
        endingLink_.set_label("Refresh");
        name(endingLink_, BroadcastAction::checkYouTubeStatus);
        endingLink_.set_visible(true);
    } else {
        endingLink_.set_visible(false);
    }
}

void CompactBroadcastChecklist::refreshPhases(const CompactChecklistState::Snapshot& s) {
    const auto titles = CompactChecklistState::titles(s);
    const std::string hint = CompactChecklistState::phaseHint(s);
    const auto& adHoc = shown_.broadcast.adHocSession().get();
    // Embedded scoring is required, and a demo session also needs a local scoring game. A demo
    // without a game ID gives `true && !(true && true)`, so no link; once the ID is set, the link
    // appears.
    const bool scorekeeperOffered =
        s.embeddedScoring &&
        !(adHoc && adHoc->isDemo() && !shown_.localScoring.localScoringGameID().get());
    // The index counts from zero and the disc from one, so `i == 2`, the row with the scorekeeper
    // link, is the phase numbered 3. The bound must match the size of `rows_`.
    for (int i = 0; i < 4; ++i) {
        PhaseRow& row = rows_[std::size_t(i)];
        const CompactChecklistState::Row where = CompactChecklistState::row(s, i);
        const bool current = where == CompactChecklistState::Row::current;
        const bool complete = where == CompactChecklistState::Row::complete;
        row.disc.set_text(std::to_string(i + 1));
        row.disc.set_visible(!complete);
        row.check.set_visible(complete);
        WidgetUpdates::cssClass(row.disc, "current", current);
        WidgetUpdates::cssClass(row.title, "current", current);
        row.title.set_text(titles[std::size_t(i)]);
        row.plus.set_visible(i == 2 && scorekeeperOffered);
        row.scorekeeper.set_visible(i == 2 && scorekeeperOffered);
        row.hint.set_visible(current);
        // Each row receives the same hint, but only the current one shows it.
        row.hint.set_text(hint);
        row.done.set_visible(complete);
        // The row is read out as one phrase, since disc and check mark convey its state only
        // visually. A row that is neither current nor complete reads as its title followed by ":
        // pending".
        Accessibility::label(row.box, titles[std::size_t(i)] + ": " +
                                          (current    ? hint
                                           : complete ? std::string("complete")
                                                      : std::string("pending")));
    }
}

void CompactBroadcastChecklist::refreshButtons(const CompactChecklistState::Snapshot& s) {
    const BroadcastChecklist::Snapshot& c = s.checklist;
    WidgetUpdates::label(primary_, CompactChecklistState::primaryTitle(s));
    // While busy the primary step offers nothing, whatever its action's other controls may do.
    if (c.busy) {
        // A null name detaches the button from its action. That has to happen for the insensitive
        // state to hold, because a named action controls sensitivity itself. The next refresh that
        // is not busy names an action again, which ends this state.
        gtk_actionable_set_action_name(GTK_ACTIONABLE(primary_.gobj()), nullptr);
        primary_.set_sensitive(false);
    } else {
        name(primary_, BroadcastActions::nextOf(s));
    }
    newBroadcast_.set_visible(c.finished);
    name(end_, BroadcastActions::endOf(s));
    // A confirmed YouTube end hides the button. Otherwise it shows when the checklist is not idle,
    // or when it is idle but the broadcast was started, so a started broadcast can still be
    // finished.
    end_.set_visible(!c.youtubeEndConfirmed && (!c.idle() || c.broadcastWasStarted));
    // Label and tooltip test the same flag and must change together, or the button would describe
    // a different way of ending.
    WidgetUpdates::label(end_, c.verifiedLifecycle ? "End YouTube stream…" : "Finish manually…");
    WidgetUpdates::tooltip(end_, c.verifiedLifecycle
                                     ? "End the YouTube event; local recording continues."
                                     : "Use the provider\u2019s manual completion steps; local "
                                       "recording continues.");
}

void CompactBroadcastChecklist::refreshFooter(const CompactChecklistState::Snapshot& s) {
    const InputApplicationState inputs = shown_.inputs.inputApplication();
    inputLabel_.set_text(inputs.label());
    QuelvoSymbols::show(inputIcon_, inputs.symbol());
    const char* inputClass = toneClass(CompactChecklistState::inputTone(inputs));
    // Icon and label carry the same tone. The list has to hold every class `toneClass` can return,
    // so that an earlier tone can be taken off.
    for (Gtk::Widget* widget :
         {static_cast<Gtk::Widget*>(&inputLabel_), static_cast<Gtk::Widget*>(&inputIcon_)}) {
        WidgetUpdates::oneClassOf(
            *widget, {"quelvo-attention", "quelvo-success", "quelvo-secondary"}, inputClass);
    }
    recording_.set_text(CompactChecklistState::recordingText(s));
    const auto failure = CompactChecklistState::recordingFailureText(s);
    recordingFailure_.set_text(failure.value_or(""));
    // Without a failure the label is hidden rather than just emptied, so it takes up no line under
    // the footer.
    recordingFailure_.set_visible(failure.has_value());
    // The dot follows the engine's recording flag, not the wording of the text beside it.
    WidgetUpdates::cssClass(recordingDot_, "tone-red", s.checklist.engineRecording);
}

// Where the school ends the event and no approval is known yet, the row asks for one.
bool CompactBroadcastChecklist::endingOffersConnect() const {
    // All three conditions must hold. With school control on, no state read and no confirmed end,
    // the result is true; an approval or a confirmed end withdraws the offer.
    const YouTubeControl& control = shown_.youtube;
    const auto& state = control.youtubeState().get();
    return control.schoolYouTubeEndControl() && !(state && state->approved) &&
           !control.youtubeEndConfirmed().get();
}

}  // namespace quelvo
