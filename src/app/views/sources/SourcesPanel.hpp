#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <memory>

#include "engine/CameraSlot.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/sources/AudioInputRow.hpp"
#include "views/sources/CameraSourceRow.hpp"

namespace quelvo {

class BroadcastState;
class InputSettings;
class OutputControl;
class PreflightChecks;
class ProgramControl;

// The "SOURCES" card: the choice of the three cameras and the two audio inputs, how far the
// running program uses that choice, and the button that applies it. Choosing changes only the
// model's selection; the program keeps its inputs until they are applied.
class SourcesPanel : public QuelvoCard {
  public:
    // Applying the chosen inputs weighs the program, the output and the checks together, so it
    // stays the model's; the composer binds it.
    struct Applying {
        std::function<bool()> allowed;
        std::function<void()> apply;
    };

    // What the panel watches besides the inputs: whatever may hold back applying them.
    struct Blockers {
        const BroadcastState& broadcast;
        const ProgramControl& program;
        const OutputControl& output;
        const PreflightChecks& checks;
    };

    SourcesPanel(InputSettings& inputs, Blockers blockers, Applying applying,
                 WorkspaceViewState& view);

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
    Gtk::Box& applyRow();
    void refresh();

    InputSettings& inputs_;
    Applying applying_;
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
