#include "views/overlays/PictureInPictureSection.hpp"

#include "model/InputSettings.hpp"
#include "model/ProgramState.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

PictureInPictureSection::PictureInPictureSection(QuelvoModel& model, WorkspaceViewState& view)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      model_(model),
      view_(view),
      row_("PiP", [this] { toggleOverlayEditor(view_, OverlayEditor::pip); }),
      picker_({[this] { return model_.inputs().pipCorner().get(); },
               [this](PiPCorner corner) { model_.inputs().setPipCorner(corner); }},
              {[this] { return model_.inputs().pipVisible().get(); },
               [this](bool visible) { model_.inputs().setPiPVisible(visible); }},
              [this] { view_.overlayEditor.assign(std::nullopt); }) {
    append(row_);
    append(picker_);
    sourceRow_.set_halign(Gtk::Align::CENTER);
    for (CameraSlot slot : CameraSlots::allCases) {
        auto& chip = sources_[CameraSlots::index(slot)];
        chip = std::make_unique<SourceSelectionChip>(
            "PiP source", [this, slot] { model_.inputs().setPipCamera(slot); });
        sourceRow_.append(*chip);
    }
    append(sourceRow_);

    const InputSettings& inputs = model.inputs();
    const ProgramState& program = model.programState();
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
    const InputSettings& inputs = model_.inputs();
    const bool onAir = model_.programState().status()->pipOnAir;
    row_.show(
        onAir ? std::string(EnumRows<PiPCorner>::table[inputs.pipCorner().get()].title) : "Hidden",
        expanded());
    picker_.set_visible(expanded());
    sourceRow_.set_visible(expanded());
    picker_.show(!model_.programState().busy().get() && inputs.availablePiPCamera().has_value());
    for (CameraSlot slot : CameraSlots::allCases) {
        SourceSelectionChip& chip = source(slot);
        const int number = CameraSlots::rawValue(slot) + 1;
        chip.show({std::to_string(number), inputs.pipCamera().get() == slot, false});
        chip.set_sensitive(!inputs.cameraID(slot).empty());
        Accessibility::label(chip, "PiP source " + CameraSlots::title(slot));
    }
}

}  // namespace quelvo
