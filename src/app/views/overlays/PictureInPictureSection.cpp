/*
 * Joins the header row, the corner picker and the camera chips to the input settings, the program
 * status and the view state. The controls write to the inputs or the view, and the watched values
 * bring refresh(), which redraws everything from the models, so the section holds no copy of their
 * state.
 */
#include "views/overlays/PictureInPictureSection.hpp"

#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

// The picker's constructor already calls the getters given here, so inputs_ must be declared, and
// thereby initialised, before picker_. The picker's last argument runs after each corner click and
// closes the editor.
PictureInPictureSection::PictureInPictureSection(InputSettings& inputs,
                                                 const ProgramControl& program,
                                                 WorkspaceViewState& view)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      inputs_(inputs),
      program_(program),
      view_(view),
      row_("PiP", [this] { toggleOverlayEditor(view_, OverlayEditor::pip); }),
      picker_({[this] { return inputs_.pipCorner().get(); },
               [this](PiPCorner corner) { inputs_.setPipCorner(corner); }},
              {[this] { return inputs_.pipVisible().get(); },
               [this](bool visible) { inputs_.setPiPVisible(visible); }},
              [this] { view_.overlayEditor.assign(std::nullopt); }) {
    append(row_);
    append(picker_);
    sourceRow_.set_halign(Gtk::Align::CENTER);
    for (CameraSlot slot : CameraSlots::allCases) {
        auto& chip = sources_[CameraSlots::index(slot)];
        chip = std::make_unique<SourceSelectionChip>("PiP source",
                                                     [this, slot] { inputs_.setPipCamera(slot); });
        sourceRow_.append(*chip);
    }
    append(sourceRow_);

    // What refresh() reads needs its source in this list, or the section would show an old value
    // until another one changed.
    refreshOn(sigc::mem_fun(*this, &PictureInPictureSection::refresh), view.overlayEditor,
              program.status(), program.busy(), inputs.pipCorner(), inputs.pipVisible(),
              inputs.pipCamera(), inputs.videoID(), inputs.secondaryVideoID(),
              inputs.thirdVideoID(), inputs.videoMode(), inputs.secondaryVideoMode(),
              inputs.thirdVideoMode());
    refresh();
}

bool PictureInPictureSection::expanded() const {
    return view_.overlayEditor.get() == OverlayEditor::pip;
}

void PictureInPictureSection::refresh() {
    // The header follows what is on air, while the picker's lit cell follows the pipVisible()
    // setting, so the two can differ.
    const bool onAir = program_.status()->pipOnAir;
    row_.show(
        onAir ? std::string(EnumRows<PiPCorner>::table[inputs_.pipCorner().get()].title) : "Hidden",
        expanded());
    picker_.set_visible(expanded());
    sourceRow_.set_visible(expanded());
    picker_.show(!program_.busy().get() && inputs_.availablePiPCamera().has_value());
    for (CameraSlot slot : CameraSlots::allCases) {
        SourceSelectionChip& chip = source(slot);
        // Slots count from 0 and the chips from 1: raw value 0 is shown as "1".
        const int number = CameraSlots::rawValue(slot) + 1;
        chip.show({std::to_string(number), inputs_.pipCamera().get() == slot, false});
        chip.set_sensitive(!inputs_.cameraID(slot).empty());
        Accessibility::label(chip, "PiP source " + CameraSlots::title(slot));
    }
}

}  // namespace quelvo
