#pragma once

#include <gtkmm.h>

#include <array>
#include <vector>

#include "model/BroadcastActions.hpp"
#include "model/CompactChecklistState.hpp"
#include "views/components/StorageSummaryRow.hpp"
#include "views/workspace/BroadcastMenuModel.hpp"

namespace quelvo {

class BroadcastState;
class InputSettings;
class LiveScoreLoop;
class LocalScoring;
class RecordingStorageState;
class YouTubeControl;
class YouTubeLifecycle;

// The broadcast checklist pinned in the right column: what is loaded, the four phases with the
// current step, the primary step, the ending and starting-over buttons, the whole broadcast
// menu, the storage line and the input and recording state. It keeps no state of its own, and
// every button and menu item of it names one of the main window's broadcast actions.
class CompactBroadcastChecklist final : public Gtk::Box {
  public:
    // The parts the checklist shows besides the actions' situation.
    struct Shown {
        const BroadcastState& broadcast;
        const InputSettings& inputs;
        const YouTubeControl& youtube;
        const LiveScoreLoop& scores;
        const LocalScoring& localScoring;
        const RecordingStorageState& storage;
    };

    // `actions` says which action each control offers and when to look again; without a
    // lifecycle there is no YouTube approval to obtain.
    CompactBroadcastChecklist(Shown shown, const BroadcastActions& actions,
                              const YouTubeLifecycle* youtube);
    ~CompactBroadcastChecklist() override;

    Gtk::Button& primary() { return primary_; }
    // The broadcast's title, or what to do while none is loaded.
    const Gtk::Label& title() const { return title_; }
    Gtk::Button& newBroadcastButton() { return newBroadcast_; }
    Gtk::Button& endButton() { return end_; }
    Gtk::MenuButton& moreMenu() { return more_; }
    const BroadcastMenuModel& menu() const { return menu_; }

  private:
    struct PhaseRow {
        Gtk::Box box{Gtk::Orientation::HORIZONTAL, 9};
        Gtk::Label disc;
        Gtk::Image check;
        Gtk::Box lines{Gtk::Orientation::VERTICAL, 2};
        Gtk::Box titleLine{Gtk::Orientation::HORIZONTAL, 4};
        Gtk::Label title;
        Gtk::Label plus{"+"};
        Gtk::Button scorekeeper{"Scorekeeper"};
        Gtk::Label hint;
        Gtk::Box spacer;
        Gtk::Label done{"Done"};
    };

    void buildHeader();
    void buildPhases();
    void buildButtons();
    void buildFooter();
    void refresh();
    void refreshPhases(const CompactChecklistState::Snapshot& s);
    void refreshSource();
    void refreshButtons(const CompactChecklistState::Snapshot& s);
    void refreshFooter(const CompactChecklistState::Snapshot& s);
    bool endingOffersConnect() const;

    Shown shown_;
    const BroadcastActions& actions_;
    const YouTubeLifecycle* youtube_;
    std::vector<sigc::connection> watching_;
    BroadcastMenuModel menu_;
    Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label heading_{"BROADCAST"};
    Gtk::Box badge_{Gtk::Orientation::HORIZONTAL, 5};
    Gtk::Box badgeDot_;
    Gtk::Label status_;
    Gtk::MenuButton more_;
    Gtk::Label title_;
    Gtk::Box source_{Gtk::Orientation::VERTICAL, 3};
    Gtk::Label sourceLine_;
    Gtk::Label scheduleLine_;
    Gtk::Box ending_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Label endingLabel_;
    Gtk::Button endingLink_;
    Gtk::Box phases_{Gtk::Orientation::VERTICAL, 2};
    std::array<PhaseRow, 4> rows_;
    StorageSummaryRow storage_;
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button primary_;
    Gtk::Button newBroadcast_{"New broadcast"};
    Gtk::Button end_;
    Gtk::Box footer_{Gtk::Orientation::HORIZONTAL, 10};
    Gtk::Image inputIcon_;
    Gtk::Label inputLabel_;
    Gtk::Box recordingDot_;
    Gtk::Label recording_;
    Gtk::Label recordingFailure_;
};

}  // namespace quelvo
