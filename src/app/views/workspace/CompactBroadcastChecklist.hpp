#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>

#include "model/BroadcastMenuContents.hpp"
#include "model/CompactChecklistState.hpp"
#include "views/components/StorageSummaryRow.hpp"
#include "views/workspace/BroadcastMenuModel.hpp"

namespace quelvo {

class BroadcastState;
class GameLoading;
class HealthAttribution;
class InputSettings;
class LiveScoreLoop;
class LocalScoring;
class OutputControl;
class OutputState;
class PreflightChecks;
class ProgramState;
class RecordingStorageState;
class YouTubeControl;
class YouTubeLifecycle;

// The broadcast checklist pinned in the right column: what is loaded, the four phases with the
// current step, the primary step, the ending and starting-over buttons, the whole broadcast
// menu, the storage line and the input and recording state. It keeps no state of its own.
class CompactBroadcastChecklist final : public Gtk::Box {
  public:
    // The steps that need the main window's confirmations and sheets.
    struct Actions {
        std::function<void()> newBroadcast;
        std::function<void()> confirmReadiness;
        std::function<void()> startSending;
        std::function<void()> startYouTube;
        std::function<void()> endYouTube;
        std::function<void()> stopSending;
        std::function<void()> cancelBroadcast;
        std::function<void()> reviewFiles;
        std::function<void()> settings;
        std::function<void()> selectInputs;
        std::function<void()> showStorage;
        std::function<void()> showScorekeeper;
    };

    // The parts the checklist watches, and the two it asks to run the checks and offer a
    // manual ending.
    struct Parts {
        const BroadcastState& broadcast;
        const ProgramState& program;
        const OutputState& output;
        const InputSettings& inputs;
        const YouTubeControl& youtube;
        const GameLoading& loading;
        const LiveScoreLoop& scores;
        const HealthAttribution& health;
        const LocalScoring& localScoring;
        const RecordingStorageState& storage;
        PreflightChecks& checks;
        OutputControl& outputControl;
    };

    // The readings and steps that weigh several parts together stay the model's; the composer
    // binds them.
    struct Operations {
        std::function<CompactChecklistState::Snapshot()> state;
        std::function<BroadcastMenuContents::Snapshot()> menu;
        std::function<void(BroadcastMenuCommand, const BroadcastMenuContents::Actions&)>
            performMenu;
        std::function<void()> connect;
        std::function<void()> record;
        std::function<void()> stop;
        std::function<void()> openWatch;
        std::function<bool()> canResetBroadcast;
        std::function<bool()> canShowScorekeeper;
        std::function<bool()> embeddedScoringEnabled;
    };

    // Without a lifecycle there is no YouTube approval to obtain.
    CompactBroadcastChecklist(Parts parts, Operations operations, YouTubeLifecycle* youtube,
                              Actions actions);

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
    void watchModel();
    void refresh();
    void refreshPhases(const CompactChecklistState::Snapshot& s);
    void refreshSource();
    void refreshButtons(const CompactChecklistState::Snapshot& s);
    void refreshFooter(const CompactChecklistState::Snapshot& s);
    void performPrimary();
    void performMenu(BroadcastMenuCommand command);
    void performEnd();
    void connectYouTube();
    bool endingOffersConnect() const;

    Parts parts_;
    Operations operations_;
    YouTubeLifecycle* youtube_;
    Actions actions_;
    Glib::RefPtr<Gio::SimpleActionGroup> menuActions_ = Gio::SimpleActionGroup::create();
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
