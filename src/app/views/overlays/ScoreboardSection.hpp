/*
 * Declares a widget that owns its controls by value and reaches the models by reference. The
 * models therefore have to outlive the section, since its callbacks use them long after
 * construction. Private methods fall into two groups: those that write a user's edit to a model
 * and those that redraw from one.
 */
#pragma once

#include <gtkmm.h>

#include "model/presentation/WorkspaceViewState.hpp"
#include "views/overlays/ControllerClockControls.hpp"
#include "views/overlays/OverlayDisclosureRow.hpp"
#include "views/overlays/ScoreboardColorControls.hpp"
#include "views/overlays/ScoreboardPlacementPicker.hpp"
#include "views/overlays/ScoreboardStyleControls.hpp"

namespace quelvo {

// Only references to these classes appear below, so declaring them is enough and the model headers
// stay out of every file that includes this one.
class BroadcastState;
class ContentControls;
class GameClockSources;
class GameLoading;
class LiveScoreLoop;
class ProgramControl;
class QuelvoModelDiagnostics;
class ScoreboardFreezeMarks;

// The scoreboard group of the overlay controls: where the board is on air and, while its editor
// is open, its style, the clock source, the placement map, the colours of the classic look and,
// with a game loaded, the score refresh.
class ScoreboardSection : public Gtk::Box {
  public:
    // The score button shows one of these two texts, depending on whether a refresh is running.
    static constexpr const char* refreshTitle = "Refresh scores";
    static constexpr const char* refreshingTitle = "Refreshing scores…";

    // GameLoading is needed only to subscribe to its changes, which is why no member keeps it.
    ScoreboardSection(ContentControls& content, const BroadcastState& broadcast,
                      const ProgramControl& program, const GameLoading& loading,
                      LiveScoreLoop& scores, GameClockSources& clocks,
                      const ScoreboardFreezeMarks& freezeMarks, Executor& main,
                      QuelvoModelDiagnostics& diagnostics, WorkspaceViewState& view,
                      SerialDeviceListing devices = {});

    OverlayDisclosureRow& row() { return row_; }
    Gtk::Box& editor() { return editor_; }
    ScoreboardStyleControls& style() { return style_; }
    ControllerClockControls& clock() { return clock_; }
    ScoreboardPlacementPicker& picker() { return picker_; }
    ScoreboardColorControls& colors() { return colors_; }
    Gtk::Button& refreshScores() { return refreshScores_; }

  private:
    ControllerClockControls::Actions clockActions();
    void setEnabled(bool enabled);
    bool expanded() const;
    void refresh();
    void refreshClock();
    void watchDiagnostics();
    void refreshDiagnostics();

    // Members are initialised in this order. The picker reads its bindings in its own constructor,
    // so content_ must stay above picker_.
    ContentControls& content_;
    const BroadcastState& broadcast_;
    const ProgramControl& program_;
    LiveScoreLoop& scores_;
    GameClockSources& clocks_;
    const ScoreboardFreezeMarks& freezeMarks_;
    QuelvoModelDiagnostics& diagnostics_;
    // The disclosure row's click changes the open editor here, and expanded reads it back.
    WorkspaceViewState& view_;
    OverlayDisclosureRow row_;
    Gtk::Box editor_{Gtk::Orientation::VERTICAL, 8};
    ScoreboardStyleControls style_;
    ControllerClockControls clock_;
    ScoreboardPlacementPicker picker_;
    ScoreboardColorControls colors_;
    Gtk::Button refreshScores_;
};

}  // namespace quelvo
