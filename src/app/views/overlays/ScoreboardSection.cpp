/*
 * Connects the scoreboard editor to the models: edits go out through callbacks and bindings, and
 * the widgets are redrawn from model state. There are separate redraw paths: refresh for the
 * board, its place and look and the score button, refreshClock for the clock controls, and
 * refreshDiagnostics for the popover. The constructor subscribes each path to the values it
 * depends on and then draws the first two once. Whether the editor is open is kept in the
 * workspace view state, not here.
 */
#include "views/overlays/ScoreboardSection.hpp"

#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameClockSources.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/ScoreboardFreezeMarks.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

// The picker is given no onSelect callback: what a click changes is drawn when the model's
// notifications call refresh.
ScoreboardSection::ScoreboardSection(ContentControls& content, const BroadcastState& broadcast,
                                     const ProgramControl& program, const GameLoading& loading,
                                     LiveScoreLoop& scores, GameClockSources& clocks,
                                     const ScoreboardFreezeMarks& freezeMarks, Executor& main,
                                     QuelvoModelDiagnostics& diagnostics, WorkspaceViewState& view,
                                     SerialDeviceListing devices)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      content_(content),
      broadcast_(broadcast),
      program_(program),
      scores_(scores),
      clocks_(clocks),
      freezeMarks_(freezeMarks),
      diagnostics_(diagnostics),
      view_(view),
      row_("Scoreboard", [this] { toggleOverlayEditor(view_, OverlayEditor::scoreboard); }),
      style_(content),
      clock_(main, clockActions(), std::move(devices)),
      picker_({[this] { return content_.scoreboardPlacement(); },
               [this](ScoreboardPlacement p) { content_.setScoreboardPlacement(p); }},
              {[this] { return content_.scoreboard()->enabled; },
               [this](bool enabled) { setEnabled(enabled); }}),
      colors_(content, broadcast) {
    append(row_);
    refreshScores_.signal_clicked().connect([this] { scores_.requestScoreRefresh(); });
    editor_.append(style_);
    editor_.append(clock_);
    editor_.append(picker_);
    editor_.append(colors_);
    editor_.append(refreshScores_);
    append(editor_);

    // Nothing in refresh reads gameLoading itself; a change of it serves to ask canRefreshScore
    // again.
    refreshOn(sigc::mem_fun(*this, &ScoreboardSection::refresh), view.overlayEditor,
              content.scoreboard(), broadcast.gameSession(), loading.gameLoading(),
              scores.refreshingScore());
    // Placement and style come from plain getters that refreshOn is not given, so refresh follows
    // this signal as well.
    content.scoreboardPreferencesChanged.connect(sigc::mem_fun(*this, &ScoreboardSection::refresh));
    refreshOn(sigc::mem_fun(*this, &ScoreboardSection::refreshClock), clocks.controllerClockPath(),
              clocks.controllerClockStatus(), clocks.simulatedClockStartSeconds(),
              clocks.simulatedClockLooping(), clocks.simulatedClockRunning(),
              clocks.simulatedClockInterrupted());
    refreshOn(sigc::mem_fun(*this, &ScoreboardSection::refreshClock),
              freezeMarks.scoreboardFreezeMarks());
    watchDiagnostics();
    refresh();
    refreshClock();
}

// The popover reads the model while it shows; a closed one costs nothing on a status update.
void ScoreboardSection::watchDiagnostics() {
    ScoreboardDiagnosticsView& view = clock_.diagnostics();
    view.signalMarkFreeze().connect([this] { diagnostics_.markScoreboardFreeze(); });
    view.signalSaveDiagnostics().connect([this] { diagnostics_.exportReport(); });
    // Updates that came while the popover was closed were skipped, so it has to be filled on
    // opening. It already counts as visible when this handler runs, which lets refreshDiagnostics
    // pass its own check.
    clock_.diagnosticsPopover().signal_show().connect(
        sigc::mem_fun(*this, &ScoreboardSection::refreshDiagnostics));
    refreshOn(sigc::mem_fun(*this, &ScoreboardSection::refreshDiagnostics), program_.status(),
              broadcast_.scoringRehearsalSelected(), scores_.refreshingScore(),
              freezeMarks_.scoreboardFreezeMarks());
}

