/*
 * Lays out the operator's main view and keeps it in step with the model. A scrolling grid holds
 * the monitor, sources, audio cards and footer, while the right-hand column lies over it in an
 * overlay and stays put. Placing the column records its height, which sizes a spacer beside the
 * monitor so that the audio cards start below it; audioClip_ then cuts off what scrolls up behind
 * it. A change to the column's geometry therefore has to reach both the spacer and the clip. Model
 * changes arrive through refreshOn, and showScorekeeper helps choose between checklist and
 * scorekeeper.
 */
#include "views/workspace/QuelvoWorkspace.hpp"

#include <cmath>

#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "model/DesktopOpening.hpp"
#include "model/GameLoading.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/ReplayControls.hpp"
#include "model/ScoringRehearsalLoop.hpp"
#include "model/UpdateSafety.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/workspace/BroadcastWindowActions.hpp"

namespace quelvo {

namespace {

// No session gives no identifier, so onGameChanged() also sees a game being opened or closed as a
// change.
std::optional<Uuid> gameIdentifier(const QuelvoModel& model) {
    const auto& session = model.broadcast().gameSession().get();
    if (!session) return std::nullopt;
    return session->game.id;
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order here: feeds_
// and view_ must stay declared before the panels that are handed them. The band callback uses
// archivePanel_ and columnHeight_, which are built after audioClip_, so it must not run before
// construction is done.
QuelvoWorkspace::QuelvoWorkspace(QuelvoModel& model, ProgramFeeds feeds,
                                 ReplayPlayerView::Playback replays, const WallClock& clock,
                                 const std::vector<std::filesystem::path>& logoCandidates,
                                 ClipboardWriter clipboard, YouTubeLifecycle* youtube)
    : Gtk::Box(Gtk::Orientation::VERTICAL),
      model_(model),
      feeds_(std::move(feeds)),
      actions_(model, youtube, view_.showScorekeeper),
      header_(model.broadcast(), model.output(), model.youtube(), model.features().layoutPreview,
              view_, clock, logoCandidates),
      messageBar_(model.messages(), std::move(clipboard)),
      monitor_(model.program(), model.inputs(), model.content(), feeds_,
               BroadcastWindowActions::detailedName(BroadcastAction::selectInputs)),
      audioClip_(audioColumn_, [this](TopClip& audio) { return bandBelowColumn(audio); }),
      scoreboard_(model.content(), model.broadcast(), model.program(), model.loading(),
                  model.scores(), model.clocks(), model.freezeMarks(), model.main(),
                  model.diagnostics(), view_),
      pictureInPicture_(model.inputs(), model.program(), view_),
      banners_(model.banner(), model.content(), model.broadcast(), view_),
      sourcesPanel_(model.inputs(), model.program(),
                    BroadcastWindowActions::detailedName(BroadcastAction::applyInputs), view_),
      mediaRow_(model.program(), model.broadcast(), model.content(), model.clips()),
      waitingControls_(model.broadcast(), model.content()),
      commentaryAudio_(model.inputs(), model.program()),
      ambientAudio_(model.inputs(), model.program()),
      replayPanel_(model.program(), model.replays(), view_, feeds_, std::move(replays)),
      archivePanel_(model.program(), model.storage(), model.desktop(), view_),
      footer_(model.broadcast()),
      checklist_(checklistShown(model), actions_, youtube),
      gameID_(gameIdentifier(model)) {
    add_css_class("quelvo-workspace");
    add_css_class("quelvo-window-background");
    // The header moves the window it is the bar of.
    headerHandle_.set_child(header_);
    append(headerHandle_);
    append(divider());
    messageBar_.set_margin_start(24);
    messageBar_.set_margin_end(24);
    messageBar_.set_margin_top(6);
    append(messageBar_);
    buildRows();

    rightColumn_.add_css_class("quelvo-right-column");
    rightColumn_.append(checklist_);
    area_.set_child(scroller_);
    area_.add_overlay(rightColumn_);
    // The false connects this handler ahead of the overlay's default one; returning true from it
    // then ends the emission, and the default placement does not override the column's.
    area_.signal_get_child_position().connect(
        sigc::mem_fun(*this, &QuelvoWorkspace::placeRightColumn), false);
    area_.set_vexpand(true);
    // The column comes second although it was added as an overlay: Tab goes from the monitor to
    // the column beside it, then down to the sources.
    area_.setReadingOrder({&monitor_, &rightColumn_, &sources_, &audioColumn_, &footer_});
    append(area_);

    view_.follow(model.window());
    view_.inputsWanted.connect(sigc::mem_fun(*this, &QuelvoWorkspace::selectInputs));
    const BroadcastState& b = model.broadcast();
    const ProgramControl& program = model.program();
    const OutputControl& output = model.output();
    refreshOn(sigc::mem_fun(*this, &QuelvoWorkspace::refreshSensitivity), b.updateSessionActive(),
              program.status(), output.publisherStatus(), program.busy(), output.outputStarting(),
              model.loading().gameLoading());
    refreshOn(sigc::mem_fun(*this, &QuelvoWorkspace::applyColumnHeight), view_.showScorekeeper);
    refreshOn(sigc::mem_fun(*this, &QuelvoWorkspace::onGameChanged), b.gameSession());
    refreshOn(sigc::mem_fun(*this, &QuelvoWorkspace::showColumn), view_.showScorekeeper,
              b.gameSession(), b.scoringRehearsalSelected(),
              model.localScoring().localScoringGameID());
    // Brings the widgets in line with the model's present values, without waiting for a first
    // change.
    refreshSensitivity();
    applyColumnHeight();
    // On appear, then every 30 s: a GLib timeout also runs during menus and drags.
    signal_map().connect([this] {
        model_.storage().refreshStorage();
        reconciling_.emplace(model_.messages());
    });
    // Reconciling lasts from map to unmap; resetting the optional ends it.
    signal_unmap().connect([this] { reconciling_.reset(); });
    storageTimer_ = Glib::signal_timeout().connect_seconds(
        [this] {
            model_.storage().refreshStorage();
            // True keeps the timeout running; false would end it after one refresh.
            return true;
        },
        storageRefreshSeconds);
}

QuelvoWorkspace::~QuelvoWorkspace() {
    // The timeout's lambda holds a bare this, so it must not fire once the workspace is gone.
    storageTimer_.disconnect();
}

void QuelvoWorkspace::buildRows() {
    // Three equal columns: the monitor, sources and footer span the first two, the spacer and
    // audio cards take the third.
    rows_.set_column_homogeneous(true);
    rows_.set_column_spacing(int(WorkspaceGeometry::gap));
    rows_.set_row_spacing(int(WorkspaceGeometry::gap));
    monitor_.set_valign(Gtk::Align::START);
    rows_.attach(monitor_, 0, 0, 2, 1);
    // The spacer shares the first row with the monitor, and the row is as tall as the taller of
    // the two. It is there for its height alone, so neither the pointer nor assistive technology
    // should meet it.
    spacer_.set_can_target(false);
    spacer_.set_valign(Gtk::Align::START);
    Accessibility::hidden(spacer_, true);
    rows_.attach(spacer_, 2, 0, 1, 1);
    sources_.set_name("quelvoSources");
    monitor_.replaySection().append(replayPanel_);
    monitor_.overlaySection().append(scoreboard_);
    monitor_.pictureInPictureSection().append(pictureInPicture_);
    monitor_.bannerSection().append(banners_);
    monitor_.mediaRow().append(mediaRow_);
    sourcesPanel_.waitingControls().append(waitingControls_);
    sources_.append(sourcesPanel_);
    audioColumn_.append(commentaryAudio_);
    audioColumn_.append(ambientAudio_);
    audioColumn_.append(archivePanel_);
    rows_.attach(sources_, 0, 1, 2, 1);
    // The audio cards scroll with the sources but end above the right-hand column, which stays.
    // They reach down to the rows' end, past the footer: the footer keeps to the columns beside
    // them, as it does beside a scorekeeper panel.
    audioClip_.set_valign(Gtk::Align::START);
    rows_.attach(audioClip_, 2, 1, 1, 2);
    footer_.set_valign(Gtk::Align::END);
    rows_.attach(footer_, 0, 2, 2, 1);

    content_.set_margin_start(int(WorkspaceGeometry::sidePadding));
    content_.set_margin_end(int(WorkspaceGeometry::sidePadding));
    content_.set_margin_top(int(WorkspaceGeometry::columnTop));
    content_.set_margin_bottom(24);
    content_.append(rows_);
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller_.set_child(content_);
    // Scrolling moves the clip without changing its size, so the band, which depends on the clip's
    // position, would go stale without a queued allocation.
    scroller_.get_vadjustment()->signal_value_changed().connect(
        [this] { audioClip_.queue_allocate(); });
    Accessibility::label(scroller_, "Broadcast workspace");
}

// The column stays at the top-right corner, one column wide, at the height it asks for that
// width, or at the panel's height for a scorekeeper.
Gdk::Rectangle QuelvoWorkspace::columnPlace() {
    const bool scorekeeper = view_.showScorekeeper.get();
    const auto geometry = WorkspaceGeometry::of(area_.get_width(), area_.get_height(),
                                                columnHeight_.value(), scorekeeper);
    const int width = int(geometry.column);
    int minimum = 0, natural = 0, ignored = 0;
    // Measured for the final width, since wrapped text makes the height depend on it.
    rightColumn_.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, ignored, ignored);
    const int height = scorekeeper ? int(geometry.panel) : natural;
    // Anchored from the right: in an area 1200 wide, with a padding of 24 and a column of 300, x
    // would be 1200 - 24 - 300 = 876.
    return Gdk::Rectangle(area_.get_width() - int(WorkspaceGeometry::sidePadding) - width,
                          int(WorkspaceGeometry::columnTop), width, height);
}

// What the column measures feeds the spacer beside the monitor once the allocation is done.
bool QuelvoWorkspace::placeRightColumn(Gtk::Widget* child, Gdk::Rectangle& allocation) {
    // False leaves any other overlay child to the default placement.
    if (child != &rightColumn_) return false;
    allocation = columnPlace();
    // Only the checklist's height is recorded; the scorekeeper's comes from the geometry. The
    // spacer's new size request queues a resize, which must not happen in the middle of this
    // allocation, so it waits for the idle handler.
    if (!view_.showScorekeeper.get() && columnHeight_.measure(allocation.get_height())) {
        Glib::signal_idle().connect_once(sigc::mem_fun(*this, &QuelvoWorkspace::applyColumnHeight));
    }
    return true;
}

// The audio cards leave out what has scrolled above the column's bottom edge and one gap. Their
// last card, the archive with its recording timer, goes no higher than that edge: it stays
// there while the rows scroll on to their end, so that scrolled to the end it shows below the
// column rather than under it.
TopClip::Band QuelvoWorkspace::bandBelowColumn(TopClip& audio) {
    double x = 0, y = 0;
    // Without a common ancestor there is no position to compare, and an empty band shows the cards
    // whole and in place.
    if (!audio.translate_coordinates(area_, 0, 0, x, y)) return {};
    const Gdk::Rectangle column = columnPlace();
    // y is the clip's top in the area's coordinates and shrinks as the rows scroll up. With the
    // column ending at 410 and a gap of 20, y = 500 gives an edge of -70, which TopClip clamps to
    // zero, while y = 300 hides the top 130 pixels. Rounding up keeps a fraction of a pixel from
    // showing above the edge.
    const int edge =
        int(std::ceil(column.get_y() + column.get_height() + WorkspaceGeometry::gap - y));
    // A scorekeeper panel gets the cut but no held card: the archive scrolls away with the others.
    if (view_.showScorekeeper.get()) return {edge, 0};
    int minimum = 0, natural = 0, ignored = 0;
    archivePanel_.measure(Gtk::Orientation::VERTICAL, audio.get_width(), minimum, natural, ignored,
                          ignored);
    // The archive is the last card, so its top lies its natural height above the clip's bottom. In
    // a clip 900 high with an archive of 200 that is 700: an edge of 750 lowers the cards by 50,
    // an edge of 600 by nothing.
    const int lastTop = audio.get_height() - natural;
    return {edge, std::max(edge - lastTop, 0)};
}

void QuelvoWorkspace::applyColumnHeight() {
    const bool scorekeeper = view_.showScorekeeper.get();
    // No area size is passed because the spacer is the sole result used here, taken from the
    // recorded height and the mode.
    const auto geometry = WorkspaceGeometry::of(0, 0, columnHeight_.value(), scorekeeper);
    spacer_.set_size_request(-1, int(geometry.spacer));
    // The band also depends on the mode, so it is asked for again even when the spacer keeps its
    // size.
    audioClip_.queue_allocate();
}

// Disabled while an update may install: a session runs and nothing blocks it.
void QuelvoWorkspace::refreshSensitivity() {
    // An active session with any UpdateSafety entry set leaves the workspace usable. The watched
    // values in the constructor must cover what this condition depends on, or the state goes
    // stale.
    set_sensitive(
        !(model_.broadcast().updateSessionActive().get() && !UpdateSafety::of(model_).any()));
}

void QuelvoWorkspace::onGameChanged() {
    auto id = gameIdentifier(model_);
    // The session can change while its game stays the same; returning here keeps an open
    // scorekeeper and rehearsal in place.
    if (id == gameID_) return;
    gameID_ = std::move(id);
    // A rehearsal belongs to the game it was opened over.
    model_.scoringRehearsal().clear();
    // This also sets off the showScorekeeper watchers, which bring back the checklist and resize
    // the spacer.
    view_.showScorekeeper.assign(false);
}

void QuelvoWorkspace::hostScorekeeper(Gtk::Widget& scorekeeper) {
    // A plain pointer that does not own the widget: the scorekeeper has to live for as long as
    // showColumn() can run.
    scorekeeper_ = &scorekeeper;
    rightColumn_.append(scorekeeper);
    showColumn();
}

// The approved-computer scorekeeper is not hosted here yet: only a local game's shows.
void QuelvoWorkspace::showColumn() {
    // All four conditions must hold; if one fails, the checklist takes the column. Asking for the
    // scorekeeper with no local scoring game, for example, still shows the checklist.
    const bool scorekeeper = scorekeeper_ && model_.localScoring().canShowScorekeeper() &&
                             view_.showScorekeeper.get() &&
                             model_.localScoring().localScoringGameID().get();
    checklist_.set_visible(!scorekeeper);
    if (scorekeeper_) scorekeeper_->set_visible(scorekeeper);
}

CompactBroadcastChecklist::Shown QuelvoWorkspace::checklistShown(const QuelvoModel& model) {
    return {model.broadcast(), model.inputs(),       model.youtube(),
            model.scores(),    model.localScoring(), model.storage()};
}

void QuelvoWorkspace::selectInputs() {
    double x = 0, y = 0;
    if (!sources_.translate_coordinates(scroller_, 0, 0, x, y)) return;
    auto adjustment = scroller_.get_vadjustment();
    // y is measured from the scroller's visible top, so it is added to the present offset: at 100
    // with the row 250 below the top, the new value is 350. The adjustment clamps it to the
    // scrollable range.
    adjustment->set_value(adjustment->get_value() + y);
}

}  // namespace quelvo
