#pragma once

#include <gtkmm.h>

#include <array>
#include <memory>

#include "engine/CameraSlot.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/sources/AudioInputRow.hpp"
#include "views/sources/CameraSourceRow.hpp"

namespace quelvo {

class InputSettings;
class ProgramControl;

// The "SOURCES" card: the choice of the three cameras and the two audio inputs, how far the
// running program uses that choice, and the button that applies it. Choosing changes only the
// model's selection; the program keeps its inputs until they are applied.
class SourcesPanel : public QuelvoCard {
  public:
    // The Apply button names the window's action `applyAction`: whether applying may run weighs
    // the program, the output and the checks together, so it is the action's.
    SourcesPanel(InputSettings& inputs, const ProgramControl& program,
                 const Glib::ustring& applyAction, WorkspaceViewState& view);

    Gtk::Button& nearbyCameras() { return nearby_; }
    Gtk::Button& refreshDevices() { return refresh_; }
    const Gtk::Label& applyLabel() const { return applyLabel_; }
    const Gtk::Image& applySymbol() const { return applySymbol_; }
    Gtk::Button& applyButton() { return apply_; }
    const Gtk::Label& pendingLine() const { return pending_; }
    CameraSourceRow& camera(CameraSlot slot) { return *cameras_[CameraSlots::index(slot)]; }
    AudioInputRow& commentary() { return commentary_; }
    AudioInputRow& ambient() { return ambient_; }
    // The place of the waiting-screen controls at the card's foot.
    Gtk::Box& waitingControls() { return waiting_; }

  private:
    Gtk::Box& header();
    Gtk::Box& applyRow(const Glib::ustring& applyAction);
    void refresh();

    InputSettings& inputs_;
    WorkspaceViewState& view_;
    Gtk::Button nearby_;
    Gtk::Button refresh_;
    Gtk::Image applySymbol_;
    Gtk::Label applyLabel_;
    Gtk::Button apply_;
    Gtk::Label pending_;
    std::array<std::unique_ptr<CameraSourceRow>, 3> cameras_;
    AudioInputRow commentary_;
    AudioInputRow ambient_;
    Gtk::Box waiting_{Gtk::Orientation::VERTICAL};
};

}  // namespace quelvo
