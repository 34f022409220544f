#pragma once

#include <gtkmm.h>

#include <array>
#include <memory>

#include "engine/CameraSlot.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/components/SourceSelectionChip.hpp"
#include "views/overlays/OverlayDisclosureRow.hpp"
#include "views/overlays/PiPPlacementPicker.hpp"

namespace quelvo {

class InputSettings;
class ProgramControl;

// The picture-in-picture row of the overlay controls: where the inset is on air and, while its
// editor is open, the corner picker and the choice of the inset's camera.
class PictureInPictureSection : public Gtk::Box {
  public:
    PictureInPictureSection(InputSettings& inputs, const ProgramControl& program,
                            WorkspaceViewState& view);

    OverlayDisclosureRow& row() { return row_; }
    PiPPlacementPicker& picker() { return picker_; }
    SourceSelectionChip& source(CameraSlot slot) { return *sources_[CameraSlots::index(slot)]; }
    const Gtk::Box& sourceRow() const { return sourceRow_; }

  private:
    void refresh();
    bool expanded() const;

    InputSettings& inputs_;
    const ProgramControl& program_;
    WorkspaceViewState& view_;
    OverlayDisclosureRow row_;
    PiPPlacementPicker picker_;
    Gtk::Box sourceRow_{Gtk::Orientation::HORIZONTAL, 8};
    std::array<std::unique_ptr<SourceSelectionChip>, 3> sources_;
};

}  // namespace quelvo