void ScoreboardSection::refreshDiagnostics() {
    if (!clock_.diagnosticsPopover().get_visible()) return;
    // The snapshot is cut down to the fields the view reads. A missing one is passed on instead of
    // returning early, so that rows from an earlier snapshot are hidden.
    const auto snapshot = diagnostics_.scoreboardSnapshot();
    clock_.diagnostics().show(ScoreboardDiagnosticsLines::of(
        snapshot ? std::optional(ScoreboardDiagnosticsLines::Snapshot::of(*snapshot))
                 : std::nullopt,
        scores_.diagnostics(), broadcast_.scoringRehearsalSelected().get()));
}

// Called while clock_ is being constructed, so it only builds callbacks and reads no model. Each
// callback captures this, which holds because the controls are a member of the section. Marking a
// freeze here ends in the same model call as the popover's button.
ControllerClockControls::Actions ScoreboardSection::clockActions() {
    return {
        .choosePath = [this](const std::string& path) { clocks_.setControllerClockPath(path); },
        .setSimulatedStartSeconds = [this](int s) { clocks_.setSimulatedClockStartSeconds(s); },
        .setSimulatedLooping = [this](bool on) { clocks_.setSimulatedClockLooping(on); },
        .setSimulatedRunning = [this](bool on) { clocks_.setSimulatedClockRunning(on); },
        .setSimulatedInterrupted = [this](bool on) { clocks_.setSimulatedClockInterrupted(on); },
        .configureSimulatedClock = [this](bool reset) { clocks_.configureSimulatedClock(reset); },
        .markFreeze = [this] { diagnostics_.markScoreboardFreeze(); },
    };
}

// The visibility travels in the whole board, which refreshes it on air.
void ScoreboardSection::setEnabled(bool enabled) {
    // Starts from the model's current board, not one remembered from the last redraw, so a change
    // made in between is not overwritten. The copy leaves the model's board untouched until
    // setScoreboard.
    Scoreboard board = content_.scoreboard().get();
    board.enabled = enabled;
    content_.setScoreboard(std::move(board));
}

bool ScoreboardSection::expanded() const {
    // The view state holds a single editor value, so opening another editor closes this one.
    return view_.overlayEditor.get() == OverlayEditor::scoreboard;
}

void ScoreboardSection::refresh() {
    const bool shown = content_.scoreboard()->enabled;
    // A hidden board reads "Hidden" even though its placement is still stored and returns when it
    // is shown again.
    row_.show(shown ? std::string(title(content_.scoreboardPlacement())) : "Hidden", expanded());
    editor_.set_visible(expanded());
    picker_.show();
    colors_.set_visible(content_.scoreboardStyle() == ScoreboardStyle::classic);
    // The arrow reaches the optional inside the watched value: without a game session the button
    // is not shown at all, while with one it may still be insensitive.
    refreshScores_.set_visible(broadcast_.gameSession()->has_value());
    WidgetUpdates::label(refreshScores_,
                         scores_.refreshingScore().get() ? refreshingTitle : refreshTitle);
    refreshScores_.set_sensitive(scores_.canRefreshScore());
}

void ScoreboardSection::refreshClock() {
    // The whole state is passed each time, whichever watched value changed, so the controls do not
    // have to merge partial updates.
    clock_.show({
        .path = clocks_.controllerClockPath().get(),
        .status = clocks_.controllerClockStatus().get(),
        .diagnosticsEnabled = content_.diagnosticsEnabled(),
        .simulatedStartSeconds = clocks_.simulatedClockStartSeconds().get(),
        .simulatedLooping = clocks_.simulatedClockLooping().get(),
        .simulatedRunning = clocks_.simulatedClockRunning().get(),
        .simulatedInterrupted = clocks_.simulatedClockInterrupted().get(),
        .freezeMarks = freezeMarks_.scoreboardFreezeMarks().get(),
    });
}

}  // namespace quelvo
