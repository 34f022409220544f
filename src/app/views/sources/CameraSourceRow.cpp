/*
 * Lets one camera slot pick its device and capture format, and shows how that slot is doing.
 * Choices go from the chips and the drop-down to the setters belonging to the slot, and refresh
 * carries the model's state back into the widgets. The format signal is blocked during that return
 * trip, so a redraw is not taken for a choice. The owner must call refresh, since the row neither
 * watches the model nor refreshes itself on construction.
 */
#include "views/sources/CameraSourceRow.hpp"

#include <algorithm>

#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "model/presentation/SourcesPanelState.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/sources/SourceRowParts.hpp"

namespace quelvo {

namespace {

// Titles follow the order of allVideoInputModes, because chooseFormat uses the selected row as an
// index into that list. refreshFormat selects a row by the mode's numeric value, so the
// enumerators must count from zero in the same order.
Glib::RefPtr<Gtk::StringList> formatTitles() {
    std::vector<Glib::ustring> titles;
    for (VideoInputMode mode : allVideoInputModes) {
        titles.emplace_back(std::string(EnumRows<VideoInputMode>::table[mode].title));
    }
    return Gtk::StringList::create(titles);
}

}  // namespace

CameraSourceRow::CameraSourceRow(InputSettings& inputs, const ProgramControl& program,
                                 CameraSlot slot)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      inputs_(inputs),
      program_(program),
      slot_(slot),
      chips_(CameraSlots::title(slot), {[this] { return inputs_.cameraID(slot_); },
                                        [this](std::string id) { chooseDevice(std::move(id)); }}) {
    append(SourceRowParts::heading(CameraSlots::title(slot), "video", status_));
    append(chips_);

    auto& pickerRow = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& pickerLabel = *Gtk::make_managed<Gtk::Label>("Capture format");
    formatPicker_.set_model(formatTitles());
    Accessibility::label(formatPicker_, CameraSlots::title(slot) + " capture format");
    pickerRow.append(pickerLabel);
    pickerRow.append(formatPicker_);
    formatText_.set_use_markup(false);
    formatText_.set_xalign(0);
    formatText_.set_wrap(true);
    formatText_.add_css_class("quelvo-caption-1");
    formatText_.add_css_class("quelvo-secondary");
    formatRow_.append(pickerRow);
    formatRow_.append(formatText_);
    append(formatRow_);
    // Connected only after the titles are set: giving the drop-down its model selects a first row,
    // which must not reach chooseFormat as a choice.
    formatChanges_ = formatPicker_.property_selected().signal_changed().connect(
        sigc::mem_fun(*this, &CameraSourceRow::chooseFormat));
}

// With cameras A, B and C, slot one on A and slot two on B, slot two is offered B and C. Slot
// three, if empty, is offered only C.
std::vector<CaptureDevice> CameraSourceRow::offeredCameras() const {
    const InputSettings& inputs = inputs_;
    std::vector<CaptureDevice> offered;
    for (const CaptureDevice& device : inputs.videos().get()) {
        const bool elsewhere = std::any_of(
            CameraSlots::allCases.begin(), CameraSlots::allCases.end(), [&](CameraSlot other) {
                // The row's own slot is skipped, otherwise its current camera would vanish from
                // its own choices.
                return other != slot_ && inputs.cameraID(other) == device.id;
            });
        if (!elsewhere) offered.push_back(device);
    }
    return offered;
}

void CameraSourceRow::refresh() {
    const EngineStatus& status = program_.status().get();
    SourceRowParts::showStatus(
        status_, SourcesPanelState::camera(
                     {status.running, inputs_.cameraApplied(slot_), status.activeCamera == slot_,
                      status.pregame || status.clips.visualSlot || status.clips.preparingVisual ||
                          status.replay.playing || status.replay.preparing,
                      status.signal(slot_)}));
    // An empty choice reads "Test slate" for slot one and "Off" for the other slots.
    chips_.show(offeredCameras(), slot_ == CameraSlot::one ? "Test slate" : "Off",
                "Camera unavailable / already used");
    refreshFormat();
}

void CameraSourceRow::refreshFormat() {
    const std::string& id = inputs_.cameraID(slot_);
    // The format controls disappear when no camera is chosen or when the identifier is a local
    // one.
    formatRow_.set_visible(!id.empty() && !isLocalCameraIdentifier(id));
    // Setting the selection emits the same signal as a user's pick, so the handler is blocked
    // while the model's mode is copied in.
    formatChanges_.block();
    formatPicker_.set_selected(guint(inputs_.cameraMode(slot_)));
    formatChanges_.unblock();
    const std::string& format = program_.status()->signal(slot_).format;
    formatText_.set_text(format);
    // An empty format would leave a blank line, so the label is hidden until the slot's signal
    // reports one.
    formatText_.set_visible(!format.empty());
}

// Each slot has its own setter, so a new CameraSlot value needs a case here and in chooseFormat;
// without one the choice would be dropped silently.
void CameraSourceRow::chooseDevice(std::string id) {
    InputSettings& inputs = inputs_;
    switch (slot_) {
        case CameraSlot::one:
            inputs.setVideoID(std::move(id));
            return;
        case CameraSlot::two:
            inputs.setSecondaryVideoID(std::move(id));
            return;
        case CameraSlot::three:
            inputs.setThirdVideoID(std::move(id));
            return;
    }
}

void CameraSourceRow::chooseFormat() {
    const guint index = formatPicker_.get_selected();
    // With nothing selected GTK reports the largest guint value, which this bound rejects before
    // the lookup.
    if (index >= allVideoInputModes.size()) return;
    const VideoInputMode mode = allVideoInputModes[index];
    InputSettings& inputs = inputs_;
    // Picking the mode already in use stops here, so the setter is not called for an unchanged
    // value.
    if (mode == inputs.cameraMode(slot_)) return;
    switch (slot_) {
        case CameraSlot::one:
            inputs.setVideoMode(mode);
            return;
        case CameraSlot::two:
            inputs.setSecondaryVideoMode(mode);
            return;
        case CameraSlot::three:
            inputs.setThirdVideoMode(mode);
            return;
    }
}

}  // namespace quelvo
