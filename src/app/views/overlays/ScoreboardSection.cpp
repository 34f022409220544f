#include "views/overlays/ScoreboardSection.hpp"

#include "diagnostics/BetaDiagnosticReport.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameClockSources.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/ProgramState.hpp"
#include "model/ScoreboardFreezeMarks.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

ScoreboardSection::ScoreboardSection(QuelvoModel& model, WorkspaceViewState& view,
                                     SerialDeviceListing devices)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      model_(model),
      view_(view),
      row_("Scoreboard", [this] { toggleOverlayEditor(view_, OverlayEditor::scoreboard); }),
      style_(model),
      clock_(model.main(), clockActions(), std::move(devices)),
      picker_({[this] { return model_.content().scoreboardPlacement(); },
               [this](ScoreboardPlacement p) { model_.content().setScoreboardPlacement(p); }},
              {[this] { return model_.content().scoreboard()->enabled; },
               [this](bool enabled) { setEnabled(enabled); }}),
      colors_(model) {
    append(row_);
    refreshScores_.signal_clicked().connect([this] { model_.scores().requestScoreRefresh(); });
    editor_.append(style_);
    editor_.append(clock_);
    editor_.append(picker_);
    editor_.append(colors_);
    editor_.append(refreshScores_);
    append(editor_);

    const ContentControls& content = model.content();
    const BroadcastState& broadcast = model.broadcast();
    refreshOn(sigc::mem_fun(*this, &ScoreboardSection::refresh), view.overlayEditor,
              content.scoreboard(), broadcast.gameSession, model.loading().gameLoading(),
              model.scores().refreshingScore());
    model.content().scoreboardPreferencesChanged.connect(
        sigc::mem_fun(*this, &ScoreboardSection::refresh));
    const GameClockSources& clocks = model.clocks();
    refreshOn(sigc::mem_fun(*this, &ScoreboardSection::refreshClock), clocks.controllerClockPath(),
              clocks.controllerClockStatus(), clocks.simulatedClockStartSeconds(),
              clocks.simulatedClockLooping(), clocks.simulatedClockRunning(),
              clocks.simulatedClockInterrupted());
    refreshOn(sigc::mem_fun(*this, &ScoreboardSection::refreshClock),
              model.freezeMarks().scoreboardFreezeMarks());
    watchDiagnostics();
    refresh();
    refreshClock();
}

// The popover reads the model while it shows; a closed one costs nothing on a status update.
void ScoreboardSection::watchDiagnostics() {
    ScoreboardDiagnosticsView& view = clock_.diagnostics();
    view.signalMarkFreeze().connect([this] { model_.markScoreboardFreeze(); });
    view.signalSaveDiagnostics().connect([this] { model_.exportDiagnostics(); });
    clock_.diagnosticsPopover().signal_show().connect(
        sigc::mem_fun(*this, &ScoreboardSection::refreshDiagnostics));
    const BroadcastState& broadcast = model_.broadcast();
    refreshOn(sigc::mem_fun(*this, &ScoreboardSection::refreshDiagnostics),
              model_.programState().status(), broadcast.scoringRehearsalSelected(),
              model_.scores().refreshingScore(), model_.freezeMarks().scoreboardFreezeMarks());
}

void ScoreboardSection::refreshDiagnostics() {
    if (!clock_.diagnosticsPopover().get_visible()) return;
    const auto snapshot = model_.takeDiagnosticSample(model_.wallClock().now()).scoreboardTrace;
    clock_.diagnostics().show(ScoreboardDiagnosticsLines::of(
        snapshot ? std::optional(ScoreboardDiagnosticsLines::Snapshot::of(*snapshot))
                 : std::nullopt,
        model_.scores().diagnostics(), model_.broadcast().scoringRehearsalSelected().get()));
}

ControllerClockControls::Actions ScoreboardSection::clockActions() {
    GameClockSources& clocks = model_.clocks();
    return {
        .choosePath = [&clocks](const std::string& path) { clocks.setControllerClockPath(path); },
        .setSimulatedStartSeconds = [&clocks](int s) { clocks.setSimulatedClockStartSeconds(s); },
        .setSimulatedLooping = [&clocks](bool on) { clocks.setSimulatedClockLooping(on); },
        .setSimulatedRunning = [&clocks](bool on) { clocks.setSimulatedClockRunning(on); },
        .setSimulatedInterrupted = [&clocks](bool on) { clocks.setSimulatedClockInterrupted(on); },
        .configureSimulatedClock = [&clocks](bool reset) { clocks.configureSimulatedClock(reset); },
        .markFreeze = [this] { model_.markScoreboardFreeze(); },
    };
}

// The visibility travels in the whole board, which refreshes it on air.
void ScoreboardSection::setEnabled(bool enabled) {
    Scoreboard board = model_.content().scoreboard().get();
    board.enabled = enabled;
    model_.content().setScoreboard(std::move(board));
}

bool ScoreboardSection::expanded() const {
    return view_.overlayEditor.get() == OverlayEditor::scoreboard;
}

void ScoreboardSection::refresh() {
    const ContentControls& content = model_.content();
    const bool shown = content.scoreboard()->enabled;
    row_.show(shown ? std::string(title(content.scoreboardPlacement())) : "Hidden", expanded());
    editor_.set_visible(expanded());
    picker_.show();
    colors_.set_visible(content.scoreboardStyle() == ScoreboardStyle::classic);
    const LiveScoreLoop& scores = model_.scores();
    refreshScores_.set_visible(model_.broadcast().gameSession->has_value());
    WidgetUpdates::label(refreshScores_,
                         scores.refreshingScore().get() ? refreshingTitle : refreshTitle);
    refreshScores_.set_sensitive(scores.canRefreshScore());
}

void ScoreboardSection::refreshClock() {
    const GameClockSources& clocks = model_.clocks();
    clock_.show({
        .path = clocks.controllerClockPath().get(),
        .status = clocks.controllerClockStatus().get(),
        .diagnosticsEnabled = model_.content().diagnosticsEnabled(),
        .simulatedStartSeconds = clocks.simulatedClockStartSeconds().get(),
        .simulatedLooping = clocks.simulatedClockLooping().get(),
        .simulatedRunning = clocks.simulatedClockRunning().get(),
        .simulatedInterrupted = clocks.simulatedClockInterrupted().get(),
        .freezeMarks = model_.freezeMarks().scoreboardFreezeMarks().get(),
    });
}

}  // namespace quelvo
