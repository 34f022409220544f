#pragma once

#include <gtkmm.h>

#include "model/YouTubeLifecycle.hpp"
#include "model/presentation/WorkspaceViewState.hpp"

namespace quelvo {

class BroadcastChecklist;
class BroadcastState;
class InputSettings;
class PreflightChecks;
class ProgramControl;
class YouTubeControl;

// The operator's word that event, picture, sound and sync were checked, with how the event will
// be ended; it closes once the model took the confirmation. Follows the model while open.
class ReadinessConfirmationSheet : public Gtk::Box {
  public:
    // What the sheet reads: whether the checks passed on ready inputs, and how the event ends.
    struct Shown {
        const BroadcastState& broadcast;
        const InputSettings& inputs;
        const ProgramControl& program;
        const PreflightChecks& checks;
        const YouTubeControl& youtube;
    };

    // The checklist takes the operator's readiness, with whether the event is ended by hand.
    ReadinessConfirmationSheet(Shown shown, BroadcastChecklist& checklist,
                               YouTubeLifecycle* youtube, WorkspaceViewState& view);

    const Gtk::Box& endingMethod() const { return ending_; }
    const Gtk::Label& methodLabel() const { return methodLabel_; }
    const Gtk::Label& methodDetail() const { return methodDetail_; }
    Gtk::Button& connectEnding() { return connect_; }
    Gtk::Button& notYet() { return notYet_; }
    Gtk::Button& confirm() { return confirm_; }

  private:
    void refresh();
    void confirmReadiness();

    Shown shown_;
    BroadcastChecklist& checklist_;
    YouTubeLifecycle* youtube_;
    WorkspaceViewState& view_;
    Gtk::Label title_{"Confirm broadcast readiness"};
    Gtk::Label text_;
    Gtk::Box ending_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label methodLabel_;
    Gtk::Label methodDetail_;
    Gtk::Button connect_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button notYet_{"Not yet"};
    Gtk::Button confirm_;
};

}  // namespace quelvo
