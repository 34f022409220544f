#pragma once

#include <gtkmm.h>

#include "model/QuelvoModel.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "model/presentation/WorkspaceViewState.hpp"

namespace quelvo {

// The operator's word that event, picture, sound and sync were checked, with how the event will
// be ended; it closes once the model took the confirmation. Follows the model while open.
class ReadinessConfirmationSheet : public Gtk::Box {
  public:
    ReadinessConfirmationSheet(QuelvoModel& model, YouTubeLifecycle* youtube,
                               WorkspaceViewState& view);

    const Gtk::Box& endingMethod() const { return ending_; }
    const Gtk::Label& methodLabel() const { return methodLabel_; }
    const Gtk::Label& methodDetail() const { return methodDetail_; }
    Gtk::Button& connectEnding() { return connect_; }
    Gtk::Button& notYet() { return notYet_; }
    Gtk::Button& confirm() { return confirm_; }

  private:
    void refresh();
    void confirmReadiness();

    QuelvoModel& model_;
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
